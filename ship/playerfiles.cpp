// The commander's record files: "<home>\SAVE\PLAYERn.CMD" holds the record image, scrambled
// and checksummed; "PLAYERn.CML" holds what the record points to (command and check lists,
// compartments and their links, every person). Both are untrusted when read: a load reads
// into a new record first and touches the real one only when the pair was taken whole. A
// save puts both into a save set (saveset.h), with the world when a game ends, so a failed
// or killed save never costs the last good career nor mixes it with another.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bundles.h"
#include "crew.h"
#include "host/hostfile.h"
#include "i32/console.h"
#include "inifile.h"
#include "linkedlist.h"
#include "playership.h"
#include "reports.h"
#include "saveset.h"
#include "scrambler.h"
#include "screennumbers.h"
#include "setupcfg.h"
#include "shipnode.h"

namespace {

// The crew-list file's section bytes and words.
constexpr uint8_t kEntryMark = '~';
constexpr uint8_t kSectionEnd = '#';
constexpr uint16_t kCompartmentsEnd = 9999;
constexpr int16_t kNoCompartment = -1;
constexpr uint16_t kHighestAlert = kAlertEvacuate;
constexpr int16_t kHighestCraftState = kCraftStolen;
constexpr uint16_t kHighestFlownSlot = 12;
constexpr int kFullCondition = 100;

std::string record_path(int slot, const char* extension) { return commander_file_path(slot, extension); }

std::string printed(const char* format, long a, long b = 0, long c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// ---- The image's fields that later code uses as indexes or that end the program ----

bool craft_state_ok(int16_t state) { return state >= 0 && state <= kHighestCraftState; }
bool craft_number_ok(int n) { return n >= 0 && n < kCarriedCraft; }

std::string system_fault(const ShipSystem& s, int id) {
  if (s.id != id) return printed("system %ld names itself %ld", id, s.id);
  if (s.condition < 0 || s.condition > kFullCondition)
    return printed("system %ld has condition %ld", id, s.condition);
  if (s.node_id < kNoCompartment || s.node_id >= kCompartments)
    return printed("system %ld is in compartment %ld", id, s.node_id);
  return {};
}

std::string image_fault(PlayerShip& p) {
  for (int id = 0; id < kAllSystems; ++id)
    if (std::string f = system_fault(*p.System(static_cast<int16_t>(id)), id); !f.empty()) return f;
  for (int n = 0; n < kCarriedCraft; ++n) {
    const uint8_t bay = p.bay_interceptor[n];
    if (bay != kFreeBay && !craft_number_ok(bay)) return printed("interceptor bay %ld holds craft %ld", n, bay);
    if (!craft_number_ok(p.interceptors[n].index))
      return printed("interceptor %ld is numbered %ld", n, p.interceptors[n].index);
    if (!craft_number_ok(p.shuttles[n].index))
      return printed("shuttle %ld is numbered %ld", n, p.shuttles[n].index);
    if (!craft_number_ok(p.atvs[n].index)) return printed("vehicle %ld is numbered %ld", n, p.atvs[n].index);
    for (const uint8_t carried : {p.shuttles[n].drone, p.shuttles[n].atv})
      if (carried != kNoCarriedCraft && !craft_number_ok(carried))
        return printed("shuttle %ld carries craft %ld", n, carried);
    const int16_t states[] = {p.interceptors[n].state, p.shuttles[n].state, p.atvs[n].state, p.drones[n].state};
    for (const int16_t state : states)
      if (!craft_state_ok(state)) return printed("carried craft %ld has state %ld", n, state);
    if (p.drones[n].condition > kFullCondition)
      return printed("drone %ld has condition %ld", n, p.drones[n].condition);
  }
  for (int k = 0; k < kProbeSlots; ++k)
    if (!craft_state_ok(p.probe_states[k])) return printed("probe %ld has state %ld", k, p.probe_states[k]);
  if (p.alert_state < kAlertGreen || p.alert_state > kHighestAlert)
    return printed("the alert state is %ld", p.alert_state);
  if (p.flown_craft_slot > kHighestFlownSlot) return printed("the flown craft slot is %ld", p.flown_craft_slot);
  return {};
}

// ---- Files ----

void save_failed(const SaveFailure& f) {
  i_report(f.waiting ? "The commander's files were saved but not all put in place, which the next load does: %s: %s\n"
                     : "The commander's files were not saved, the old ones are kept: %s: %s\n",
           f.file.c_str(), f.reason.c_str());
}

void load_refused(const std::string& path, const std::string& fault, LoadRefusal* refusal, int error = 0) {
  LoadRefusal said{host_run_name(path), fault, error};
  if (refusal) *refusal = said;
  else i_report(error ? "The commander's file %s cannot be read: %s\n" : "The commander's file %s cannot be loaded: %s\n",
                said.file.c_str(), said.fault.c_str());
}

// A file of the pair that is there but cannot be read is no damaged one: told by its errno. One
// larger than its kind can be is damaged.
bool pair_file_read(const std::string& path, SetFile file, std::vector<uint8_t>& bytes, LoadRefusal* refusal) {
  const FileRead read = host_read_file(path, &bytes, save_set_file_most(file));
  if (read.ok()) return true;
  load_refused(path, read.reason(), refusal, read.absent() || read.error == kHostTooLarge ? 0 : read.error);
  return false;
}

}  // namespace

// ---- The image ----

int32_t PlayerShip::ScrambleImage(uint8_t* image, int mode) {
  if (mode == 1) {
    checksum = scramble_block(image, kPlayerDataSize, 1, 0);
    ByteWriter w;
    w.i32(checksum);
    std::memcpy(image + kPlayerChecksumOffset, w.data().data(), 4);
    return checksum;
  }
  ByteReader r(image + kPlayerChecksumOffset, 4);
  return scramble_block(image, kPlayerDataSize, 0, r.i32());
}

void PlayerShip::WriteImage(ByteWriter& w) {
  ByteWriter plain;
  write_player_ship(plain, *this);
  std::vector<uint8_t> image = plain.data();
  ScrambleImage(image.data(), 1);
  w.bytes(image.data(), image.size());
}

bool PlayerShip::ReadImage(ByteReader& r, std::string* fault) {
  if (r.remaining() != static_cast<size_t>(kPlayerImageSize)) {
    *fault = printed("it has %ld bytes, %ld expected", static_cast<long>(r.remaining()), kPlayerImageSize);
    return false;
  }
  std::vector<uint8_t> image(kPlayerImageSize);
  r.bytes(image.data(), image.size());
  if (ScrambleImage(image.data(), 0) != 0) {
    *fault = "its checksum does not match";
    return false;
  }
  ByteReader fields(image);
  if (!read_player_ship(fields, *this)) {
    *fault = "its record is short";
    return false;
  }
  *fault = image_fault(*this);
  return fault->empty();
}

// ---- The crew lists ----

void PlayerShip::WriteCrewLists(ByteWriter& w) const {
  // An empty entry writes no body, so it gets no mark either.
  if (command_list)
    for (const CommandMessage* m : *command_list)
      if (!m->IsEmpty()) {
        w.u8(kEntryMark);
        m->Write(w);
      }
  w.u8(kSectionEnd);
  if (check_list)
    for (const CheckEntry* c : *check_list) {
      w.u8(kEntryMark);
      c->Write(w);
    }
  w.u8(kSectionEnd);
  if (node_list) {
    for (const ShipNode* n : *node_list) {
      w.u16(static_cast<uint16_t>(n->Id()));
      n->Write(w);
    }
    for (const ShipNode* n : *node_list) n->WriteLinks(w);
  }
  w.u16(kCompartmentsEnd);
  for (const CrewMember* person : roster)
    if (person) person->Save(w);
}

namespace {

// Reads "~"-marked entries at the tail of the list until "#" or the end of the data: the list
// comes back in the order it was written in, so a load and a save keep it.
template <class Entry>
bool read_entries(ByteReader& r, LinkedList<Entry>& list, const char* section, std::string& fault) {
  while (r.remaining() > 0) {
    const size_t at = r.pos();
    const uint8_t mark = r.u8();
    if (mark == kSectionEnd) return true;
    if (mark != kEntryMark) {
      fault = "error loading " + std::string(section) + printed(" (byte %ld at %ld)", mark, static_cast<long>(at));
      return false;
    }
    auto entry = std::make_unique<Entry>();
    if (!entry->Read(r)) {
      fault = "an entry of " + std::string(section) + printed(" at %ld runs past the data", static_cast<long>(at));
      return false;
    }
    list.Append(entry.release());
  }
  return true;
}

bool has_neighbour(ShipNode* node, const ShipNode* other) {
  for (const ShipNode* n : node->Neighbours())
    if (n == other) return true;
  return false;
}

}  // namespace

bool PlayerShip::ReadCrewLists(ByteReader& r, std::string* fault) {
  std::string& why = *fault;
  if (!command_list || !check_list || !node_list) {
    why = "the record has no lists to fill";
    return false;
  }
  if (!read_entries(r, *command_list, "COMLST", why) || !read_entries(r, *check_list, "CHKLST", why)) return false;

  std::unique_ptr<ShipNode> made[kCompartments];
  while (r.remaining() > 0) {
    const uint16_t c = r.u16();
    if (!r.ok()) {
      why = "the compartments end inside a word";
      return false;
    }
    if (c == kCompartmentsEnd) break;
    if (c == kNodeLinkRecord) {
      const int16_t a = r.i16();
      const int16_t b = r.i16();
      if (!r.ok()) {
        why = "a link runs past the data";
        return false;
      }
      auto known = [&](int16_t id) { return id >= 0 && id < kCompartments && made[id]; };
      if (!known(a) || !known(b)) {
        why = printed("a link joins unknown compartments %ld and %ld", a, b);
        return false;
      }
      if (a == b) {
        why = printed("compartment %ld is linked to itself", a);
        return false;
      }
      if (has_neighbour(made[a].get(), made[b].get())) {
        why = printed("the link from compartment %ld to %ld is repeated", a, b);
        return false;
      }
      made[a]->AddNeighbour(made[b].get());
      continue;
    }
    const int16_t id = static_cast<int16_t>(c);
    if (id < 0 || id >= kCompartments) {
      why = printed("unknown compartment %ld", c);
      return false;
    }
    if (made[id]) {
      why = printed("compartment %ld is repeated", id);
      return false;
    }
    made[id].reset(NewCompartment(id));
    if (!made[id]->Read(r) || made[id]->Id() != id) {
      why = printed("the record of compartment %ld cannot be taken", id);
      return false;
    }
  }
  for (int id = 0; id < kCompartments; ++id) {
    if (!made[id]) {
      why = printed("compartment %ld is missing", id);
      return false;
    }
    for (ShipNode* n : made[id]->Neighbours())
      if (!has_neighbour(n, made[id].get())) {
        why = printed("the link from compartment %ld to %ld is one-way", id, n->Id());
        return false;
      }
  }
  // In id order, so that item n of the list is compartment n.
  for (std::unique_ptr<ShipNode>& node : made) node_list->Append(node.release());

  // The systems' records placed them: consumers 2 and 1 power the two life supports.
  systems[5].SetPowerLevel(&power[2]);
  systems[14].SetPowerLevel(&power[1]);
  for (int id = 0; id < kAllSystems; ++id) {
    ShipSystem* s = System(static_cast<int16_t>(id));
    if (s->node_id == kNoCompartment) continue;
    ShipNode* node = Compartment(s->node_id);
    if (!node) {
      why = printed("system %ld is in compartment %ld", id, s->node_id);
      return false;
    }
    node->AddSystem(s);
  }

  for (int slot = 0; slot < kRosterSlots; ++slot) {
    CrewMember* person = roster[slot];
    if (!person || !person->Load(r)) {
      why = printed("the persons end at %ld of %ld", slot, kRosterSlots);
      return false;
    }
    const int16_t where = person->CompartmentId();
    const int16_t station = person->StationId();
    if (station < kNoCompartment || station >= kCompartments) {
      why = printed("person %ld has station %ld", slot, station);
      return false;
    }
    if (where == kNoCompartment) {
      person->ClearLocation();
      continue;
    }
    ShipNode* node = Compartment(where);
    if (!node) {
      why = printed("person %ld is in unknown compartment %ld", slot, where);
      return false;
    }
    node->AddPerson(person);
    // The station is found again from the location; without one the location is the station.
    person->SetStationNode(station != kNoCompartment ? station : where);
  }
  return true;
}

// ---- Loading and saving ----

bool PlayerShip::TakeImageAndLists(const std::vector<uint8_t>& image, ByteReader& lists, std::string* fault,
                                   bool* in_lists) {
  *in_lists = false;
  ByteReader ri(image);
  if (!ReadImage(ri, fault)) return false;
  *in_lists = true;
  // Empty lists and new persons first.
  command_list = new CommandList;
  check_list = new CheckList;
  node_list = new NodeList;
  CreateCrew();
  return ReadCrewLists(lists, fault);
}

namespace {

// Takes the image and the crew lists into the record.
bool take_record(PlayerShip& p, const std::vector<uint8_t>& image, const std::vector<uint8_t>& lists,
                 std::string& fault, bool& in_lists) {
  ByteReader rl(lists);
  return p.TakeImageAndLists(image, rl, &fault, &in_lists);
}

}  // namespace

int PlayerShip::Load(int slot, LoadRefusal* refusal) {
  if (!commander_slot_ok(slot)) return 1;
  // A set of the slot waiting to be put in place is the last save: it goes in place first. One
  // that cannot be leaves files that may not belong together.
  if (SaveFailure waiting; !save_set_complete(slot, &waiting)) {
    load_refused(waiting.file, (waiting.apart ? "" : "the last save cannot be put in place: ") + waiting.reason,
                 refusal);
    return 1;
  }
  const std::string cmd = record_path(slot, ".CMD");
  const std::string cml = record_path(slot, ".CML");
  std::vector<uint8_t> image, lists;
  if (!pair_file_read(cmd, SetFile::kRecord, image, refusal) || !pair_file_read(cml, SetFile::kCrewLists, lists, refusal))
    return 1;
  std::string fault;
  bool in_lists = false;
  {
    auto trial = std::make_unique<PlayerShip>();
    if (!take_record(*trial, image, lists, fault, in_lists)) {
      load_refused(in_lists ? cml : cmd, fault, refusal);
      return 1;
    }
  }
  // The pair was taken whole by a new record: now into this one, which lets go of its own.
  DetachCrew();
  ReleaseAll();
  take_record(*this, image, lists, fault, in_lists);
  g_return_screen = static_cast<int16_t>(saved_screen);
  return 0;
}

void PlayerShip::StageSave(SaveSet& set) {
  RunTicks(0);
  saved_screen = static_cast<uint16_t>(g_return_screen);
  StageRecord(set);
}

void PlayerShip::StageRecord(SaveSet& set) {
  ByteWriter lists;
  WriteCrewLists(lists);
  ByteWriter image;
  WriteImage(image);
  set.Add(SetFile::kCrewLists, lists.data());
  set.Add(SetFile::kRecord, image.data());
}

int PlayerShip::Save(int slot, SaveFailure* failure) {
  if (slot == kNoCommanderSlot) return 1;
  if (!commander_slot_ok(slot)) return 0;
  SaveSet set(slot);
  StageSave(set);
  SaveFailure said;
  if (set.Commit(&said)) return 1;
  if (failure) *failure = said;
  else save_failed(said);
  return 0;
}

int PlayerShip::LoadCurrent(LoadRefusal* refusal) {
  if (!commander_slot_ok(g_settings[kSettingProfileSlot])) g_settings[kSettingProfileSlot] = 0;
  const int result = Load(g_settings[kSettingProfileSlot], refusal);
  if (result != 0) g_settings[kSettingExitBits] = static_cast<int16_t>(kExitProfileLoadFailed);
  return result;
}

int PlayerShip::SaveCurrent(SaveFailure* failure) { return Save(g_settings[kSettingProfileSlot], failure); }
