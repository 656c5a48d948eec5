// The tactical map's side panel pieces: the readout and the side bar on the right, the message
// window, the command palette's frame, the zoom-in box and the hover list.
#pragma once
#include <string>
#include <vector>

void tacops_hover_list();
// The palette: its frame and buttons, put back from the picture kept of them while nothing they
// show has changed. Returns 1 when put back, 0 when drawn.
int tacops_palette_draw();
// Forgets the palette's kept picture (tests).
void tacops_palette_forget();
void tacops_zoom_box();
void tacops_message_window();
// 1 when the target camera window is shown and the cursor lies in it.
int tacops_in_target_window();

// The lines the hover list would show for the items under the cursor (empty with none), with
// the item number of each line.
struct TacopsHoverLine {
  std::string text;
  int number = 0;
};
std::vector<TacopsHoverLine> tacops_hover_lines();
