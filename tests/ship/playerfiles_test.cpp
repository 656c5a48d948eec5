// The commander's record files: a saved career comes back whole, a damaged file is refused
// without touching the record or the files, and a failed save keeps the old pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engineering_fixture.h"
#include "ship/inifile.h"
#include "ship/reports.h"
#include "ship/saveset.h"
#include "ship/scrambler.h"
#include "ship/screennumbers.h"
#include "ship/setupcfg.h"
#include "tests/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                 static_cast<std::streamsize>(bytes.size()));
}

Bytes plain_image(const PlayerShip& p) {
  ByteWriter w;
  write_player_ship(w, p);
  return w.data();
}

Bytes person_bytes(const CrewMember& c) {
  ByteWriter w;
  c.Save(w);
  return w.data();
}

// Each compartment's id, name, neighbour ids, system ids and occupant slots.
std::vector<std::vector<int>> graph_of(PlayerShip& p) {
  std::vector<std::vector<int>> g;
  for (int id = 0; id < kCompartments; ++id) {
    ShipNode* n = p.Compartment(static_cast<int16_t>(id));
    std::vector<int> row = {n->Id(), n->Capacity(), n->StaticFlags(), n->KeySystemId(), -1};
    for (const char* c = n->Name(); c && *c; ++c) row.push_back(*c);
    row.push_back(-2);
    for (ShipNode* k : n->Neighbours()) row.push_back(k->Id());
    // The crew file places systems in id order and people in roster order, so only what is
    // where counts.
    auto sorted = [&row](std::vector<int> v) {
      std::sort(v.begin(), v.end());
      row.insert(row.end(), v.begin(), v.end());
    };
    row.push_back(-3);
    std::vector<int> systems, people;
    for (ShipSystem* s : n->Systems()) systems.push_back(s->id);
    sorted(systems);
    row.push_back(-4);
    for (CrewMember* c : n->Occupants()) people.push_back(c->PersonId());
    sorted(people);
    g.push_back(row);
  }
  return g;
}

std::vector<int> command_ids(const PlayerShip& p) {
  std::vector<int> v;
  for (const CommandMessage* m : *p.command_list) v.push_back(m->id);
  return v;
}

std::vector<int> check_messages(const PlayerShip& p) {
  std::vector<int> v;
  for (const CheckEntry* c : *p.check_list) v.push_back(c->message);
  return v;
}

class PlayerFiles : public ShipWorld {
 protected:
  void SetUp() override {
    ShipWorld::SetUp();
    ASSERT_FALSE(work_.path().empty());
    saved_settings_.assign(g_settings, g_settings + kSettingsWords);
    saved_return_ = g_return_screen;
    saved_phase_ = g_tick_phase;
    g_tick_phase = 0;
    g_home_dir = strdup(".");
    g_settings[kSettingProfileSlot] = 0;
    g_settings[kSettingExitBits] = 0;
  }
  void TearDown() override {
    free_ini_settings();
    std::copy(saved_settings_.begin(), saved_settings_.end(), g_settings);
    g_return_screen = saved_return_;
    g_tick_phase = saved_phase_;
    ShipWorld::TearDown();
  }

  // A career that has lived a little: minutes run, reports queued and a guest aboard.
  void Live() {
    ship->RunTicks(45);
    ship->command_list->Clear();
    for (uint16_t id : {11, 22, 33}) {
      auto* m = new CommandMessage;
      m->id = id;
      m->source = 3;
      m->text = "REPORT " + std::to_string(id);
      if (id == 22) m->voice = "VOICE";
      ship->command_list->Append(m);
    }
    ship->command_list->Append(new CommandMessage);  // empty: never reaches the file
    ship->AddGuest("VISITOR", kCompartmentGalley);
    ship->AddPrisoner(kCompartmentDetentionHold);
  }

  static fs::path Cmd(int slot = 0) { return fs::path("save") / ("PLAYER" + std::to_string(slot) + ".CMD"); }
  static fs::path Cml(int slot = 0) { return fs::path("save") / ("PLAYER" + std::to_string(slot) + ".CML"); }

  // Load into a new record: the result and what the console said.
  int LoadNew(std::unique_ptr<PlayerShip>& into, int slot, std::string* said = nullptr) {
    into = std::make_unique<PlayerShip>();
    testing::internal::CaptureStderr();
    const int r = into->Load(slot);
    const std::string text = testing::internal::GetCapturedStderr();
    if (said) *said = text;
    return r;
  }

  ScratchWorkDir work_{"vork_playerfiles"};
  std::vector<int16_t> saved_settings_;
  int16_t saved_return_ = 0;
  int saved_phase_ = 0;
};

TEST_F(PlayerFiles, ASavedCareerComesBackWholeWithItsListsInOrder) {
  Live();
  g_return_screen = 14;
  ASSERT_EQ(ship->Save(0), 1);
  EXPECT_EQ(fs::file_size(Cmd()), static_cast<uintmax_t>(kPlayerImageSize));
  EXPECT_EQ(ship->saved_screen, 14);

  std::unique_ptr<PlayerShip> back;
  g_return_screen = 0;
  ASSERT_EQ(LoadNew(back, 0), 0);
  EXPECT_EQ(g_return_screen, 14);
  EXPECT_EQ(plain_image(*back), plain_image(*ship));
  EXPECT_EQ(graph_of(*back), graph_of(*ship));
  for (int slot = 0; slot < kRosterSlots; ++slot) {
    EXPECT_EQ(person_bytes(*back->roster[slot]), person_bytes(*ship->roster[slot])) << slot;
    EXPECT_EQ(back->roster[slot]->Station() != nullptr, ship->roster[slot]->Station() != nullptr) << slot;
  }
  EXPECT_EQ(command_ids(*back), (std::vector<int>{11, 22, 33}));
  EXPECT_EQ(*back->command_list->ItemAt(1)->voice, "VOICE");
  ASSERT_GT(check_messages(*ship).size(), 1u);
  EXPECT_EQ(check_messages(*back), check_messages(*ship));
  EXPECT_EQ(back->System(5)->power_level, &back->power[2]);
  EXPECT_EQ(back->System(14)->power_level, &back->power[1]);

  // Save, load, save: both files byte for byte, however often.
  const Bytes cmd = file_bytes(Cmd()), cml = file_bytes(Cml());
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(back->Save(0), 1);
    EXPECT_EQ(file_bytes(Cmd()), cmd) << round;
    EXPECT_EQ(file_bytes(Cml()), cml) << round;
    ASSERT_EQ(LoadNew(back, 0), 0);
  }
  EXPECT_FALSE(fs::exists(Cmd().string() + ".TMP"));
  EXPECT_FALSE(fs::exists(Cml().string() + ".TMP"));
}

TEST_F(PlayerFiles, ALoadReplacesTheRecordItHad) {
  ASSERT_EQ(ship->Save(0), 1);
  auto other = std::make_unique<PlayerShip>();
  crt_srand(99);
  other->NewCareer(0);
  ASSERT_NE(other->commander_id, ship->commander_id);
  ASSERT_EQ(other->Load(0), 0);
  EXPECT_EQ(plain_image(*other), plain_image(*ship));
  EXPECT_EQ(graph_of(*other), graph_of(*ship));
}

TEST_F(PlayerFiles, SavingInsideAMinuteRunsItsPhasesFirst) {
  g_tick_phase = 3;
  const int32_t clock = ship->clock;
  ASSERT_EQ(ship->SaveCurrent(), 1);
  EXPECT_EQ(g_tick_phase, 0) << "phases 3 and 4 ran";
  EXPECT_EQ(ship->clock, clock) << "and no new minute began";
  std::unique_ptr<PlayerShip> back;
  ASSERT_EQ(LoadNew(back, 0), 0);
  EXPECT_EQ(plain_image(*back), plain_image(*ship));
}

TEST_F(PlayerFiles, TheCurrentSlotComesFromTheSettings) {
  ASSERT_EQ(ship->Save(0), 1);
  g_settings[kSettingProfileSlot] = 12;
  std::unique_ptr<PlayerShip> back = std::make_unique<PlayerShip>();
  EXPECT_EQ(back->LoadCurrent(), 0);
  EXPECT_EQ(g_settings[kSettingProfileSlot], 0);
  EXPECT_EQ(back->commander_id, ship->commander_id);

  g_settings[kSettingProfileSlot] = 4;
  g_settings[kSettingExitBits] = kExitLaunchFromStation;
  testing::internal::CaptureStderr();
  EXPECT_EQ(back->LoadCurrent(), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("PLAYER4.CMD"), std::string::npos);
  EXPECT_EQ(g_settings[kSettingExitBits], kExitProfileLoadFailed);

  // Slot 99 is no profile: nothing is written.
  g_settings[kSettingProfileSlot] = 99;
  EXPECT_EQ(ship->SaveCurrent(), 1);
  EXPECT_FALSE(fs::exists(Cmd(99)));
}

TEST_F(PlayerFiles, AnEmptyHomeIsTheWorkingDirectory) {
  free_ini_settings();
  g_home_dir = strdup("");
  ASSERT_EQ(ship->Save(2), 1);
  EXPECT_TRUE(fs::exists(Cmd(2)));
  EXPECT_TRUE(fs::exists(Cml(2)));
}

// The parts of a crew file, so that a row can damage one of them.
struct CrewFile {
  Bytes lists, compartments, links, persons;
  Bytes Join() const {
    Bytes all = lists;
    for (const Bytes* b : {&compartments, &links, &persons}) all.insert(all.end(), b->begin(), b->end());
    return all;
  }
};

CrewFile crew_file_of(PlayerShip& p) {
  CrewFile f;
  ByteWriter lists, compartments, links, persons;
  for (const CommandMessage* m : *p.command_list) {
    lists.u8('~');
    m->Write(lists);
  }
  lists.u8('#');
  for (const CheckEntry* c : *p.check_list) {
    lists.u8('~');
    c->Write(lists);
  }
  lists.u8('#');
  for (const ShipNode* n : *p.node_list) {
    compartments.u16(static_cast<uint16_t>(n->Id()));
    n->Write(compartments);
  }
  for (const ShipNode* n : *p.node_list) n->WriteLinks(links);
  persons.u16(9999);
  for (const CrewMember* c : p.roster) c->Save(persons);
  return {lists.data(), compartments.data(), links.data(), persons.data()};
}

Bytes link(int a, int b) {
  ByteWriter w;
  w.u16(9998);
  w.i16(static_cast<int16_t>(a));
  w.i16(static_cast<int16_t>(b));
  return w.data();
}

void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

TEST_F(PlayerFiles, DamagedFilesAreRefusedAndChangeNothing) {
  ship->command_list->Clear();
  ASSERT_EQ(ship->Save(0), 1);
  const Bytes good_cmd = file_bytes(Cmd()), good_cml = file_bytes(Cml());
  const CrewFile parts = crew_file_of(*ship);
  ASSERT_EQ(parts.Join(), good_cml);

  // An image whose record field is set wrong, scrambled with a good checksum.
  auto image_with = [&](const std::function<void(PlayerShip&)>& damage) {
    PlayerShip copy;
    const Bytes plain = plain_image(*ship);
    ByteReader r(plain);
    read_player_ship(r, copy);
    damage(copy);
    ByteWriter w;
    copy.WriteImage(w);
    return w.data();
  };
  // The crew file's compartment records, one after another.
  auto compartment_record = [&](int id) {
    ByteWriter w;
    w.u16(static_cast<uint16_t>(id));
    ship->Compartment(static_cast<int16_t>(id))->Write(w);
    return w.data();
  };
  const Bytes record0 = compartment_record(0);

  struct Row {
    const char* what;
    std::function<void(Bytes& cmd, CrewFile& cml)> damage;
    const char* file;  // which file the message names
    const char* said;
  };
  const Row rows[] = {
      {"short image", [](Bytes& cmd, CrewFile&) { cmd.pop_back(); }, "PLAYER0.CMD", "24323 bytes, 24324 expected"},
      {"long image", [](Bytes& cmd, CrewFile&) { cmd.push_back(0); }, "PLAYER0.CMD", "24325 bytes"},
      {"checksum", [](Bytes& cmd, CrewFile&) { cmd[100] ^= 0x10; }, "PLAYER0.CMD", "checksum does not match"},
      {"last summed byte", [](Bytes& cmd, CrewFile&) { cmd[24315] ^= 1; }, "PLAYER0.CMD", "checksum"},
      {"bay number", [&](Bytes& cmd, CrewFile&) { cmd = image_with([](PlayerShip& p) { p.bay_interceptor[1] = 7; }); },
       "PLAYER0.CMD", "interceptor bay 1 holds craft 7"},
      {"carried drone", [&](Bytes& cmd, CrewFile&) { cmd = image_with([](PlayerShip& p) { p.shuttles[2].drone = 4; }); },
       "PLAYER0.CMD", "shuttle 2 carries craft 4"},
      {"interceptor number",
       [&](Bytes& cmd, CrewFile&) { cmd = image_with([](PlayerShip& p) { p.interceptors[3].index = -1; }); },
       "PLAYER0.CMD", "interceptor 3 is numbered -1"},
      {"condition", [&](Bytes& cmd, CrewFile&) { cmd = image_with([](PlayerShip& p) { p.systems[12].condition = 101; }); },
       "PLAYER0.CMD", "system 12 has condition 101"},
      {"craft system condition",
       [&](Bytes& cmd, CrewFile&) { cmd = image_with([](PlayerShip& p) { p.shuttles[1].systems[0].condition = -3; }); },
       "PLAYER0.CMD", "system 129 has condition -3"},
      {"system compartment",
       [&](Bytes& cmd, CrewFile&) { cmd = image_with([](PlayerShip& p) { p.systems[7].node_id = 60; }); },
       "PLAYER0.CMD", "system 7 is in compartment 60"},
      {"system id", [&](Bytes& cmd, CrewFile&) { cmd = image_with([](PlayerShip& p) { p.systems[7].id = 300; }); },
       "PLAYER0.CMD", "system 7 names itself 300"},
      {"alert 0", [&](Bytes& cmd, CrewFile&) { cmd = image_with([](PlayerShip& p) { p.alert_state = 0; }); },
       "PLAYER0.CMD", "the alert state is 0"},
      {"alert 5", [&](Bytes& cmd, CrewFile&) { cmd = image_with([](PlayerShip& p) { p.alert_state = 5; }); },
       "PLAYER0.CMD", "the alert state is 5"},
      {"craft state", [&](Bytes& cmd, CrewFile&) { cmd = image_with([](PlayerShip& p) { p.atvs[0].state = 17; }); },
       "PLAYER0.CMD", "carried craft 0 has state 17"},
      {"drone condition", [&](Bytes& cmd, CrewFile&) { cmd = image_with([](PlayerShip& p) { p.drones[2].condition = 200; }); },
       "PLAYER0.CMD", "drone 2 has condition 200"},
      {"flown slot", [&](Bytes& cmd, CrewFile&) { cmd = image_with([](PlayerShip& p) { p.flown_craft_slot = 13; }); },
       "PLAYER0.CMD", "the flown craft slot is 13"},
      {"command section", [](Bytes&, CrewFile& f) { f.lists[0] = 'X'; }, "PLAYER0.CML", "error loading COMLST"},
      {"check section", [](Bytes&, CrewFile& f) { f.lists[1] = '!'; }, "PLAYER0.CML", "error loading CHKLST"},
      {"text past the data",
       [](Bytes&, CrewFile& f) {
         f = CrewFile{};
         f.lists = {'~', 11, 0, 3, 40, 'A', 'B'};
       },
       "PLAYER0.CML", "runs past the data"},
      {"unknown compartment", [](Bytes&, CrewFile& f) { f.compartments[0] = 60; }, "PLAYER0.CML", "unknown compartment 60"},
      {"repeated compartment", [&](Bytes&, CrewFile& f) { append(f.compartments, record0); }, "PLAYER0.CML",
       "compartment 0 is repeated"},
      {"record of another id", [&](Bytes&, CrewFile& f) { f.compartments[record0.size() - 8] = 9; }, "PLAYER0.CML",
       "record of compartment 0"},
      {"missing compartment", [&](Bytes&, CrewFile& f) { f.compartments.erase(f.compartments.begin(), f.compartments.begin() + static_cast<long>(record0.size())); },
       "PLAYER0.CML", "compartment 0 is missing"},
      {"link to unknown", [](Bytes&, CrewFile& f) { append(f.links, link(3, 61)); }, "PLAYER0.CML",
       "unknown compartments 3 and 61"},
      {"link to itself", [](Bytes&, CrewFile& f) { append(f.links, link(3, 3)); }, "PLAYER0.CML",
       "compartment 3 is linked to itself"},
      {"repeated link", [](Bytes&, CrewFile& f) { append(f.links, Bytes(f.links.begin(), f.links.begin() + 6)); },
       "PLAYER0.CML", "is repeated"},
      {"one-way link", [](Bytes&, CrewFile& f) { f.links.erase(f.links.begin(), f.links.begin() + 6); }, "PLAYER0.CML",
       "is one-way"},
      {"a person short", [](Bytes&, CrewFile& f) { f.persons.pop_back(); }, "PLAYER0.CML", "persons end at 236 of 237"},
      {"no persons", [](Bytes&, CrewFile& f) { f.persons.resize(2); }, "PLAYER0.CML", "persons end at 0 of 237"},
      // After the end word the commander: 2 officer bytes, level, radio, location, station.
      {"person in unknown compartment", [](Bytes&, CrewFile& f) { f.persons[2 + 4] = 60; }, "PLAYER0.CML",
       "person 0 is in unknown compartment 60"},
      {"person with unknown station", [](Bytes&, CrewFile& f) { f.persons[2 + 6] = 99; }, "PLAYER0.CML",
       "person 0 has station 99"},
  };
  const Bytes before = plain_image(*ship);
  const auto graph = graph_of(*ship);
  for (const Row& row : rows) {
    Bytes cmd = good_cmd;
    CrewFile cml = parts;
    row.damage(cmd, cml);
    put_file(Cmd(), cmd);
    put_file(Cml(), cml.Join());
    testing::internal::CaptureStderr();
    EXPECT_EQ(ship->Load(0), 1) << row.what;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(row.file), std::string::npos) << row.what << ": " << said;
    EXPECT_NE(said.find(row.said), std::string::npos) << row.what << ": " << said;
    EXPECT_EQ(plain_image(*ship), before) << row.what << ": the record is unchanged";
    EXPECT_EQ(graph_of(*ship), graph) << row.what;
    EXPECT_EQ(file_bytes(Cmd()), cmd) << row.what << ": the files are untouched";
  }

  // Missing files.
  put_file(Cmd(), good_cmd);
  fs::remove(Cml());
  std::string said;
  std::unique_ptr<PlayerShip> back;
  EXPECT_EQ(LoadNew(back, 0, &said), 1);
  EXPECT_NE(said.find("PLAYER0.CML"), std::string::npos) << said;
  EXPECT_EQ(LoadNew(back, 5, &said), 1);
  EXPECT_NE(said.find("PLAYER5.CMD"), std::string::npos) << said;

  // The filler after the summed bytes is not checked.
  put_file(Cml(), good_cml);
  for (int at = 24316; at < 24320; ++at) {
    Bytes cmd = good_cmd;
    cmd[static_cast<size_t>(at)] ^= 0x01;
    put_file(Cmd(), cmd);
    EXPECT_EQ(LoadNew(back, 0, &said), 0) << at << ": " << said;
  }
}

TEST_F(PlayerFiles, AFailedSaveKeepsTheOldPairAndLeavesNoTemporary) {
  ASSERT_EQ(ship->Save(0), 1);
  const Bytes cmd = file_bytes(Cmd()), cml = file_bytes(Cml());
  ship->RunTicks(3);
  // The image's temporary cannot be made: the crew file's was written first.
  fs::create_directory(Cmd().string() + ".TMP");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ship->SaveCurrent(), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("save/PLAYER0.CMD: "), std::string::npos) << said;
  EXPECT_EQ(said.find(work_.path().string()), std::string::npos) << "the run folder's name, no absolute path";
  EXPECT_EQ(file_bytes(Cmd()), cmd);
  EXPECT_EQ(file_bytes(Cml()), cml);
  EXPECT_FALSE(fs::exists(Cmd().string() + ".TMP"));
  EXPECT_FALSE(fs::exists(Cml().string() + ".TMP"));

  // No save folder can be made.
  free_ini_settings();
  g_home_dir = strdup("HOME");
  put_file("HOME", {1});
  testing::internal::CaptureStderr();
  EXPECT_EQ(ship->SaveCurrent(), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("save"), std::string::npos);
}

// The world of a save beside the record: its bytes name the record's clock, so that a world
// and a record that do not belong together show.
Bytes world_for(const PlayerShip& p) {
  const std::string text = "WORLD AT MINUTE " + std::to_string(p.clock);
  return Bytes(text.begin(), text.end());
}

// Every file of the save folder with its bytes.
std::map<std::string, Bytes> save_folder() {
  std::map<std::string, Bytes> files;
  for (const auto& e : fs::directory_iterator("save")) files[e.path().filename().string()] = file_bytes(e.path());
  return files;
}

// A save of the world and the record as one set, killed or failed at each of its steps (writing
// the world, the crew file, the image and the log's length; syncing their folders; writing the
// list, renaming it, syncing its folder; renaming the four files; syncing their folders; removing
// the list), then the start-up's tidying and the next load: the world and the record that load
// are the old pair or the new one, never the new world with the old record, and no temporary or
// list is left. Until the list is in place and on disk the old pair stays, and the career log
// the game grew in place goes back to the old pair's; from then on the new one, with its log.
TEST_F(PlayerFiles, ASaveKilledOrFailedAtAnyStepLeavesTheOldPairOrTheNewOne) {
  fs::create_directory("save");
  auto save = [&] {
    SaveSet set(0);
    set.Add(SetFile::kWorld, world_for(*ship));
    ship->StageSave(set);
    SaveFailure failure;
    return set.Commit(&failure);
  };
  ship->LogDayHeader();
  ship->LogEvent("ASTCOM HQ", "THE FIRST GAME");
  ASSERT_TRUE(save());
  const auto old_files = save_folder();
  ASSERT_EQ(old_files.size(), 5u) << "the world, the record, its crew, the log and its length";
  ship->clock += 10;  // the game went on ten minutes
  ship->LogEvent("NAVIGATION", "THE SECOND GAME");
  const Bytes grown_log = file_bytes("save/PLAYER0.LOG");
  std::vector<SaveStep> steps;
  save_step_hook([&](const SaveStep& s) {
    steps.push_back(s);
    return SaveStepAction::kGo;
  });
  ASSERT_TRUE(save());
  save_step_hook(nullptr);
  const auto new_files = save_folder();
  ASSERT_NE(new_files, old_files);
  size_t list_placed = 0;
  while (list_placed < steps.size() && steps[list_placed].kind != SaveStepKind::kPlaceList) ++list_placed;
  ASSERT_LT(list_placed + 1, steps.size());
  ASSERT_EQ(steps[list_placed + 1].kind, SaveStepKind::kSyncFolder) << "the list reaches the disk before its files";
  for (const SaveStepAction action : {SaveStepAction::kStop, SaveStepAction::kFail}) {
    for (const SaveStep& at : steps) {
      const size_t step = size_t(at.number);
      SCOPED_TRACE((action == SaveStepAction::kStop ? "killed at step " : "failed at step ") + std::to_string(step));
      fs::remove_all("save");
      fs::create_directory("save");
      auto before = old_files;
      before["PLAYER0.LOG"] = grown_log;
      for (const auto& [name, bytes] : before) put_file(fs::path("save") / name, bytes);
      save_step_hook([&](const SaveStep& s) { return size_t(s.number) == step ? action : SaveStepAction::kGo; });
      const bool saved = save();
      save_step_hook(nullptr);
      // A list that may not be on disk is taken back with its files; past that the new pair is
      // the save.
      const bool old_stays = step <= list_placed || (step == list_placed + 1 && action == SaveStepAction::kFail);
      const bool placed = step > list_placed + 1 && at.kind != SaveStepKind::kPlace;
      EXPECT_EQ(saved, action == SaveStepAction::kFail && placed) << "only a list that stays is no failure";
      if (action == SaveStepAction::kFail && old_stays) {
        EXPECT_EQ(save_folder(), before) << "a failure before the list leaves nothing";
      }
      EXPECT_TRUE(save_sets_tidy().empty());
      EXPECT_EQ(save_folder(), old_stays ? old_files : new_files);
      std::unique_ptr<PlayerShip> back;
      ASSERT_EQ(LoadNew(back, 0), 0);
      EXPECT_EQ(file_bytes("save/player0.sav"), world_for(*back)) << "the world and the record belong together";
    }
  }
}

// A set whose first rename past the list was refused is the save: a load of the commander right
// after puts it in place and takes its record, instead of refusing the slot.
TEST_F(PlayerFiles, ALoadPutsAWaitingSetInPlaceFirst) {
  fs::create_directory("save");
  ASSERT_EQ(ship->Save(0), 1);
  ship->clock += 10;
  save_step_hook([](const SaveStep& s) { return s.kind == SaveStepKind::kPlace ? SaveStepAction::kFail : SaveStepAction::kGo; });
  SaveFailure failure;
  EXPECT_EQ(ship->Save(0, &failure), 0);
  save_step_hook(nullptr);
  EXPECT_TRUE(failure.waiting) << failure.file << ": " << failure.reason;
  ASSERT_TRUE(fs::exists("save/PLAYER0.SET"));
  std::unique_ptr<PlayerShip> back;
  std::string said;
  ASSERT_EQ(LoadNew(back, 0, &said), 0) << said;
  EXPECT_EQ(back->clock, ship->clock) << "the new record";
  EXPECT_FALSE(fs::exists("save/PLAYER0.SET"));
}

// A list that cannot be completed (here a folder stands where a temporary is to be renamed to)
// stays, and the commander's load refuses the slot with a word naming the file.
TEST_F(PlayerFiles, AnUnfinishedSaveThatCannotBeCompletedIsRefusedAtTheLoad) {
  ASSERT_EQ(ship->Save(0), 1);
  // Killed with the list in place, before the renames.
  save_step_hook([](const SaveStep& s) { return s.kind == SaveStepKind::kPlace ? SaveStepAction::kStop : SaveStepAction::kGo; });
  ship->clock += 10;
  SaveFailure failure;
  EXPECT_EQ(ship->Save(0, &failure), 0);
  save_step_hook(nullptr);
  ASSERT_TRUE(fs::exists("save/PLAYER0.SET"));
  fs::remove(Cml());
  fs::create_directories(Cml() / "in the way");
  const std::vector<WaitingSet> waiting = save_sets_tidy();
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].slot, 0);
  EXPECT_EQ(waiting[0].failure.file, "save/PLAYER0.CML");
  EXPECT_TRUE(fs::exists(Cml().string() + ".TMP")) << "what the set waits for stays";
  std::unique_ptr<PlayerShip> back;
  std::string said;
  EXPECT_EQ(LoadNew(back, 0, &said), 1);
  EXPECT_NE(said.find("save/PLAYER0.CML cannot be loaded: the last save cannot be put in place"), std::string::npos)
      << said;

  // Once the way is free the next start-up completes it.
  fs::remove_all(Cml());
  EXPECT_TRUE(save_sets_tidy().empty());
  EXPECT_FALSE(fs::exists("save/PLAYER0.SET"));
  ASSERT_EQ(LoadNew(back, 0), 0);
  EXPECT_EQ(back->clock, ship->clock);
}

}  // namespace
