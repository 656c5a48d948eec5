// Shared by the tests of the in-flight menus: the starter world with the capital ship in
// EARTHZ, the frame buffer open, no menu, no hold, no question, the bridge view, an empty key
// ring, and a frame of the cockpit with its clicks as the player makes them.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "cockpit/layouts.h"
#include "gfx/framebuffer.h"
#include "i32/input.h"
#include "menus/cockpit_click.h"
#include "menus/popup_menu.h"
#include "render/scene.h"
#include "shell/keys.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "tests/game/world/transit_fixture.h"
#include "world/launchers.h"

class MenuWorld : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    gl_open();
    close_all_menus();
    g_hold = 0;
    g_menu_armed = 0;
    g_prev_buttons = 0;
    g_pending_question = 0;
    g_hud_hidden = 0;
    g_view_state = kViewBridge;
    sidebar_reset();  // the map's side panel moves the side bar's buttons
    // Outside the fleet: no ship but the own craft takes orders.
    fleet_link_ = g_fleet_link;
    g_fleet_link = 0;
    drain_keys();
  }
  void TearDown() override {
    g_fleet_link = fleet_link_;
    close_all_menus();
    g_cockpit_redraw = 0;  // the close asks for a redraw the next test would see
    g_hold = 0;
    g_pending_question = 0;
    g_view_state = kViewBridge;
    g_mouse_pos[0] = g_mouse_pos[1] = g_mouse_buttons = 0;  // a pointer left on a button reveals its panel
    drain_keys();
    gl_close();
    StarterRegions::TearDown();
  }
  static void drain_keys() {
    while (next_key()) {
    }
  }
  // One frame: the cockpit click, then the present's pump.
  static void frame(int x, int y, int buttons) {
    g_mouse_pos[0] = x;
    g_mouse_pos[1] = y;
    g_mouse_buttons = buttons;
    cockpit_click();
    if (g_menu_chain || g_panel_menu) update_menus();
  }
  static void click(int x, int y) {
    frame(x, y, 1);
    frame(x, y, 0);
  }
  // The language texts the menus read: "TOKEN text" lines, replacing any loaded before.
  static void use_texts(const char* texts) {
    language_clear();
    FILE* f = fmemopen(const_cast<char*>(texts), std::strlen(texts), "rb");
    ASSERT_NE(f, nullptr);
    language_load_stream(f);
    std::fclose(f);
  }
  // The innermost open menu.
  static PopupMenu* last_menu() {
    PopupMenu* m = g_menu_chain;
    while (m && m->child) m = m->child;
    return m;
  }
  static std::vector<std::string> texts(const PopupMenu* m) {
    std::vector<std::string> list;
    for (int i = 0; i < m->count; ++i) list.push_back(m->items[static_cast<size_t>(i)].text);
    return list;
  }
  // Presses the item with the text in the innermost menu.
  static void pick(const char* text) {
    PopupMenu* m = last_menu();
    ASSERT_NE(m, nullptr);
    for (int i = 0; i < m->count; ++i) {
      const MenuItem& item = m->items[static_cast<size_t>(i)];
      if (item.text != text) continue;
      click((item.x0 + item.x1) / 2, (item.y0 + item.y1) / 2);
      return;
    }
    FAIL() << "no line " << text;
  }

 private:
  int fleet_link_ = 0;
};
