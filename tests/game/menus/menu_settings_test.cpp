// The bridge's setting menus over the starter world: the shield and thrust steps, the IOD level
// and the special weapon, PTA arming with the tactical officer's report, the first openings on
// the current value, and the commlink menu's message list and message time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cockpit/cockpit.h"
#include "menus/menuprocs.h"
#include "menus/popup_menu.h"
#include "shell/language.h"
#include "tests/game/menus/menu_fixture.h"
#include "world/craft.h"

namespace {

// Drives the setting menu procedures directly and checks what they write to the craft record, the
// message duration and the chain of open menus. A call with a null menu and 0 opens a menu; a call
// with that menu and a line number makes the pick. Line numbers count from 1 over the selectable
// entries of these texts, so a changed row here shifts the numbers in the tests. The menus
// remember choices between openings, so the fixture resets them before and after each test and
// sets the real message history aside meanwhile.
constexpr char kSettingsTexts[] =
    "MENU_SHIELD_SET SHIELDS|-|OFF|25%|50%|75%|100%\n"
    "MENU_THRUST_SET THRUST|-|1%|5%|10%|20%|35%|50%|67%|75%|100%|STOP\n"
    "MENU_IOD_SET IOD|-|OFF|10%|20%|30%|40%|50%|60%|70%|80%|90%|100%|-|SPECIAL WEAPON\n"
    "MENU_PTA_SET PTA|-|OFF|10%|20%|30%|40%|50%|60%|70%|80%|90%|100%\n"
    "MENU_COM_DELAY MESSAGE TIME|-|x1|x2|x3|x4|x5|x6|x7|x8|x9|x10\n"
    "MENU_COMMLINK COMMLINK|-|MESSAGE TIME@|-\n"
    "DHV87PTO Point defence active.\n";

class SettingsMenus : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    language_clear();
    // The stream is opened for reading only, so the cast never leads to a write into the constant.
    // The size leaves out the terminating NUL, which would otherwise be read as text.
    FILE* f = fmemopen(const_cast<char*>(kSettingsTexts), sizeof kSettingsTexts - 1, "rb");
    ASSERT_NE(f, nullptr);
    language_load_stream(f);
    std::fclose(f);
    settings_menus_reset();
    g_current_craft = ship_craft_;
    ship_craft_->gun_selection = ship_craft_->weapon_selection = 0;
    ship_craft_->p_key_mode = ship_craft_->special_weapon = ship_craft_->hud_style_775 = 0;
    ship_craft_->armed = 0;
    duration_ = g_message_duration;
    // The line is a reference into the global array, so its address gives its index. As history_
    // starts out null, the swap saves the old pointers and leaves the history empty in one step.
    for (char*& line : g_message_history) std::swap(line, history_[&line - g_message_history]);
    quiet();
  }
  void TearDown() override {
    for (char*& line : g_message_history) {
      // Frees what copy() allocated for the test before the saved pointer goes back; empty slots
      // are null, which delete[] accepts.
      delete[] line;
      line = history_[&line - g_message_history];
    }
    g_message_duration = duration_;
    settings_menus_reset();
    language_clear();
    MenuWorld::TearDown();
  }
  // The number of the highlighted line.
  // A pick as the engine delivers it: remembered, then handed to the menu's procedure.
  static PopupMenu* choose(PopupMenu* m, int n) {
    // Calling a procedure directly skips this store. The tests use choose() where a later opening
    // has to highlight the pick.
    if (m->result) *m->result = n;
    return m->proc(m, n);
  }
  static int current_line(const PopupMenu* m) {
    // current_item indexes all rows, while number is the one a pick uses. No menu or no
    // highlighted row gives 0.
    return m && m->current_item >= 0 ? m->items[static_cast<size_t>(m->current_item)].number : 0;
  }
  static char* copy(const char* text) {
    char* s = new char[std::strlen(text) + 1];
    std::strcpy(s, text);
    return s;
  }
  int pta_reports() const {
    int n = 0;
    for (const SeenPost& p : posts_seen()) n += p.text == "Point defence active.";
    return n;
  }
  char* history_[kMessageHistory] = {};
  int duration_ = 0;
};

TEST_F(SettingsMenus, ShieldAndThrustStepsThenEveryMenuCloses) {
  ship_craft_->shield_max = 4000;
  const int shields[] = {0, 1000, 2000, 3000, 4000};
  for (int item = 1; item <= 5; ++item) {
    // No line yields 123, so even OFF has to write its 0 to pass.
    ship_craft_->shield_setting = 123;
    menu_shield_set(menu_shield_set(nullptr, 0), item);
    EXPECT_EQ(ship_craft_->shield_setting, shields[item - 1]) << item;
    EXPECT_EQ(g_menu_chain, nullptr);
  }
  const int percents[] = {1, 5, 10, 20, 35, 50, 67, 75, 100, 0};
  for (int item = 1; item <= 10; ++item) {
    menu_thrust_set(menu_thrust_set(nullptr, 0), item);
    EXPECT_EQ(ship_craft_->throttle, percents[item - 1] * 1500 / 100) << item;
    EXPECT_EQ(g_menu_chain, nullptr);
  }
  // Past the last line nothing changes and the menu stays.
  PopupMenu* shield = menu_shield_set(nullptr, 0);
  EXPECT_EQ(menu_shield_set(shield, 6), shield);
  EXPECT_EQ(g_menu_chain, shield);
  EXPECT_EQ(ship_craft_->shield_setting, 4000);
}

TEST_F(SettingsMenus, TheIodMenuOpensOnTheLevelOnceAndItsLastLineArmsTheSpecialWeapon) {
  ship_craft_->gun_selection = 4;
  PopupMenu* iod = menu_iod_set(nullptr, 0);
  EXPECT_EQ(current_line(iod), 5) << "the line of the craft's level";
  EXPECT_EQ(menu_iod_set(iod, 13), iod) << "no line 13";
  EXPECT_EQ(menu_iod_set(iod, 0), iod);
  EXPECT_EQ(ship_craft_->gun_selection, 4);
  choose(iod, 8);
  EXPECT_EQ(ship_craft_->gun_selection, 7);
  EXPECT_EQ(g_menu_chain, nullptr);
  // Later openings keep the last choice, whatever the level now is.
  ship_craft_->gun_selection = 2;
  iod = menu_iod_set(nullptr, 0);
  EXPECT_EQ(current_line(iod), 8);
  ship_craft_->hud_style_775 = 3;
  menu_iod_set(iod, 12);
  EXPECT_EQ(ship_craft_->special_weapon, 1);
  EXPECT_EQ(ship_craft_->hud_style_775, 0);
  EXPECT_EQ(ship_craft_->gun_selection, 2) << "the level stays";
  EXPECT_EQ(g_menu_chain, nullptr);
}

TEST_F(SettingsMenus, PtaArmsAndReportsOnlyWhenRisingFromNothing) {
  ship_craft_->weapon_selection = 6;  // a level, but not armed: counted as nothing
  PopupMenu* pta = menu_pta_set(nullptr, 0);
  EXPECT_EQ(current_line(pta), 7);
  EXPECT_EQ(menu_pta_set(pta, 12), pta);
  menu_pta_set(pta, 4);
  EXPECT_EQ(ship_craft_->weapon_selection, 3);
  EXPECT_EQ(ship_craft_->p_key_mode, 1);
  EXPECT_EQ(ship_craft_->armed, 1) << "the weapons are armed with it";
  ASSERT_EQ(pta_reports(), 1);
  for (const SeenPost& p : posts_seen()) {
    if (p.text != "Point defence active.") continue;
    EXPECT_EQ(p.person, 8);
    EXPECT_EQ(p.voices[0], "DHV87PTO.WAV");
    EXPECT_EQ(p.duration, 500);
    EXPECT_EQ(p.colour, 15);
    EXPECT_EQ(p.type, 4);
  }
  // From one level to another: nothing said.
  menu_pta_set(menu_pta_set(nullptr, 0), 9);
  EXPECT_EQ(ship_craft_->weapon_selection, 8);
  EXPECT_EQ(ship_craft_->p_key_mode, 1);
  EXPECT_EQ(pta_reports(), 1);
  // Off disarms; a rise from there reports again.
  menu_pta_set(menu_pta_set(nullptr, 0), 1);
  EXPECT_EQ(ship_craft_->weapon_selection, 0);
  EXPECT_EQ(ship_craft_->p_key_mode, 0);
  EXPECT_EQ(pta_reports(), 1);
  menu_pta_set(menu_pta_set(nullptr, 0), 11);
  EXPECT_EQ(ship_craft_->p_key_mode, 1);
  EXPECT_EQ(pta_reports(), 2);
}

TEST_F(SettingsMenus, TheCommlinkListsTheMessagesAsTextAndOpensTheMessageTime) {
  // The percent signs must come out unchanged, which fails if a message is ever used as a format
  // string.
  g_message_history[0] = copy("OLDEST %s %n");
  g_message_history[3] = copy("");
  // Both the bar, which separates entries in menu texts, and the underscore are expected to become
  // spaces.
  g_message_history[5] = copy("TWO|LINES_HERE");
  g_message_history[14] = copy("NEWEST");
  PopupMenu* comm = menu_commlink(nullptr, 0);
  ASSERT_EQ(g_menu_chain, comm);
  std::vector<std::string> lines;
  for (int i = 0; i < comm->count; ++i)
    if (comm->items[static_cast<size_t>(i)].kind == kMenuItemSelectable) lines.push_back(comm->items[static_cast<size_t>(i)].text);
  // Null and empty slots give no line, and the rest keep their slot order after the fixed entry.
  EXPECT_EQ(lines, (std::vector<std::string>{"MESSAGE TIME", "OLDEST %s %n", "TWO LINES HERE", "NEWEST"}));
  EXPECT_EQ(menu_commlink(comm, 0), comm);
  // The message time opens on the current factor the first time.
  g_message_duration = 3;
  menu_commlink(comm, 1);
  ASSERT_NE(comm->child, nullptr);
  EXPECT_EQ(comm->child->proc, menu_com_delay);
  EXPECT_EQ(current_line(comm->child), 4);
  EXPECT_EQ(menu_com_delay(comm->child, 11), comm->child);
  choose(comm->child, 10);
  EXPECT_EQ(g_message_duration, 9);
  EXPECT_EQ(g_menu_chain, nullptr);
  g_message_duration = 0;
  PopupMenu* delay = menu_com_delay(nullptr, 0);
  EXPECT_EQ(current_line(delay), 10) << "then the last choice";
  close_all_menus();
  // A message line closes every menu.
  comm = menu_commlink(nullptr, 0);
  menu_commlink(comm, 2);
  EXPECT_EQ(g_menu_chain, nullptr);
}

}  // namespace
