// The commander roster and the save screen. The roster reloads every commander's record on
// each pass of its loop, so the slot column always shows what the files hold; only the
// current commander's record lives while it waits.
#include "commander_roster.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "frontend.h"
#include "i32/state_marks.h"
#include "hotspots.h"
#include "i32/console.h"
#include "i32/fgemu.h"
#include "shell/datapath.h"
#include "shell/mainloop.h"
#include "shell/out_of_memory.h"
#include "shell/startup.h"
#include "host/fixed_field.h"
#include "host/hostfile.h"
#include "ship/crew.h"
#include "ship/playership.h"
#include "ship/saveset.h"
#include "ship/screennumbers.h"
#include "ship/shipnode.h"
#include "ship/setupcfg.h"

CommanderRosterState g_commander_roster;

namespace {

constexpr int kCmdColumnX[2] = {25, 330};
constexpr int kCmdFirstY = 80;
constexpr int kCmdSlotGap = 30;
constexpr int kCmdNameDown = 7;
constexpr int kCmdChoosable = 127;
constexpr int kCmdGrey = 16;
constexpr int kCmdButtonY = 438;
constexpr int kCmdDeleteX = 7;
constexpr int kCmdActionX = 73;
constexpr int kCmdExitX = 141;
constexpr int kCmdFade = 32;
// The first off-duty flight engineer of a new crew.
constexpr int16_t kNewCareerShuttleEngineer = kFirstFlightEngineer + 10;
// The bottom buttons' pictures.
constexpr int kButtonAction = 0;
constexpr int kButtonExit = 1;
constexpr int kButtonDelete = 2;
constexpr int kButtonLoad = 3;
constexpr const char* kCommanderMask = "XXXXXXXXXXXXX";
constexpr const char* kShipMask = "XXXXXXXXXXXXXXXXXXX";
constexpr const char* kBundleMask = "XXXXXXXXXXXXXXXXXXXXXXXXX";
constexpr int kRecordNameChars = 20;
constexpr const char* kSlotDamagedText = "<DAMAGED>";
constexpr const char* kSlotUnreadableText = "<UNREADABLE>";
constexpr const char* kSlotWaitingText = "<SAVE WAITING>";
constexpr const char* kMissingRecord = "it is missing";
// The answers of a question on the button bar: the action button or Y, EXIT, N or Esc.
constexpr int kQuestionYes = 1;
constexpr int kQuestionNo = 5;

CommanderRosterState& roster() { return g_commander_roster; }

// Whether a new commander may take the slot, once asked when its files are damaged.
bool open_to_new(int slot) {
  const int state = roster().commander_state[slot];
  return state == kSlotFree || state == kSlotDamaged;
}

// Whether the slot's files stay as they are whatever is pressed: a save of his waits, or a file
// of his cannot be read. He is neither taken by a new commander nor deleted.
bool slot_kept(int slot) {
  const int state = roster().commander_state[slot];
  return state == kSlotWaiting || state == kSlotUnreadable;
}

// The hotspot layers first to last and the text field with the keys, set aside while a question
// or a dialog takes the presses; put_back frees what it added from layer dialog_from on and
// puts them back. However it ends they come back, to be freed with the screen's: the play fuzz
// target unwinds through the screen shown when a play's time is up.
class HotspotsAside {
 public:
  HotspotsAside(int first, int last, int dialog_from)
      : first_(first), last_(last), dialog_from_(dialog_from), keys_(g_active_text_field) {
    g_active_text_field = nullptr;
    for (int n = first; n <= last; ++n) {
      kept_[n] = g_hotspot_layers[n];
      g_hotspot_layers[n] = nullptr;
    }
  }
  HotspotsAside(const HotspotsAside&) = delete;
  HotspotsAside& operator=(const HotspotsAside&) = delete;
  ~HotspotsAside() { put_back(); }
  void put_back() {
    if (back_) return;
    back_ = true;
    clear_hotspots(dialog_from_, 1);
    for (int n = first_; n <= last_; ++n) g_hotspot_layers[n] = kept_[n];
    g_active_text_field = keys_;
  }

 private:
  int first_, last_, dialog_from_;
  Hotspot* keys_;
  Hotspot* kept_[kHotspotLayerCount] = {};
  bool back_ = false;
};

int slot_y(int slot) { return kCmdFirstY + kCmdSlotGap * slot; }
int current_commander() { return g_settings[kSettingProfileSlot]; }

// Text centred on a slot button.
void slot_text(int slot, int column, const char* text, int colour) {
  const ScreenImage& button = roster().slot_buttons[1];
  fg_setcolor(colour);
  select_font(&roster().font);
  draw_text_centred(slot_y(slot) + kCmdNameDown, kCmdColumnX[column] + button.width / 2, text);
}

Hotspot* slot_hotspot(int slot, int column, HotspotProc procedure) {
  const ScreenImage& button = roster().slot_buttons[1];
  const int y = slot_y(slot), x = kCmdColumnX[column];
  Hotspot* h = rect_hotspot(y, x, y + button.height - 1, x + button.width - 1, column == 0 ? 2 : 3, slot, procedure);
  if (h) h->flags |= kHotspotEnds;
  return h;
}

// A bottom button in one of its looks; with an id also its hotspot.
void bottom_button(int kind, int active, int x, int layer, const int* id) {
  const ScreenImage& image = roster().bottom_buttons[kind][active];
  draw_image(&image, kCmdButtonY, x, 0);
  if (id) rect_hotspot(kCmdButtonY, x, kCmdButtonY + image.height - 1, x + image.width - 1, layer, *id, nullptr);
}

void roster_pictures(bool load) {
  CommanderRosterState& s = roster();
  for (int i = 0; i < 5; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "blnkbut%d.pcx", i);
    if (load) load_image_pcx(g_frontend_library, name, &s.slot_buttons[i], nullptr);
    else free_image(&s.slot_buttons[i]);
  }
  for (int kind = 0; kind < 4; ++kind)
    for (int look = 0; look < 2; ++look) {
      char name[16];
      std::snprintf(name, sizeof name, "srb%d%d.pcx", kind, look);
      if (load) load_image_pcx(g_frontend_library, name, &s.bottom_buttons[kind][look], nullptr);
      else free_image(&s.bottom_buttons[kind][look]);
    }
  free_font(&s.font);
  if (load) {
    load_font("cognac10.fgf", g_frontend_library, &s.font);
  } else {
    free_image(&s.dialog);
    free_image(&s.under_dialog);
    select_font(nullptr);
  }
}

// The roster's way in: the transition video, the background with the mode's overlay faded in,
// the screen menu locked. Returns the lock before.
int roster_enter(const char* overlay) {
  hide_mouse();
  fg_erase();
  play_video(data_file_path(kFolderAnim, "menutran.smk"), 0, -1, 0);
  uint8_t palette[kScreenPaletteBytes] = {};
  g_background_palette = palette;
  show_background("locbak4.pcx", overlay);
  g_background_palette = nullptr;
  fade_palette(0, kScreenPaletteEntries, kCmdFade, palette);
  const int old_lock = menu_bar_lock(1);
  roster_pictures(true);
  return old_lock;
}

void drop_record() {
  if (g_player_ship) g_player_ship->Destroy(1);
  g_player_ship = nullptr;
}

PlayerShip* new_record() {
  return allocate_or_exit("roster", __LINE__, [] { return new PlayerShip; });
}

// What keeps a commander from loading: a damaged file, or a save of his that waits to be put in
// place (the file that waits, and why).
struct SlotRefusal {
  LoadRefusal refusal;
  bool waiting = false;
};
// The first refusal, told once the roster is drawn, and each slot's, told again when the slot is
// pressed.
SlotRefusal g_cmd_refusal;
SlotRefusal g_slot_refusal[kCommanderSlots];

// The refusal on the status line.
void refusal_status(const SlotRefusal& r) {
  const std::string& file = r.refusal.file;
  if (r.waiting)
    roster_status_fitted("SAVE NOT IN PLACE YET: " + r.refusal.fault, "SAVE NOT IN PLACE YET");
  else if (r.refusal.error)
    roster_status_fitted(file + " CANNOT BE READ: " + r.refusal.fault, file + " CANNOT BE READ");
  else if (r.refusal.fault == kMissingRecord)
    roster_status_fitted(file + " IS MISSING", "A COMMANDER'S FILE IS MISSING");
  else
    roster_status_fitted(file + " IS DAMAGED, NOT LOADED", "A COMMANDER'S FILE IS DAMAGED, NOT LOADED");
}

// A save folder that cannot be used on the status line.
void folder_fault_status(const std::string& fault) {
  std::string status = "THE FOLDER " + fault;
  const size_t colon = status.find(": ");
  if (colon != std::string::npos) status.replace(colon, 2, " CANNOT BE USED, ");
  roster_status_fitted(status, "THE SAVE FOLDER CANNOT BE USED");
}

// Tells the refusal kept, when there is one: on the status line, because console text would
// scroll the picture away from its hotspots, and in full on the terminal. A home that is not
// there, then a save folder that cannot be used, come first: no commander's files can be read
// while they stay.
void tell_refusal() {
  if (const std::string home = missing_home(); !home.empty()) {
    const std::string said = "THE HOME " + home + " IS NOT THERE (home= IN KESTRAVO.INI)";
    std::fprintf(stderr, "The commanders' files cannot be read: %s\n", said.c_str());
    if (!status_text_shown()) roster_status_fitted(said, "THE HOME IN KESTRAVO.INI IS NOT THERE");
    g_cmd_refusal = SlotRefusal{};
    return;
  }
  if (const std::string fault = save_folder_fault(); !fault.empty()) {
    std::fprintf(stderr, "The commanders' files cannot be read: %s\n", fault.c_str());
    if (!status_text_shown()) folder_fault_status(fault);
    g_cmd_refusal = SlotRefusal{};
    return;
  }
  SlotRefusal& r = g_cmd_refusal;
  if (r.refusal.file.empty()) return;
  std::fprintf(stderr,
               r.waiting         ? "The commander's last save is not in place yet: %s: %s\n"
               : r.refusal.error ? "The commander's file %s cannot be read: %s\n"
                                 : "The commander's file %s cannot be loaded: %s\n",
               r.refusal.file.c_str(), r.refusal.fault.c_str());
  // A refused saved game, the answer to a press, stays.
  if (!status_text_shown()) refusal_status(r);
  r = SlotRefusal{};
}

// Whether a save of the slot waits to be put in place, which cannot be done now: then his files
// are that save's, told by the failure, and nothing of them may go.
bool save_waits(int slot, SaveFailure* failure) {
  return commander_slot_ok(slot) && !save_set_complete(slot, failure) && failure->waiting;
}

// Loads a slot into the record; a slot without a record file fails without a word, one whose
// files are damaged gives the refusal.
bool load_slot(PlayerShip* record, int slot, LoadRefusal* refusal = nullptr) {
  if (!commander_slot_ok(slot) || !host_file_exists(commander_file_path(slot, ".CMD"))) return false;
  LoadRefusal said;
  if (record->Load(slot, &said) == 0) return true;
  if (refusal) *refusal = said;
  return false;
}

// Draws slot's commander as its files have it. Files kept that do not load make the slot
// damaged, never free: a new commander would delete them. Files that cannot be read are not
// known to be free either.
void draw_slot_from_files(int slot) {
  SlotRefusal said;
  SlotFiles files = SlotFiles::kNone;
  PlayerShip* record = new_record();
  bool loaded = false;
  if (SaveFailure waiting; save_waits(slot, &waiting)) {
    said = {{waiting.file, waiting.reason}, true};
    files = SlotFiles::kWaiting;
  } else if (!(loaded = load_slot(record, slot, &said.refusal))) {
    if (!commander_files_readable(slot)) files = SlotFiles::kFolderUnusable;
    else if (said.refusal.error) files = SlotFiles::kUnreadable;
    else if (commander_files_kept(slot)) files = SlotFiles::kDamaged;
    if (files == SlotFiles::kDamaged && said.refusal.file.empty())
      said.refusal = {host_run_name(commander_file_path(slot, ".CMD")), kMissingRecord};
  }
  const bool told = files == SlotFiles::kDamaged || files == SlotFiles::kWaiting || files == SlotFiles::kUnreadable;
  g_slot_refusal[slot] = told ? said : SlotRefusal{};
  if (told && g_cmd_refusal.refusal.file.empty()) g_cmd_refusal = said;
  draw_roster_slot(record, loaded, slot, files);
  record->Destroy(1);
}

// Whether the slot's record loads as it stands.
bool slot_record_loads(int slot) {
  PlayerShip* record = new_record();
  const bool loaded = load_slot(record, slot);
  record->Destroy(1);
  return loaded;
}

// The current commander's record, or none and slot 99. A commander whose save waits stays the
// current one without a record: once it is in place, he goes on from it.
void load_current_record() {
  drop_record();
  if (SaveFailure waiting; save_waits(current_commander(), &waiting)) {
    if (g_cmd_refusal.refusal.file.empty()) g_cmd_refusal = {{waiting.file, waiting.reason}, true};
    return;
  }
  PlayerShip* record = new_record();
  LoadRefusal refusal;
  if (commander_slot_ok(current_commander()) && host_file_exists(commander_file_path(current_commander(), ".CMD")) &&
      record->LoadCurrent(&refusal) == 0) {
    g_player_ship = record;
    return;
  }
  if (g_cmd_refusal.refusal.file.empty() && !refusal.file.empty()) g_cmd_refusal.refusal = refusal;
  record->Destroy(1);
  g_settings[kSettingProfileSlot] = kNoCommanderSlot;
}

// The dialog picture centred on (cy, 320), the screen under it kept in *under.
void open_dialog(const char* picture, int cy, ScreenImage* under, int* dy, int* dx) {
  CommanderRosterState& s = roster();
  free_image(&s.dialog);
  load_image_pcx(g_frontend_library, picture, &s.dialog, nullptr);
  *dx = 320 - s.dialog.width / 2;
  *dy = cy - s.dialog.height / 2;
  free_image(under);
  grab_image(under, *dy, *dx, s.dialog.height, s.dialog.width, 0);
  draw_image(&s.dialog, *dy, *dx, 1);
}

void close_dialog(ScreenImage* under, int dy, int dx) {
  hide_mouse();
  draw_image(under, dy, dx, 0);
  free_image(under);
  free_image(&roster().dialog);
}

// OK and cancel of a dialog, on layer 4.
void dialog_buttons(int y, int ok_x, int cancel_x) {
  const int ok = 1, cancel = kRosterExit;
  CommanderRosterState& s = roster();
  draw_image(&s.bottom_buttons[kButtonAction][1], y, ok_x, 0);
  rect_hotspot(y, ok_x, y + s.bottom_buttons[kButtonAction][1].height - 1,
               ok_x + s.bottom_buttons[kButtonAction][1].width - 1, 4, ok, nullptr);
  draw_image(&s.bottom_buttons[kButtonExit][1], y, cancel_x, 0);
  rect_hotspot(y, cancel_x, y + s.bottom_buttons[kButtonExit][1].height - 1,
               cancel_x + s.bottom_buttons[kButtonExit][1].width - 1, 4, cancel, nullptr);
}

// A bounded copy that always ends with its NUL.
void set_text(char* buffer, size_t size, const char* text) {
  const size_t n = strnlen(text, size - 1);
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

// A question on the button bar, before a press deletes or overwrites a player's files: true
// for the action button or Y, false for EXIT, N or Esc. Only its two buttons take presses
// meanwhile; the bar and the screen's hotspots come back as they were.
bool roster_question(const char* text) {
  CommanderRosterState& s = roster();
  hide_mouse();
  remove_status_text(1, 1);
  const ScreenImage& bar_button = s.bottom_buttons[kButtonExit][1];
  const int bar_rows = kRosterStatusY + 14 - kCmdButtonY;
  const int rows = bar_button.height > bar_rows ? bar_button.height : bar_rows;
  ScreenImage& under = s.under_dialog;
  free_image(&under);
  grab_image(&under, kCmdButtonY, 0, rows, kRosterStatusRight, 0);
  HotspotsAside aside(0, kHotspotLayerCount - 1, 0);
  const int yes = kQuestionYes, no = kQuestionNo;
  bottom_button(kButtonDelete, 0, kCmdDeleteX, 4, nullptr);
  bottom_button(kButtonAction, 1, kCmdActionX, 4, &yes);
  bottom_button(kButtonExit, 1, kCmdExitX, 4, &no);
  fg_setcolor(kRosterStatusColour);
  select_font(&s.font);
  draw_text_left(kRosterStatusY, kRosterStatusX, text);
  forget_mouse_input();
  show_mouse();
  int answer = 0;
  // The loop marks the question as it first takes input.
  for (const char* mark = kStateRosterQuestion; !answer; mark = nullptr) {
    const int pressed = run_event_loop(kLoopOnePass, mark);
    const int key = g_screen_key;
    g_screen_key = 0;
    const int c = key & 0xFF;
    if (pressed == kQuestionYes || c == 'y' || c == 'Y') answer = yes;
    else if (pressed == kQuestionNo || c == 'n' || c == 'N' || key == kKeyEsc) answer = no;
  }
  hide_mouse();
  draw_image(&under, kCmdButtonY, 0, 0);
  free_image(&under);
  aside.put_back();
  // The press that answered is not one for the screen beneath.
  forget_mouse_input();
  show_mouse();
  return answer == yes;
}

}  // namespace

void draw_roster_slot(const PlayerShip* record, int loaded, int slot, SlotFiles files) {
  CommanderRosterState& s = roster();
  if (!commander_slot_ok(slot)) return;
  const std::string name = record ? fixed_field_text(record->name, kRecordNameChars) : std::string();
  const bool named = loaded && record && name != kBundleFree;
  const int y = slot_y(slot), x = kCmdColumnX[0];
  const bool roster = s.mode != kRosterModeSave;
  if (files == SlotFiles::kFolderUnusable && roster) {
    draw_image(&s.slot_buttons[0], y, x, 0);
    s.commander_state[slot] = kSlotClosed;
    slot_text(slot, 0, kSlotUnreadableText, kCmdGrey);
  } else if ((files == SlotFiles::kDamaged || files == SlotFiles::kWaiting || files == SlotFiles::kUnreadable) &&
             roster) {
    // Chosen, it lists its saved games, which load mode can take from a damaged commander.
    const int state = files == SlotFiles::kWaiting      ? kSlotWaiting
                      : files == SlotFiles::kUnreadable ? kSlotUnreadable
                                                        : kSlotDamaged;
    draw_image(&s.slot_buttons[1], y, x, 0);
    s.commander_state[slot] = state;
    slot_text(slot, 0,
              state == kSlotWaiting      ? kSlotWaitingText
              : state == kSlotUnreadable ? kSlotUnreadableText
                                         : kSlotDamagedText,
              kCmdChoosable);
    slot_hotspot(slot, 0, select_commander);
  } else if (named || s.mode == kRosterModeNew) {
    draw_image(&s.slot_buttons[1], y, x, 0);
    s.commander_state[slot] = named ? kSlotTaken : kSlotFree;
    slot_text(slot, 0, loaded && record ? name.c_str() : kBundleFree, kCmdChoosable);
    slot_hotspot(slot, 0, select_commander);
  } else {
    draw_image(&s.slot_buttons[0], y, x, 0);
    s.commander_state[slot] = kSlotClosed;
    if (s.mode == kRosterModeSave && record) slot_text(slot, 0, name.c_str(), kCmdChoosable);
  }
}

void mark_slot(int slot, int selected, int column) {
  if (slot < 0 || slot >= kCommanderSlots) return;
  CommanderRosterState& s = roster();
  const int choosable = column == 0 ? s.commander_state[slot] : s.bundle_flag[slot];
  const int look = selected ? 2 : choosable ? 4 : 3;
  draw_image(&s.slot_buttons[look], slot_y(slot), kCmdColumnX[column ? 1 : 0], 1);
}

void list_bundles(int all, int slot) {
  CommanderRosterState& s = roster();
  clear_hotspots(3, 1);
  std::vector<uint8_t> bytes;
  s.bundle_names = free_profile_names();
  if (commander_slot_ok(slot) && read_file_bytes(profile_names_path(slot), &bytes)) {
    ByteReader r(bytes);
    s.bundle_names = read_profile_names(r);
  }
  // The rows are what the files are: the names file only names them. A kept bundle whose name
  // does not read still loads; a name without its bundle is a free row.
  for (int i = 0; i < kBundleSlots; ++i) {
    char* name = s.bundle_names.names[i];
    s.bundle_kept[i] = commander_slot_ok(slot) && host_file_exists(bundle_path(slot, i));
    if (!s.bundle_kept[i]) set_text(name, sizeof s.bundle_names.names[i], kBundleFree);
    else if (!profile_name_reads(name)) set_text(name, sizeof s.bundle_names.names[i], kBundleUnnamed);
    s.bundle_flag[i] = all || s.bundle_kept[i];
  }
  restore_background(kCmdFirstY, kCmdColumnX[1], 370, 301);
  for (int i = 0; i < kBundleSlots; ++i) {
    const bool open = s.bundle_flag[i] && s.mode != kRosterModeNew;
    draw_image(&s.slot_buttons[open ? 1 : 0], slot_y(i), kCmdColumnX[1], 0);
    if (open) slot_hotspot(i, 1, bundle_slot_pressed);
    slot_text(i, 1, s.bundle_names.names[i], open ? kCmdChoosable : kCmdGrey);
  }
}

void draw_bottom_buttons() {
  CommanderRosterState& s = roster();
  clear_hotspots(4, 1);
  const int load = kRosterLoad, exit = kRosterExit, action = kRosterAction, remove = kRosterDelete;
  if (s.mode == kRosterModeLoad) {
    const bool chosen = s.selected_bundle >= 0;
    bottom_button(kButtonLoad, chosen, kCmdActionX, 4, chosen ? &load : nullptr);
    bottom_button(kButtonExit, 1, kCmdExitX, 4, &exit);
  } else if (s.dialog_open) {
    bottom_button(kButtonAction, 0, kCmdActionX, 4, nullptr);
    bottom_button(kButtonExit, 0, kCmdExitX, 4, nullptr);
    bottom_button(kButtonDelete, 0, kCmdDeleteX, 4, nullptr);
  } else if (s.selected_commander < 0 || slot_kept(s.selected_commander)) {
    // A commander whose save waits, or whose files cannot be read, is neither taken nor deleted.
    bottom_button(kButtonAction, 0, kCmdActionX, 4, nullptr);
    bottom_button(kButtonDelete, 0, kCmdDeleteX, 4, nullptr);
    bottom_button(kButtonExit, 1, kCmdExitX, 4, &exit);
  } else {
    const bool chosen = s.selected_bundle >= 0;
    bottom_button(kButtonAction, chosen, kCmdActionX, 4, chosen ? &action : nullptr);
    bottom_button(kButtonDelete, 1, kCmdDeleteX, 4, &remove);
    bottom_button(kButtonExit, 1, kCmdExitX, 4, &exit);
  }
}

void draw_exit_button() {
  const int exit = kRosterExit;
  bottom_button(kButtonExit, 1, kCmdExitX, 3, &exit);
}

int select_commander(Hotspot* copy) {
  CommanderRosterState& s = roster();
  const int slot = copy->id;
  if (!commander_slot_ok(slot)) return 0;
  hide_mouse();
  mark_slot(s.selected_bundle, 0, 1);
  mark_slot(s.selected_commander, 0, 0);
  s.selected_bundle = -1;
  s.selected_commander = slot;
  mark_slot(slot, 1, 0);
  list_bundles(0, slot);
  draw_bottom_buttons();
  // In load mode the damaged commander's saved games are there to load: the status line says
  // why he has no name. A commander whose save waits, or whose files cannot be read, is told in
  // both modes.
  if ((s.commander_state[slot] == kSlotDamaged && s.mode == kRosterModeLoad) || slot_kept(slot))
    refusal_status(g_slot_refusal[slot]);
  show_mouse();
  return open_to_new(slot) && s.mode == kRosterModeNew ? 2 : 0;
}

int bundle_slot_pressed(Hotspot* copy) {
  CommanderRosterState& s = roster();
  const int n = copy->id;
  if (n < 0 || n >= kBundleSlots) return 0;
  if (s.mode == kRosterModeLoad) {
    hide_mouse();
    mark_slot(s.selected_bundle, 0, 1);
    s.selected_bundle = n;
    mark_slot(n, 1, 1);
    draw_bottom_buttons();
    show_mouse();
    return 0;
  }
  if (s.mode != kRosterModeSave) return 0;
  hide_mouse();
  mark_slot(s.selected_bundle, 0, 1);
  s.selected_bundle = n;
  mark_slot(n, 1, 1);
  if (s.bundle_kept[n]) {
    char question[80];
    std::snprintf(question, sizeof question, "SAVE OVER SAVED GAME %d, %s? Y/N", n + 1, s.bundle_names.names[n]);
    if (!roster_question(question)) {
      hide_mouse();
      mark_slot(n, 0, 1);
      s.selected_bundle = -1;
      show_mouse();
      return 0;
    }
    hide_mouse();
  }
  ScreenImage& under = s.under_dialog;
  int dy = 0, dx = 0;
  open_dialog("ros-sa.pcx", 200, &under, &dy, &dx);
  // The bundle column lies under the dialog: its slots stay out of reach until it closes.
  HotspotsAside aside(3, 3, 4);
  fg_setcolor(kCmdChoosable);
  select_font(&s.font);
  clear_hotspots(4, 1);
  const char* name = s.bundle_names.names[n];
  set_text(s.bundle_name, sizeof s.bundle_name, std::strcmp(name, kBundleFree) == 0 ? "" : name);
  add_text_field(dy + 20, dx + 89, kBundleMask, s.bundle_name, 4, 1, nullptr);
  dialog_buttons(dy + 47, dx + 89, dx + 165);
  show_mouse();
  const int answer = event_loop(kStateGameName);
  close_dialog(&under, dy, dx);
  int result = 0;
  if (answer == 1) {
    if (!s.bundle_name[0]) set_text(s.bundle_name, sizeof s.bundle_name, "GAME WITH NONAME");
    save_bundle(n, s.bundle_name);
    result = 1;
  }
  aside.put_back();
  show_mouse();
  return result;
}

int new_commander_dialog() {
  CommanderRosterState& s = roster();
  s.dialog_open = 1;
  hide_mouse();
  draw_bottom_buttons();
  ScreenImage& under = s.under_dialog;
  int dy = 0, dx = 0;
  open_dialog("ros-ng.pcx", 220, &under, &dy, &dx);
  s.commander_name[0] = s.ship_name[0] = '\0';
  fg_setcolor(kCmdChoosable);
  select_font(&s.font);
  clear_hotspots(1, 1);
  // The field added last has the keys first: the commander's name, then Enter to the ship's.
  add_text_field(dy + 61, dx + 100, kShipMask, s.ship_name, 5, 1, nullptr);
  add_text_field(dy + 43, dx + 100, kCommanderMask, s.commander_name, 5, 1, nullptr);
  dialog_buttons(dy + 82, dx + 102, dx + 249);
  show_mouse();
  const int answer = event_loop(kStateNaming);
  close_dialog(&under, dy, dx);
  clear_hotspots(1, 1);
  s.dialog_open = 0;
  if (!s.commander_name[0]) set_text(s.commander_name, sizeof s.commander_name, "CMDR NONAME");
  if (answer < 1) return 0;
  if (!s.ship_name[0]) set_text(s.ship_name, sizeof s.ship_name, "GCV-NONAME");
  return 1;
}

void commission() {
  CommanderRosterState& s = roster();
  const int slot = s.selected_commander;
  if (!commander_slot_ok(slot)) return;
  if (g_player_ship) {
    if (current_commander() != kNoCommanderSlot) g_player_ship->SaveCurrent();
    drop_record();
  }
  if (s.mode == kRosterModeNew) delete_commander_files(slot);
  g_settings[kSettingProfileSlot] = static_cast<int16_t>(slot);
  g_player_ship = new_record();
  if (!load_slot(g_player_ship, slot)) {
    g_player_ship->NewCareer(static_cast<uint16_t>(slot));
    // Shuttle 1 can launch before any crew is loaded: an off-duty flight engineer sits in it.
    g_player_ship->SetPersonPost(kNewCareerShuttleEngineer, kPostShuttle);
    g_player_ship->PlacePerson(kNewCareerShuttleEngineer, kCompartmentShuttleFirst);
    g_screen_procs.generate_market(2);
    if (!g_player_ship->model[0]) set_text(g_player_ship->model, sizeof g_player_ship->model, "MK2");
  }
  if (open_to_new(slot)) {
    set_text(g_player_ship->name, sizeof g_player_ship->name, s.commander_name);
    set_text(g_player_ship->ship_name, sizeof g_player_ship->ship_name, s.ship_name);
  }
  s.bundle_taken = 1;
  g_player_ship->LogDayHeader();
  g_player_ship->LogEvent("ASTCOM HQ", "DREADHULL COMMISSIONED");
  // The commission is the career's first line whether or not a game follows: kept at once.
  career_log_keep(slot);
  if (FILE* log = debug_log(1)) i_fprintf(log, "Commissioned a commander in slot %d\n", slot);
  roster_outcome();
  g_return_screen = kScreenShipFirst;
}

void roster_outcome() {
  CommanderRosterState& s = roster();
  const bool changed = current_commander() != s.slot_on_entry;
  g_settings[kSettingExitBits] = static_cast<int16_t>(changed || s.bundle_taken ? kExitCommanderChanged : 0);
  if (changed || (g_player_ship && g_player_ship->scenario == 999)) g_active_screen = kScreenMissions;
  else g_active_screen = g_return_screen;
}

namespace {

// The commander chosen again with his saved games listed, the status line left as it is. No
// saved game is chosen: LOAD waits for a press on one, not for the button still held.
void choose_again(int slot) {
  roster().selected_commander = slot;
  mark_slot(slot, 1, 0);
  list_bundles(0, slot);
  draw_bottom_buttons();
}

// The load mode's LOAD: the bundle is checked and its world, record and log put in place as
// one set before the commander in play changes at all; when either fails he stays.
bool roster_load() {
  CommanderRosterState& s = roster();
  const int slot = s.selected_commander;
  if (!commander_slot_ok(slot) || s.selected_bundle < 0) return false;
  CheckedBundle checked;
  if (!check_bundle(slot, s.selected_bundle, &checked)) return false;
  // A slot that held no commander begins a career, which the saved game then replaces.
  const bool held = slot_record_loads(slot);
  if (!write_bundle_files(slot, checked)) return false;
  drop_record();
  g_settings[kSettingProfileSlot] = static_cast<int16_t>(slot);
  g_player_ship = new_record();
  if (!held) {
    g_player_ship->NewCareer(static_cast<uint16_t>(slot));
    g_screen_procs.generate_market(2);
  }
  take_bundle_record(checked);
  roster_outcome();
  g_active_screen = g_return_screen = kScreenFlight;
  return true;
}

}  // namespace

int commander_roster(int new_flag) {
  CommanderRosterState& s = roster();
  const int justify_x = fgf_getxjust(), justify_y = fgf_getyjust();
  fgf_justify(-1, -1);
  s.mode = new_flag ? kRosterModeNew : kRosterModeLoad;
  s.slot_on_entry = current_commander();
  s.bundle_taken = 0;
  s.dialog_open = 0;
  const int old_lock = roster_enter(s.mode == kRosterModeNew ? "srs3.pcx" : "srs0.pcx");
  // A refused LOAD keeps the commander chosen and his saved games listed, beside its refusal.
  int kept_commander = -1;
  for (;;) {
    s.selected_bundle = s.selected_commander = -1;
    hide_mouse();
    clear_hotspots(1, 1);
    draw_bottom_buttons();
    // The current record is what its files hold: looking at the rosters writes no file.
    drop_record();
    g_cmd_refusal = SlotRefusal{};
    for (int slot = 0; slot < kCommanderSlots; ++slot) draw_slot_from_files(slot);
    restore_background(kCmdFirstY, kCmdColumnX[1], 370, 301);
    load_current_record();
    tell_refusal();
    if (commander_slot_ok(kept_commander) && s.commander_state[kept_commander] != kSlotClosed)
      choose_again(kept_commander);
    kept_commander = -1;
    show_mouse();
    const int result = event_loop(s.mode == kRosterModeNew ? kStateScreenCommanders : kStateScreenLoadGame);
    if (result == kRosterDelete) {
      if (commander_slot_ok(s.selected_commander) && !slot_kept(s.selected_commander)) {
        if (s.selected_commander == current_commander()) {
          drop_record();
          g_settings[kSettingProfileSlot] = kNoCommanderSlot;
        }
        delete_commander_files(s.selected_commander);
      }
      continue;
    }
    if (result == kRosterAction) {
      if (!commander_slot_ok(s.selected_commander) || slot_kept(s.selected_commander)) continue;
      if (s.commander_state[s.selected_commander] == kSlotDamaged &&
          !roster_question("DELETE THIS DAMAGED COMMANDER'S FILES AND SAVED GAMES? Y/N"))
        continue;
      if (open_to_new(s.selected_commander) && !new_commander_dialog()) continue;
      commission();
      break;
    }
    if (result == kRosterLoad) {
      if (roster_load()) break;
      kept_commander = s.selected_commander;
      continue;
    }
    load_current_record();
    g_loop_exit = kLoopEndGame;
    break;
  }
  s.slot_on_entry = current_commander();
  s.bundle_taken = 0;
  clear_hotspots(1, 1);
  roster_pictures(false);
  menu_bar_lock(old_lock);
  if (s.mode == kRosterModeLoad) fgf_justify(justify_x, justify_y);
  return g_active_screen;
}

int save_screen() {
  CommanderRosterState& s = roster();
  const int justify_x = fgf_getxjust(), justify_y = fgf_getyjust();
  fgf_justify(-1, -1);
  s.mode = kRosterModeSave;
  s.dialog_open = 0;
  const int old_lock = roster_enter("srs1.pcx");
  clear_hotspots(1, 1);
  s.selected_bundle = -1;
  const int slot = current_commander();
  s.selected_commander = slot;
  // Without a commander there is nothing to save: only the way out.
  if (g_player_ship && commander_slot_ok(slot)) list_bundles(1, slot);
  draw_exit_button();
  if (g_player_ship && commander_slot_ok(slot)) {
    draw_roster_slot(g_player_ship, 0, slot);
    mark_slot(slot, 1, 0);
  }
  show_mouse();
  event_loop(kStateScreenSaveGame);
  clear_hotspots(1, 1);
  roster_pictures(false);
  menu_bar_lock(old_lock);
  g_active_screen = kScreenFlight;
  g_loop_exit = kLoopEndGame;
  fgf_justify(justify_x, justify_y);
  return 0;
}

int commander_roster_screen(RosterMode mode) {
  if (mode == RosterMode::kSave) return save_screen();
  return commander_roster(mode == RosterMode::kNewCommander ? 1 : 0);
}
