// The crew menus over the starter world with shuttle 1 (carrying vehicle 1) on the EARTH
// surface and the player in it: the away-team list helpers, the CREW menus' lines and the
// destinations they give TRANSFER TO, the crew lists with and without ticks, the moves of
// the ticked persons, the away team set down as a named team, and the orders of the persons
// already down.
#include "menus/menu_crew.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "menus/menu_orders.h"
#include "menus/menuprocs.h"
#include "menus/menus.h"
#include "ship/crew.h"
#include "ship/shipnode.h"
#include "shell/language.h"
#include "tests/game/menus/menu_fixture.h"
#include "world/craft.h"
#include "world/names.h"
#include "world/surfaceops.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kCrewTexts[] =
    "MENU_GEN_CREW CREW\n"
    "MENU_GEN_SHUTTLE SHUTTLE\n"
    "MENU_GEN_ATV ATV\n"
    "MENU_GEN_AWAYTEAM AWAY TEAM\n"
    "MENU_GEN_DEPLOYEDTEAMS DEPLOYED TEAMS\n"
    "MENU_GEN_TRANSFERTO TRANSFER TO\n"
    "MENU_GEN_DEPLOY DEPLOY\n"
    "MENU_TEAM_DEPLOYNEW DEPLOY NEW TEAM\n"
    "MENU_GEN_ORDERS ORDERS\n"
    "MENU_GEN_RESUME_WAY RESUME WAYPOINTS\n"
    "MENU_GEN_ESCORT ESCORT\n"
    "MENU_GEN_DEFEND DEFEND\n"
    "MENU_GEN_ATTACK ATTACK\n"
    "MENU_GEN_SAD SAD\n"
    "MENU_GEN_SEAD SEAD\n"
    "MENU_GEN_PATROL PATROL\n"
    "MENU_GEN_CARGOSWEEP CARGO SWEEP\n"
    "MENU_GEN_HALT HALT\n"
    "MENU_GEN_RTB RTB\n";

// Persons of the tests: three flight engineers and a medic.
constexpr int16_t kA = kFirstFlightEngineer, kB = kFirstFlightEngineer + 1, kC = kFirstFlightEngineer + 2;
constexpr int16_t kD = kFirstMedic;

class CrewMenus : public MenuWorld {
 protected:
  void SetUp() override {
    MenuWorld::SetUp();
    language_clear();
    FILE* f = fmemopen(const_cast<char*>(kCrewTexts), sizeof kCrewTexts - 1, "rb");
    ASSERT_NE(f, nullptr);
    language_load_stream(f);
    std::fclose(f);
    menu_order_context_clear();
    clear_person_marks();
    transfer_targets = 0;
    marked_person = 0;
    plans_ = g_team_plan_map;
    surface_ = region_load(region_find("EARTHP"), 1, 1);
    // Nobody is crew of a shuttle or vehicle but whom a test puts there.
    for (int16_t slot = 0; slot < kRosterSlots; ++slot) {
      const int16_t post = record().PersonPost(slot);
      if ((post >= kPostShuttle && post < kPostShuttle + 4) || (post >= kPostAtv && post < kPostAtv + 4))
        record().SetPersonPost(slot, kPostOnStation);
    }
    for (int n = 0; n < 4; ++n) record().shuttles[n].atv = kNoCarriedCraft;
    record().shuttles[0].atv = 0;
    for (int slot = kShuttleFirst; slot <= kAtvLast; ++slot)
      for (uint8_t& e : g_craft[slot].crew_aboard) e = kNoCrew;
    sit_in(shuttle_on_surface());
  }
  void TearDown() override {
    close_all_menus();
    language_clear();
    menu_order_context_clear();
    clear_person_marks();
    g_current_craft = ship_craft_;
    g_team_plan_map = plans_;
    MenuWorld::TearDown();
  }
  PlayerShip& record() { return *g_player_ship; }
  static CraftRecord* shuttle(int n) { return &g_craft[kShuttleFirst + n]; }
  static CraftRecord* atv(int n) { return &g_craft[kAtvFirst + n]; }
  // Shuttle 1 on the surface at (5000, 0).
  CraftRecord* shuttle_on_surface() {
    if (!shuttle(0)->region) flying(surface_, "SHUTTLE1", Vec3{5000, 0, 0}, kShuttleFirst);
    return shuttle(0);
  }
  // The player takes the craft's seat, as the cockpit's click sees it.
  static void sit_in(CraftRecord* craft) {
    g_current_craft = craft;
    cmd_craft = craft;
    const int slot = craft->craft_slot;
    cmd_craft_kind = craft->kind_capital_ship ? 0 : craft->kind_shuttle ? 2 : craft->kind_atv ? 3 : 1;
    cmd_craft_index = craft->kind_shuttle ? slot - kShuttleFirst : craft->kind_atv ? slot - kAtvFirst : 0;
  }
  // The person joins the crew of shuttle n (or vehicle n) in its compartment.
  void shuttle_crew(int16_t slot, int n = 0) {
    record().SetPersonPost(slot, static_cast<int16_t>(kPostShuttle + n));
    record().PlacePerson(slot, static_cast<int16_t>(kCompartmentShuttleFirst + n));
  }
  void atv_crew(int16_t slot, int n = 0) {
    record().SetPersonPost(slot, static_cast<int16_t>(kPostAtv + n));
    record().PlacePerson(slot, static_cast<int16_t>(kCompartmentAtvFirst + n));
  }
  std::string title(int16_t slot) { return record().PersonTitle(slot); }
  // A person of the crew standing on the surface.
  DynamicObject* deployed(int16_t slot, const Vec3& at) {
    DynamicObject* o = flying(surface_, "SHUTTLE1", at);
    o->roster_slot = slot;
    return o;
  }
  // The lines of the innermost menu, the title first.
  static Lines lines() {
    PopupMenu* m = last_menu();
    return m ? texts(m) : Lines{};
  }
  static std::vector<int> boxes() {
    std::vector<int> list;
    if (PopupMenu* m = last_menu())
      for (int i = 0; i < m->count; ++i) list.push_back(m->items[static_cast<size_t>(i)].box_mark);
    return list;
  }
  static int ticked(const char* line) {
    PopupMenu* m = last_menu();
    for (int i = 0; m && i < m->count; ++i)
      if (m->items[static_cast<size_t>(i)].text == line) return m->items[static_cast<size_t>(i)].tick_mark;
    ADD_FAILURE() << "no line " << line;
    return -1;
  }
  static std::vector<int> marked() {
    std::vector<int> list;
    for (int slot = 0; slot < kRosterSlots; ++slot)
      if (person_marks[slot]) list.push_back(slot);
    return list;
  }
  // Opens a menu procedure at the top of the chain, as the cockpit's button does.
  static PopupMenu* open(MenuProc proc) {
    g_menu_x = 200, g_menu_y = 100;
    PopupMenu* m = proc(nullptr, 0);
    frame(0, 0, 0);  // the button seen released arms the pick
    return m;
  }
  static void team(CraftRecord* craft, std::initializer_list<int> slots) {
    int e = 0;
    for (int slot : slots) craft->crew_aboard[e++] = static_cast<uint8_t>(slot);
  }

  RegionRecord* surface_ = nullptr;
  std::array<uint8_t, kTeamPlanSlots> plans_{};
};

// The away-team list: a slot not on it is not removed; a slot on it twice loses its first
// entry only; a full list takes no one; 256 is never a byte of the list; a slot already there
// is not added twice.
TEST_F(CrewMenus, TheAwayTeamListHelpers) {
  CraftRecord* s = shuttle(1);
  struct Row {
    const char* what;
    int op;  // 0 remove, 1 add
    int slot;
    int result;
    std::vector<int> after;  // the first entries afterwards
  } rows[] = {
      {"remove: not there", 0, 40, 0, {37, 38, 37, 255}},
      {"remove: the first of two", 0, 37, 1, {255, 38, 37, 255}},
      {"remove: 256 is not 0", 0, 256, 0, {0, 38, 37, 255}},
      {"add: already there", 1, 38, 1, {37, 38, 37, 255}},
      {"add: the first free entry", 1, 40, 1, {37, 38, 37, 40}},
      {"add: no roster slot", 1, 256, 0, {37, 38, 37, 255}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    for (uint8_t& e : s->crew_aboard) e = kNoCrew;
    team(s, {r.slot == 256 && r.op == 0 ? 0 : 37, 38, 37});
    EXPECT_EQ(r.op ? craft_team_add(s, r.slot) : craft_crew_remove(s, r.slot), r.result);
    EXPECT_EQ(std::vector<int>(s->crew_aboard, s->crew_aboard + 4), r.after);
    EXPECT_EQ(craft_has_team(s), 1);
  }
  // A full list takes no one new; an empty one has no team.
  for (int e = 0; e < kCrewAboardSlots; ++e) s->crew_aboard[e] = static_cast<uint8_t>(e);
  EXPECT_EQ(craft_team_add(s, 100), 0);
  EXPECT_EQ(craft_person_aboard(s, 100), 0);
  EXPECT_EQ(craft_team_add(s, 63), 1);
  for (uint8_t& e : s->crew_aboard) e = kNoCrew;
  EXPECT_EQ(craft_has_team(s), 0);
  EXPECT_EQ(craft_crew_remove(nullptr, 1), 0);
  EXPECT_EQ(craft_team_add(nullptr, 1), 0);

  const struct {
    int id;
    const char* name;
  } names[] = {{12, "NO TEAM"},   {13, "SC-1 TEAM"},        {16, "SC-4 TEAM"}, {17, "ATV-1 TEAM"},
               {20, "ATV-4 TEAM"}, {21, "TRANSPORTER TEAM"}, {22, "NO TEAM"},   {-1, "NO TEAM"}};
  for (const auto& n : names) EXPECT_STREQ(team_name(n.id), n.name) << n.id;
}

// The shuttle's CREW menu offers the vehicle only when it carries one, the away team only
// when it has one, the deployed teams only when crew stands in its region; a choice sets the
// destinations TRANSFER TO offers (all but the list's own) and clears the ticks.
TEST_F(CrewMenus, TheShuttlesCrewMenuByWhatTheShuttleHas) {
  struct Row {
    const char* what;
    bool carries, has_team, crew_down;
    Lines lines;
    const char* pick;
    int targets;
  } rows[] = {
      {"bare", false, false, false, {"CREW", "", "SHUTTLE"}, "SHUTTLE", kTransferAwayTeam},
      {"with vehicle", true, false, false, {"CREW", "", "SHUTTLE", "ATV"}, "ATV",
       kTransferShuttle | kTransferAwayTeam},
      {"with team", true, true, false, {"CREW", "", "SHUTTLE", "ATV", "AWAY TEAM"}, "AWAY TEAM",
       kTransferShuttle | kTransferAtv},
      {"no vehicle, team", false, true, false, {"CREW", "", "SHUTTLE", "AWAY TEAM"}, "AWAY TEAM", kTransferShuttle},
      {"crew down", false, false, true, {"CREW", "", "SHUTTLE", "DEPLOYED TEAMS"}, "SHUTTLE", kTransferAwayTeam},
  };
  shuttle_crew(kA);
  DynamicObject* down = nullptr;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    record().shuttles[0].atv = r.carries ? 0 : kNoCarriedCraft;
    for (uint8_t& e : shuttle(0)->crew_aboard) e = kNoCrew;
    if (r.has_team) team(shuttle(0), {kB});
    if (r.crew_down) down = deployed(kD, Vec3{9000, 0, 0});
    close_all_menus();
    ASSERT_NE(open(menu_shuttle_crew), nullptr);
    EXPECT_EQ(lines(), r.lines);
    person_marks[kC] = 1;
    pick(r.pick);
    EXPECT_EQ(transfer_targets, r.targets);
    EXPECT_TRUE(marked().empty());
    ASSERT_NE(g_menu_chain, nullptr);
    EXPECT_NE(g_menu_chain->child, nullptr) << "its list opened";
    if (down) down->roster_slot = -1;
  }
  // A person of no crew (a guest past slot 116) standing there is no deployed team.
  down->roster_slot = 117;
  record().shuttles[0].atv = 0;
  close_all_menus();
  open(menu_shuttle_crew);
  EXPECT_EQ(lines(), (Lines{"CREW", "", "SHUTTLE", "ATV"}));
}

// The vehicle's CREW menu: TRANSFER TO offers the away team from the vehicle's list and the
// vehicle from its away-team list.
TEST_F(CrewMenus, TheVehiclesCrewMenu) {
  flying(surface_, "ATV", Vec3{7000, 0, 0}, kAtvFirst);
  sit_in(atv(0));
  atv_crew(kA);
  open(menu_atv_crew);
  EXPECT_EQ(lines(), (Lines{"CREW", "", "ATV"}));
  pick("ATV");
  EXPECT_EQ(transfer_targets, kTransferAwayTeam);
  EXPECT_EQ(texts(g_menu_chain->child)[0], "ATV-1 CREW");
  close_all_menus();
  team(atv(0), {kB});
  deployed(kD, Vec3{9000, 0, 0});
  open(menu_atv_crew);
  EXPECT_EQ(lines(), (Lines{"CREW", "", "ATV", "AWAY TEAM", "DEPLOYED TEAMS"}));
  pick("AWAY TEAM");
  EXPECT_EQ(transfer_targets, kTransferAtv);
  EXPECT_EQ(texts(g_menu_chain->child)[0], "AWAY TEAM");
}

// In the shuttle's own cockpit the list ticks its crew, less whoever is on the away team or
// sits elsewhere; from the bridge or the map it shows them without boxes, and a pick closes.
TEST_F(CrewMenus, TheCrewListTicksOnlyInTheCraftsOwnCockpit) {
  shuttle_crew(kA);
  shuttle_crew(kB);
  shuttle_crew(kC);
  record().PlacePerson(kC, kCompartmentShuttleFirst + 1);  // in another shuttle
  team(shuttle(0), {kB});
  struct Row {
    const char* what;
    bool bridge, map;
  } rows[] = {{"cockpit", false, false}, {"bridge", true, false}, {"map", false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    close_all_menus();
    sit_in(r.bridge ? ship_craft_ : shuttle(0));
    cmd_craft_index = 0;
    g_view_state = r.map ? kViewTacticalMap : kViewBridge;
    order_objects[0] = nullptr;
    ASSERT_NE(open(menu_shuttle_crew_list), nullptr);
    EXPECT_EQ(order_objects[0], shuttle(0));
    EXPECT_EQ(order_object_count, 1);
    const bool editable = !r.bridge && !r.map;
    if (editable) {
      EXPECT_EQ(lines(), (Lines{"SC-1 CREW", "", "TRANSFER TO", "", title(kA)}));
      EXPECT_EQ(boxes(), (std::vector<int>{0, 0, 0, 0, 1}));
    } else {
      EXPECT_EQ(lines(), (Lines{"SC-1 CREW", "", title(kA) + " "}));
      EXPECT_EQ(boxes(), (std::vector<int>{0, 0, 0}));
    }
    pick(editable ? title(kA).c_str() : (title(kA) + " ").c_str());
    EXPECT_EQ(g_menu_chain != nullptr, editable) << "a pick closes the list that cannot tick";
    EXPECT_EQ(marked(), editable ? std::vector<int>{kA} : std::vector<int>{});
    EXPECT_EQ(marked_person, editable ? kA : 0);
    marked_person = 0;
    clear_person_marks();
  }
  g_view_state = kViewBridge;
}

// Ticked crew of the shuttle move into its vehicle and nobody else does; the ticks go and the
// chain closes. Moved back from the vehicle's list, the vehicle's crew leaves the shuttle's
// away team too.
TEST_F(CrewMenus, TickedCrewMovesIntoTheVehicleAndBack) {
  shuttle_crew(kA);
  shuttle_crew(kB);
  shuttle_crew(kC);
  open(menu_shuttle_crew);
  pick("SHUTTLE");
  EXPECT_EQ(lines(), (Lines{"SC-1 CREW", "", "TRANSFER TO", "", title(kA), title(kB), title(kC)}));
  pick(title(kA).c_str());
  pick(title(kC).c_str());
  pick(title(kC).c_str());  // and unticked
  pick(title(kB).c_str());
  EXPECT_EQ(ticked(title(kA).c_str()), 1);
  EXPECT_EQ(ticked(title(kC).c_str()), 0);
  EXPECT_EQ(marked(), (std::vector<int>{kA, kB}));
  pick("TRANSFER TO");
  EXPECT_EQ(lines(), (Lines{"TRANSFER TO", "", "ATV", "AWAY TEAM"}));
  pick("ATV");
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_TRUE(marked().empty());
  const int16_t vehicle = kCompartmentAtvFirst;
  EXPECT_EQ(record().Person(kA)->CompartmentId(), vehicle);
  EXPECT_EQ(record().Person(kB)->CompartmentId(), vehicle);
  EXPECT_EQ(record().Person(kC)->CompartmentId(), kCompartmentShuttleFirst);
  EXPECT_EQ(record().FindAtvCrew(0, 0), kA);

  team(shuttle(0), {kA});
  open(menu_shuttle_crew);
  pick("ATV");
  EXPECT_EQ(lines(), (Lines{"ATV-1 CREW", "", "TRANSFER TO", "", title(kB)})) << "the away team is left out";
  pick(title(kB).c_str());
  pick("TRANSFER TO");
  EXPECT_EQ(lines(), (Lines{"TRANSFER TO", "", "SHUTTLE", "AWAY TEAM"}));
  pick("AWAY TEAM");
  EXPECT_EQ(std::vector<int>(shuttle(0)->crew_aboard, shuttle(0)->crew_aboard + 3), (std::vector<int>{kA, kB, 255}));
  open(menu_shuttle_crew);
  pick("AWAY TEAM");
  pick(title(kA).c_str());
  pick("TRANSFER TO");
  EXPECT_EQ(lines(), (Lines{"TRANSFER TO", "", "SHUTTLE", "ATV"}));
  pick("SHUTTLE");
  EXPECT_EQ(record().Person(kA)->CompartmentId(), kCompartmentShuttleFirst);
  EXPECT_EQ(craft_person_aboard(shuttle(0), kA), 0);
  EXPECT_EQ(craft_person_aboard(shuttle(0), kB), 1);
}

// From the vehicle's own away-team list, TRANSFER TO the vehicle takes the ticked persons off
// the team; they are the vehicle's crew already, and nothing else moves.
TEST_F(CrewMenus, FromTheVehiclesAwayTeamTheVehicleOnlyTakesThemOffTheTeam) {
  flying(surface_, "ATV", Vec3{7000, 0, 0}, kAtvFirst);
  sit_in(atv(0));
  atv_crew(kA);
  atv_crew(kB);
  shuttle_crew(kC);
  team(atv(0), {kA, kB});
  open(menu_atv_crew);
  pick("AWAY TEAM");
  EXPECT_EQ(lines(), (Lines{"AWAY TEAM", "", "DEPLOY", "TRANSFER TO", "", title(kA), title(kB)}));
  pick(title(kB).c_str());
  pick("TRANSFER TO");
  EXPECT_EQ(lines(), (Lines{"TRANSFER TO", "", "ATV"}));
  pick("ATV");
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_TRUE(marked().empty());
  EXPECT_EQ(std::vector<int>(atv(0)->crew_aboard, atv(0)->crew_aboard + 2), (std::vector<int>{kA, 255}));
  for (int16_t slot : {kA, kB}) EXPECT_EQ(record().Person(slot)->CompartmentId(), kCompartmentAtvFirst);
  EXPECT_EQ(record().Person(kC)->CompartmentId(), kCompartmentShuttleFirst);
  EXPECT_EQ(record().FindShuttleCrew(0, 0), kC);
}

// TRANSFER TO from any seat but a shuttle's or a vehicle's moves nobody, and still closes.
TEST_F(CrewMenus, TransferToMovesNobodyFromTheBridge) {
  shuttle_crew(kA);
  person_marks[kA] = 1;
  sit_in(ship_craft_);
  transfer_targets = kTransferAtv | kTransferAwayTeam;
  open(menu_transfer_to);
  pick("AWAY TEAM");
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_EQ(craft_has_team(shuttle(0)), 0);
  EXPECT_TRUE(marked().empty());
}

// The away-team list: DEPLOY and TRANSFER TO only with a member; entries in list order, an
// entry that is no roster slot left out; a tick marks the person of its own entry.
TEST_F(CrewMenus, TheAwayTeamListShowsItsEntriesInOrder) {
  open(menu_away_team);
  EXPECT_EQ(lines(), (Lines{"AWAY TEAM", ""}));
  close_all_menus();
  shuttle(0)->crew_aboard[5] = static_cast<uint8_t>(kB);
  shuttle(0)->crew_aboard[9] = 240;
  shuttle(0)->crew_aboard[30] = static_cast<uint8_t>(kA);
  open(menu_away_team);
  EXPECT_EQ(lines(), (Lines{"AWAY TEAM", "", "DEPLOY", "TRANSFER TO", "", title(kB), title(kA)}));
  pick(title(kA).c_str());
  EXPECT_EQ(marked(), std::vector<int>{kA});
  EXPECT_EQ(ticked(title(kA).c_str()), 1);
  EXPECT_EQ(ticked(title(kB).c_str()), 0);
  ASSERT_NE(g_menu_chain, nullptr) << "a tick keeps it open";
}

// DEPLOY NEW TEAM opens on the craft's own team; a team picked sets the whole away team down
// beside the craft under that team's plan, and the ticks go.
TEST_F(CrewMenus, TheAwayTeamDeploysAsTheTeamPicked) {
  struct Row {
    int kind, index;
    const char* current;
  } rows[] = {{2, 0, "SC-1 TEAM"}, {2, 3, "SC-4 TEAM"}, {3, 0, "ATV-1 TEAM"}, {3, 2, "ATV-3 TEAM"}};
  for (const Row& r : rows) {
    cmd_craft_kind = r.kind;
    cmd_craft_index = r.index;
    PopupMenu* m = open(menu_deploy_team);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Current()->text, r.current);
    EXPECT_EQ(texts(m), (Lines{"DEPLOY NEW TEAM", "", "SC-1 TEAM", "SC-2 TEAM", "SC-3 TEAM", "SC-4 TEAM", "ATV-1 TEAM",
                               "ATV-2 TEAM", "ATV-3 TEAM", "ATV-4 TEAM", "TRANSPORTER TEAM"}));
    close_all_menus();
  }
  sit_in(shuttle(0));
  shuttle_crew(kA);
  shuttle_crew(kB);
  team(shuttle(0), {kA, kB});
  open(menu_shuttle_crew);
  pick("AWAY TEAM");
  pick(title(kA).c_str());
  pick("DEPLOY");
  EXPECT_EQ(last_menu()->Current()->text, "SC-1 TEAM");
  pick("SC-2 TEAM");
  EXPECT_EQ(g_menu_chain, nullptr);
  EXPECT_TRUE(marked().empty());
  EXPECT_EQ(craft_has_team(shuttle(0)), 0);
  int down = 0;
  for (auto* o = surface_->objects; o; o = static_cast<DynamicObject*>(o->next)) {
    if (o->roster_slot != kA && o->roster_slot != kB) continue;
    ++down;
    EXPECT_EQ(g_team_plan_map[static_cast<size_t>(o->roster_slot)], 14);
    EXPECT_LT(std::abs(o->position.x - shuttle(0)->position.x), 5 * o->radius + 1);
  }
  EXPECT_EQ(down, 2);
}

// Deployed teams: the crew standing in the craft's region in list order, ticked by line; ORDERS
// with no tick closes, with ticks it gives the ticked persons to the orders menu.
TEST_F(CrewMenus, DeployedTeamsGiveTheTickedPersonsOrders) {
  DynamicObject* a = deployed(kA, Vec3{9000, 0, 0});
  deployed(150, Vec3{9500, 0, 0});  // a prisoner
  DynamicObject* b = deployed(kB, Vec3{10000, 0, 0});
  DynamicObject* c = deployed(kC, Vec3{11000, 0, 0});
  person_marks[kA] = 1;
  PopupMenu* m = open(menu_deployed_teams);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(marked().empty()) << "the build clears the ticks";
  auto line = [](const DynamicObject* o) { return menu_entry_text(object_name(o)) + " "; };
  EXPECT_EQ(texts(m), (Lines{"DEPLOYED TEAMS", "", "ORDERS ", "", line(a), line(b), line(c)}));
  EXPECT_EQ(m->items[2].submenu_mark, 1);
  pick("DEPLOYED TEAMS");
  EXPECT_EQ(g_menu_chain, m);
  pick("ORDERS ");
  EXPECT_EQ(g_menu_chain, nullptr) << "nobody ticked";

  m = open(menu_deployed_teams);
  // The lines of a and c, the first and third persons.
  auto press = [m](int index) {
    const MenuItem& item = m->items[static_cast<size_t>(index)];
    click((item.x0 + item.x1) / 2, (item.y0 + item.y1) / 2);
  };
  press(4);
  press(6);
  press(5);
  press(5);
  EXPECT_EQ(marked(), (std::vector<int>{0, 2}));
  pick("ORDERS ");
  EXPECT_EQ(order_object_count, 2);
  EXPECT_EQ(order_objects[0], a);
  EXPECT_EQ(order_objects[1], c);
  EXPECT_EQ(texts(last_menu())[0], "Group ORDERS");
}

// More crew down than there are marks: the list stops at one line per mark, and a tick on the
// last line marks the last mark.
TEST_F(CrewMenus, DeployedTeamsStopAtOneLinePerMark) {
  for (int n = 0; n < kRosterSlots + 3; ++n)
    deployed(static_cast<int16_t>(n % (kCrewSlotLast + 1)), Vec3{9000 + 10 * n, 0, 0});
  PopupMenu* m = open(menu_deployed_teams);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->count, 4 + kRosterSlots);
  EXPECT_EQ(menu_deployed_teams(m, 2 + kRosterSlots), m);
  EXPECT_EQ(marked(), std::vector<int>{kRosterSlots - 1});
}

// The orders of deployed persons: the choosers start in the first person's region, the others
// act on every person at once and close.
TEST_F(CrewMenus, TeamOrdersActOnEveryPerson) {
  DynamicObject* a = deployed(kA, Vec3{9000, 0, 0});
  DynamicObject* b = deployed(kB, Vec3{10000, 0, 0});
  order_objects[0] = a;
  order_object_count = 1;
  open(menu_team_orders);
  EXPECT_EQ(lines(), (Lines{menu_entry_text(object_name(a)) + " ORDERS", "", "RESUME WAYPOINTS", "GO TO", "ESCORT",
                            "DEFEND", "ATTACK", "", "SAD", "SEAD", "PATROL", "CARGO SWEEP", "", "HALT", "RTB"}));
  close_all_menus();
  struct Row {
    const char* line;
    int pending;  // 0: acts at once
    int order;
  } rows[] = {{"GO TO", kPendingFlyTo, 0},    {"ESCORT", kPendingEscort, 0}, {"DEFEND", kPendingDefend, 0},
              {"ATTACK", kPendingAttack, 0},  {"SAD", 0, kOrderSad},         {"PATROL", 0, kOrderPatrol},
              {"HALT", 0, kOrderHold}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    order_objects[0] = a;
    order_objects[1] = b;
    order_object_count = 2;
    pending_order = 0;
    order_region = nullptr;
    a->order = b->order = 0;
    open(menu_team_orders);
    pick(r.line);
    if (r.pending) {
      EXPECT_EQ(pending_order, r.pending);
      EXPECT_EQ(order_region, surface_);
      EXPECT_NE(g_menu_chain, nullptr);
    } else {
      EXPECT_EQ(g_menu_chain, nullptr);
      EXPECT_EQ(a->order, r.order);
      EXPECT_EQ(b->order, r.order);
    }
    close_all_menus();
  }
}

}  // namespace
