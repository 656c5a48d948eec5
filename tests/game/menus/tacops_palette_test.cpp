// The tactical map's command palette on the starter world: the layout rows, the transporter
// readouts and enabling, the waypoint and launch rules, TAC during an evacuation, the OTS
// weapon choice and launch, the buttons as they are drawn into the frame buffer, and the
// palette put back from the picture kept of it while nothing it shows changes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gfx/framebuffer.h"
#include "menus/menus.h"
#include "menus/tacops.h"
#include "menus/tacops_panel.h"
#include "ship/crew.h"
#include "ship/databases.h"
#include "ship/playership.h"
#include "ship/screennumbers.h"
#include "ship/shipnode.h"
#include "shell/commandkeys.h"
#include "shell/language.h"
#include "shell/mainloop.h"
#include "tests/game/world/transit_fixture.h"
#include "world/launchers.h"
#include "world/objects.h"
#include "ai/ai.h"

namespace {

class TacopsPalette : public StarterRegions {
 protected:
  void SetUp() override {
    StarterRegions::SetUp();
    tacops_reset();
    gl_open();
    clip_reset();
    for (int i = 0; i < g_region_count && !surface_; ++i)
      if (g_regions[i].surface_kind && g_regions[i].parent == earth_) surface_ = &g_regions[i];
    ASSERT_NE(surface_, nullptr) << "a surface below EARTHZ";
    g_view_region = earth_;
    g_self_destruct_ms = 0;
    g_manual_evacuation = 0;
    g_hold = 0;
    waypoint_plans_reset();
  }
  void TearDown() override {
    tacops_reset();
    g_view_region = nullptr;
    g_self_destruct_ms = 0;
    g_manual_evacuation = 0;
    g_hold = 0;
    for (auto [cls, flags] : saved_flags_) g_class_names[cls].type_flags = flags;
    waypoint_plans_reset();
    gl_close();
    StarterRegions::TearDown();
  }
  // The roster persons waiting on the transporter.
  static std::vector<int> on_transporter() {
    std::vector<int> slots;
    for (int s = 0; s < kRosterSlots; ++s) {
      const CrewMember* p = g_player_ship->Person(static_cast<int16_t>(s));
      if (p && p->CompartmentId() == kCompartmentTransporterRoom && p->Post() == kPostTransporter) slots.push_back(s);
    }
    return slots;
  }
  static void empty_pad() {
    for (uint16_t& n : g_player_ship->pad_counts) n = 0;
  }
  // Two launchable items whose classes are made fit for the OTS (ground and space), in item
  // order; TearDown gives the classes their flags back.
  std::vector<int> selectable_items() {
    std::vector<int> items;
    for (int i = 0; g_item_class_table[i] >= 0 && items.size() < 2; ++i) {
      const int item = g_item_class_table[i];
      const int cls = item > 0 ? item_class_index(item) : 0;
      if (!cls) continue;
      saved_flags_.push_back({cls, g_class_names[cls].type_flags});
      g_class_names[cls].type_flags |= 0x1400;
      items.push_back(item);
    }
    return items;
  }
  static void clear_slots() {
    for (uint16_t& s : g_player_ship->launcher_slots) s = kNoItem;
    g_player_ship->item_counts[334] = 0;
  }

  RegionRecord* surface_ = nullptr;
  std::vector<std::pair<int, uint16_t>> saved_flags_;
};

TEST_F(TacopsPalette, SevenRowsFromFiveTo213) {
  tacops_palette_build();
  std::map<int, std::vector<const TacopsButton*>> rows;
  for (const TacopsButton& b : g_tacops_buttons) rows[b.y0].push_back(&b);
  ASSERT_EQ(rows.size(), 7u);
  int y = 15;
  for (auto& [top, row] : rows) {
    EXPECT_EQ(top, y);
    y += 12;
    std::sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->x0 < b->x0; });
    EXPECT_EQ(row.front()->x0, 5) << top;
    EXPECT_EQ(row.back()->x1, 213) << top;
    for (size_t i = 1; i < row.size(); ++i) EXPECT_EQ(row[i]->x0, row[i - 1]->x1 + 2) << top;
    for (const TacopsButton* b : row) EXPECT_EQ(b->y1 - b->y0, 10);
  }
  EXPECT_STREQ(g_tacops_buttons[0].caption, translate("TACOPS_BRIDGE")) << "the player flies the capital ship";
  EXPECT_EQ(g_tacops_buttons[10].enabled, 0) << "OTS only over a surface";
  EXPECT_EQ(tacops_button_hit(3, 131, 15), 1);
  EXPECT_EQ(tacops_button_hit(3, 171, 25), 1);
  EXPECT_EQ(tacops_button_hit(3, 172, 25), 0);
}

TEST_F(TacopsPalette, TransporterLoadAndEnabling) {
  g_view_region = surface_;
  for (int s : on_transporter()) g_player_ship->Person(static_cast<int16_t>(s))->MoveTo(kPostOffDuty, 1);
  ASSERT_TRUE(on_transporter().empty());
  empty_pad();
  tacops_palette_build();
  EXPECT_STREQ(g_tacops_head_count, "0");
  EXPECT_STREQ(g_tacops_load, "0%");
  for (int b : {14, 15, 16, 17}) EXPECT_EQ(g_tacops_buttons[b].enabled, 0) << "nothing to beam: " << b;

  int item = -1;
  for (int i = 0; i < kPadCodes && item < 0; ++i) {
    const int w = g_items_idx[i].Weight();
    if (w > 0 && 14 % w == 0) item = i;
  }
  ASSERT_GE(item, 0);
  g_player_ship->pad_counts[item] = static_cast<uint16_t>(14 / g_items_idx[item].Weight());
  tacops_palette_build();
  EXPECT_STREQ(g_tacops_load, "1%") << "14 of 1500 units rounds up to 1%";
  for (int b : {14, 15, 16}) EXPECT_EQ(g_tacops_buttons[b].enabled, 1) << b;
  EXPECT_EQ(g_tacops_buttons[17].enabled, 0) << "DEPLOY waits for a point";
  g_tacops_beam_armed = 1;
  tacops_palette_build();
  EXPECT_EQ(g_tacops_buttons[17].enabled, 1);

  ship_craft_->cloak_level = 127;
  tacops_palette_build();
  EXPECT_EQ(g_tacops_buttons[14].enabled, 0) << "not while cloaked";
  ship_craft_->cloak_level = 0;
  g_view_region = earth_;
  tacops_palette_build();
  EXPECT_EQ(g_tacops_buttons[14].enabled, 0) << "not in space";
  empty_pad();
}

// A saved pad is read as it is: the largest count of the heaviest item, or of every item, is
// summed without wrapping and the percentage stops at the largest int.
TEST_F(TacopsPalette, AnOverfullPadShowsItsLoadWithoutWrapping) {
  g_view_region = surface_;
  empty_pad();
  std::vector<uint16_t> weights;
  for (int item = 0; item < kPadCodes; ++item) weights.push_back(std::exchange(g_items_idx[item].weight, 0xFFFF));
  g_player_ship->pad_counts[0] = 0xFFFF;
  tacops_palette_build();
  EXPECT_STREQ(g_tacops_load, "286322415%") << "65535 x 65535 x 100 / 1500";
  for (int item = 0; item < kPadCodes; ++item) g_player_ship->pad_counts[item] = 0xFFFF;
  tacops_palette_build();
  EXPECT_STREQ(g_tacops_load, "2147483647%");
  for (int item = 0; item < kPadCodes; ++item) g_items_idx[item].weight = weights[size_t(item)];
  empty_pad();
  tacops_palette_build();
}

TEST_F(TacopsPalette, WaypointsAndLaunchByEntry) {
  g_player_ship->interceptors[0].mission = 4;
  g_player_ship->interceptors[1].mission = 3;
  EXPECT_EQ(tacops_waypoints_editable(1), 0) << "an escort flies no plan";
  EXPECT_EQ(tacops_waypoints_editable(2), 1);
  EXPECT_EQ(tacops_waypoints_editable(-1), 0);
  EXPECT_EQ(tacops_waypoints_editable(5), 1);
  EXPECT_EQ(tacops_entry_launchable(0), 0);
  g_player_ship->interceptors[2].state = kCraftReady;
  g_player_ship->interceptors[3].state = kCraftReadying;
  EXPECT_EQ(tacops_entry_launchable(3), 1);
  EXPECT_EQ(tacops_entry_launchable(4), 0);

  g_tacops_entry = 1;
  tacops_palette_build();
  for (int b : {28, 29, 30, 31, 32, 33, 34, 35, 36, 37}) EXPECT_EQ(g_tacops_buttons[b].enabled, 0) << b;
  EXPECT_EQ(g_tacops_buttons[24].enabled, 1) << "profiles for interceptors";
  g_tacops_entry = 2;
  tacops_palette_build();
  EXPECT_EQ(g_tacops_buttons[31].enabled, 1) << "ADD with room in the plan";
}

TEST_F(TacopsPalette, TacIsRefusedDuringTheAutomaticEvacuation) {
  g_active_screen = kScreenFlight;
  g_self_destruct_ms = 30000;
  g_manual_evacuation = 0;
  tacops_palette_build();
  EXPECT_EQ(g_tacops_buttons[1].enabled, 0);
  tacops_button_action(1);
  EXPECT_EQ(g_active_screen, kScreenFlight);
  EXPECT_TRUE(said().empty());

  g_manual_evacuation = 1;
  tacops_palette_build();
  EXPECT_EQ(g_tacops_buttons[1].enabled, 1);
  tacops_button_action(1);
  EXPECT_EQ(g_active_screen, 19);
  EXPECT_EQ(g_return_screen, 20);
  EXPECT_EQ(g_view_state, kViewTacticalMap);
  ASSERT_EQ(said().size(), 1u);
  EXPECT_EQ(said()[0].voice, "DHV88DTO.WAV");
  g_active_screen = kScreenFlight;
}

TEST_F(TacopsPalette, NavNamesTheRegionWithinTheArgument) {
  tacops_button_action(3);
  EXPECT_STREQ(g_screen_argument, "EARTH");
  EXPECT_EQ(g_active_screen, 8);
  g_active_screen = kScreenFlight;
}

TEST_F(TacopsPalette, TheOtsWeaponCyclesOrIsNone) {
  clear_slots();
  tacops_next_weapon_slot();
  EXPECT_EQ(g_tacops_ots_slot, -1) << "nothing loaded";
  const std::vector<int> items = selectable_items();
  ASSERT_EQ(items.size(), 2u);
  tacops_next_weapon_slot();
  EXPECT_EQ(g_tacops_ots_slot, -1) << "nothing selectable";
  g_view_region = surface_;
  tacops_palette_build();
  EXPECT_EQ(g_tacops_buttons[12].enabled, 0) << "TARGET without a weapon";

  g_player_ship->launcher_slots[2] = static_cast<uint16_t>(items[0]);
  g_player_ship->launcher_slots[3] = static_cast<uint16_t>(items[0]);
  g_player_ship->launcher_slots[7] = static_cast<uint16_t>(items[1]);
  g_tacops_ots_state = 1;
  tacops_next_weapon_slot();
  EXPECT_EQ(g_tacops_ots_slot, 2);
  EXPECT_EQ(g_tacops_ots_state, 0);
  tacops_next_weapon_slot();
  EXPECT_EQ(g_tacops_ots_slot, 7) << "the next slot of another item";
  tacops_next_weapon_slot();
  EXPECT_EQ(g_tacops_ots_slot, 2) << "round to the first";
  tacops_palette_build();
  EXPECT_EQ(g_tacops_buttons[12].enabled, 1);
  EXPECT_EQ(g_tacops_buttons[13].enabled, 0) << "LAUNCH waits for the countdown";
  clear_slots();
}

TEST_F(TacopsPalette, ButtonsInTheFrameBuffer) {
  gl_clear(3);
  tacops_button_set(0, "AB", 10, 10, 40, 10, 1, 1, 7);
  tacops_button_draw(0);
  EXPECT_EQ(g_screen_rows[10][20], 7) << "raised: light top edge";
  EXPECT_EQ(g_screen_rows[15][10], 7) << "and left edge";
  EXPECT_EQ(g_screen_rows[20][48], 8) << "grey face";
  EXPECT_EQ(g_screen_rows[21][30], 3) << "nothing below";

  gl_clear(3);
  g_tacops_buttons[0].pressed = 1;
  tacops_button_draw(0);
  EXPECT_EQ(g_screen_rows[10][20], 0) << "pressed: dark top edge";
  EXPECT_EQ(g_screen_rows[21][30], 7) << "light edge a row below";
  EXPECT_EQ(g_screen_rows[15][51], 7) << "and a column right";

  gl_clear(3);
  tacops_button_set(1, "AB", 10, 10, 40, 10, 0, 1, 7);
  g_tacops_buttons[1].pressed = 1;
  tacops_button_draw(1);
  EXPECT_EQ(g_screen_rows[10][20], 7) << "a disabled button never looks pressed";
  int disabled_ink = 0;
  for (int y = 10; y <= 20; ++y)
    for (int x = 10; x <= 50; ++x) disabled_ink += g_screen_rows[y][x] == 71;
  EXPECT_GT(disabled_ink, 0) << "its caption in the disabled colour";

  gl_clear(3);
  tacops_button_set(2, "", 10, 10, 40, 10, 1, 0, 7);
  tacops_button_draw(2);
  EXPECT_EQ(g_screen_rows[15][20], 0) << "a field is black";
  EXPECT_EQ(g_screen_rows[20][20], 7) << "light bottom";
  EXPECT_EQ(g_screen_rows[10][20], 8) << "dark top";
}

// The palette is drawn again only when something it shows has changed: a frame with nothing
// changed puts back the picture kept of it, the same pixels a drawing writes and no others; a
// press, an entry or a caption that changes is drawn anew.
TEST_F(TacopsPalette, AnUnchangedPaletteIsPutBackAndAChangedOneDrawnAnew) {
  tacops_palette_build();
  // The palette as a drawing leaves it over a cleared frame, and whether it was put back.
  const auto frame = [] {
    gl_clear(3);
    const int put_back = tacops_palette_draw();
    return std::make_pair(put_back, std::vector<uint8_t>(g_frame_buffer, g_frame_buffer + kFrameBufferBytes));
  };
  const auto fresh = [&] {
    tacops_palette_forget();
    return frame().second;
  };
  const std::vector<uint8_t> drawn = fresh();
  EXPECT_EQ(frame().first, 0) << "the second frame keeps the picture as it draws it";
  for (int i = 0; i < 2; ++i) {
    const auto [put_back, picture] = frame();
    EXPECT_EQ(put_back, 1) << "an unchanged palette is not drawn again";
    EXPECT_TRUE(picture == drawn) << "put back as drawn, over nothing else";
  }
  struct Change {
    const char* what;
    void (*apply)();
  };
  const Change changes[] = {
      {"a pressed button", [] { g_tacops_buttons[5].pressed = 1; }},
      {"the next entry", [] { tacops_button_action(23); }},
      {"the grid off", [] {
         tacops_button_action(19);
         tacops_palette_build();
       }},
      {"a disabled button", [] { g_tacops_buttons[2].enabled = 0; }},
  };
  std::vector<uint8_t> before = drawn;
  for (const Change& c : changes) {
    c.apply();
    const auto [put_back, picture] = frame();
    EXPECT_EQ(put_back, 0) << c.what;
    EXPECT_FALSE(picture == before) << c.what << " shows";
    EXPECT_TRUE(picture == fresh()) << c.what << ": the palette as a drawing shows it";
    before = picture;
  }
}

TEST_F(TacopsPalette, FieldElevenShowsTheWeaponWithoutItsClassPrefix) {
  clear_slots();
  const std::vector<int> items = selectable_items();
  ASSERT_FALSE(items.empty());
  g_player_ship->launcher_slots[4] = static_cast<uint16_t>(items[0]);
  g_tacops_ots_slot = 4;
  g_view_region = surface_;
  tacops_palette_build();
  gl_clear(3);
  tacops_button_draw(11);
  int ink = 0;
  for (int y = 39; y <= 49; ++y)
    for (int x = 37; x <= 87; ++x) ink += g_screen_rows[y][x] == 10;
  EXPECT_GT(ink, 0) << "the name without its prefix: " << item_name(items[0]);
  clear_slots();
}

// A new ship comes with the classes the map needs from the starter data: its loaded launchers
// fire in space and give the OTS nothing, but its stores hold an orbital strike weapon with a
// range; loaded into a launcher (as the ordnance screen does) the OTS button chooses it and a
// launch sends it down. A class of type 12-15 with flag 0x200 can draw a sweep ring.
TEST_F(TacopsPalette, TheNewShipsStoresGiveTheOtsAWeaponToLaunch) {
  g_view_region = surface_;
  tacops_next_weapon_slot();
  EXPECT_EQ(g_tacops_ots_slot, -1) << "the new ship's loaded launchers are for space";
  int item = 0;
  for (int i = 0; g_item_class_table[i] >= 0 && !item; ++i) {
    const int candidate = g_item_class_table[i];
    const int cls = candidate > 0 ? item_class_index(candidate) : 0;
    if (cls && (g_class_names[cls].type_flags & 0x1400) == 0x1400 && g_player_ship->item_counts[candidate] > 0)
      item = candidate;
  }
  ASSERT_NE(item, 0) << "no orbital strike weapon in a new ship's stores";
  EXPECT_GT(g_class_records[item_class_index(item)].missile_max_range, 0) << "the range the map marks";
  const uint16_t kept = g_player_ship->launcher_slots[6];
  g_player_ship->SetLauncherSlot(6, static_cast<uint16_t>(item));
  tacops_button_action(10);
  EXPECT_EQ(g_tacops_ots_slot, 6);
  tacops_palette_build();
  EXPECT_EQ(g_tacops_buttons[12].enabled, 1) << "TARGET";
  g_tacops_ots_state = 2;
  g_tacops_ots_target = Vec3{2000, 3000, 0};
  const int fired = g_missiles_fired;
  tacops_button_action(13);
  EXPECT_EQ(g_missiles_fired, fired + 1);
  EXPECT_EQ(g_tacops_ots_slot, -1);
  g_player_ship->SetLauncherSlot(6, kept);

  bool sweep = false;
  for (int c = 0; c < g_class_record_count; ++c)
    sweep |= g_class_records[c].type >= 12 && g_class_records[c].type <= 15 &&
             (g_class_records[c].flags & kClassFlagRadar) != 0;
  EXPECT_TRUE(sweep) << "a class of type 12-15 with flag 0x200";
}

// An OTS launch sends a missile from the capital ship to the chosen ground point of the
// viewed surface and hands the slot to the stores' reload; the special weapon refused by its
// check launches nothing and keeps its slot.
TEST_F(TacopsPalette, OtsLaunchFiresReloadsAndResets) {
  clear_slots();
  const std::vector<int> items = selectable_items();
  ASSERT_FALSE(items.empty());
  const int item = items[0];
  g_player_ship->launcher_slots[5] = static_cast<uint16_t>(item);
  g_player_ship->item_counts[item] = 3;
  g_view_region = surface_;
  g_tacops_ots_slot = 5;
  g_tacops_ots_state = 2;
  g_tacops_ots_target = Vec3{12345, -678, 0};
  const int fired = g_missiles_fired;
  tacops_button_action(13);
  EXPECT_EQ(g_tacops_ots_state, 0);
  EXPECT_EQ(g_tacops_ots_slot, -1);
  EXPECT_EQ(g_missiles_fired, fired + 1);
  const DynamicObject* missile = nullptr;
  for (const DynamicObject* o = earth_->objects; o; o = static_cast<const DynamicObject*>(o->next))
    if (o->order == kOrderEnterAtmosphere && o->nav_region == surface_) missile = o;
  ASSERT_NE(missile, nullptr) << "a missile on its way down";
  EXPECT_EQ(missile->ai_target_point.x, 12345);
  EXPECT_EQ(missile->ai_target_point.y, -678);
  // The slot is handed to the stores' reload: it takes one from the stores, or empties the
  // slot when no combat officer stands by to load it.
  const bool reloaded = g_player_ship->launcher_slots[5] == item && g_player_ship->item_counts[item] == 2;
  EXPECT_TRUE(reloaded || g_player_ship->launcher_slots[5] == kNoItem)
      << g_player_ship->launcher_slots[5] << " " << g_player_ship->item_counts[item];
  ASSERT_FALSE(said().empty());
  EXPECT_EQ(said().back().voice, "DHV86WTO.WAV");

  g_player_ship->item_counts[334] = 1;
  g_tacops_ots_slot = 20;
  g_tacops_ots_state = 2;
  tacops_button_action(13);
  EXPECT_EQ(g_tacops_ots_state, 0);
  EXPECT_EQ(g_tacops_ots_slot, 20) << "refused: the slot stays chosen";
  EXPECT_EQ(g_player_ship->item_counts[334], 1);
  EXPECT_EQ(g_missiles_fired, fired + 1);
  clear_slots();
}

// EVAC is offered by the first person marked for beam-up on the viewed surface.
TEST_F(TacopsPalette, EvacNeedsAMarkedPersonBelow) {
  g_view_region = surface_;
  DynamicObject* saved = surface_->objects;
  DynamicObject rock, person;
  rock.flags = kObjectFlagGoalDropped;  // marked, but nobody
  ASSERT_LT(rock.roster_slot, 0);
  rock.next = &person;
  surface_->objects = &rock;
  for (int16_t slot : {0, 30}) {  // slot 0, the commander, is a person too
    person.roster_slot = slot;
    person.flags = 0;
    tacops_palette_build();
    EXPECT_EQ(g_tacops_buttons[18].enabled, 0) << "slot " << slot << ", not marked";
    person.flags = kObjectFlagGoalDropped;
    tacops_palette_build();
    EXPECT_EQ(g_tacops_buttons[18].enabled, 1) << "slot " << slot;
  }
  ship_craft_->cloak_level = 127;
  tacops_palette_build();
  EXPECT_EQ(g_tacops_buttons[18].enabled, 0) << "the transporter is not ready while cloaked";
  ship_craft_->cloak_level = 0;
  surface_->objects = saved;
}

}  // namespace
