// Compartments: links, systems, occupants, status, the store compartments' events, the
// searches over the tree, and the compartment records of the crew file.
#include "shipnode.h"

#include <vector>

#include "crew.h"
#include "shipdraw.h"
#include "shipsystem.h"

// The compartments a search or a spreading kill has entered. The links form a tree, where
// the `from` rule alone ends every walk; a crafted crew file or a craft linked to two bays
// can close a loop, and this still ends it.
class ShipNode::Trail {
 public:
  // The start counts as entered, so a loop that leads back to it is refused like any other.
  explicit Trail(const ShipNode* start) : entered_{start} {}
  // False when the compartment was entered before.
  bool Enter(const ShipNode* node) {
    for (const ShipNode* n : entered_)
      if (n == node) return false;
    entered_.push_back(node);
    return true;
  }

 private:
  std::vector<const ShipNode*> entered_;
};

ShipNode::ShipNode() { EmptyLists(); }

ShipNode::ShipNode(int16_t id, int16_t capacity, int16_t flags, const char* name,
                   int16_t key_system_id, uint16_t* alert_state, ShipSystem* life_support) {
  Setup(id, capacity, flags, name, key_system_id, alert_state, life_support);
}

ShipNode::~ShipNode() = default;

void ShipNode::EmptyLists() {
  neighbours_.Init(1);
  systems_.Init(1);
  occupants_.Init(1);
}

void ShipNode::Setup(int16_t id, int16_t capacity, int16_t flags, const char* name,
                     int16_t key_system_id, uint16_t* alert_state, ShipSystem* life_support) {
  // Only this side is emptied: systems and people listed here are not told, unlike in RemoveSystem
  // and RemovePerson, so Setup belongs before anything is attached.
  EmptyLists();
  // Kept apart from name_, which cannot tell a null name from an empty one.
  has_name_ = name != nullptr;
  name_ = name ? name : "";
  id_ = id;
  capacity_ = capacity;
  static_flags_ = flags;
  key_system_id_ = key_system_id;
  alert_state_ = alert_state;
  life_support_ = life_support;
}

// ---- Status and events ----

int16_t ShipNode::Status() {
  int status = static_flags_;
  if (!life_support_ || life_support_->Output() > 0) status |= kNodeOperational;
  // List order matters, as the scan stops at the first hostile who is not detained. A crew member
  // with life 80 ahead of such a hostile gives 0x700 (occupied, casualty, hostile); behind him,
  // only 0x100. A detained hostile counts as an occupant but never as a casualty.
  for (const CrewMember* person : occupants_) {
    const bool hostile = (person->Flags() & kCrewHostile) != 0;
    if (hostile && person->Post() != kPostDetained) {
      status |= kNodeHostilePresent;
      break;
    }
    if (!hostile && person->Life() < 90) status |= kNodeCasualty;
    status |= kNodeOccupied;
  }
  return static_cast<int16_t>(status);
}

int16_t ShipNode::HandleEvent(int16_t event) { return event; }

// The event comes back unchanged whether or not the stock moved, so a caller cannot tell from the
// result that a set was issued.
int16_t EquipmentNode::HandleEvent(int16_t event) {
  if (!stock) return ShipNode::HandleEvent(event);
  if (event == kNodeEventIssue) {
    if (*stock != 0) {
      --*stock;
      if (storage_space) *storage_space = static_cast<uint16_t>(*storage_space + 2);
    }
    return event;
  }
  if (event == kNodeEventTakeBack) {
    // Two units are needed but three are asked for, so at least one stays free: 3 becomes 1, while
    // 2 refuses the set and leaves the stock alone. Without a storage location nothing is taken
    // back, though issuing still works.
    if (storage_space && *storage_space >= 3) {
      ++*stock;
      *storage_space = static_cast<uint16_t>(*storage_space - 2);
    }
    return event;
  }
  return ShipNode::HandleEvent(event);
}

int16_t ProvisionNode::HandleEvent(int16_t event) {
  if (event != kNodeEventIssue || !stock) return ShipNode::HandleEvent(event);
  // A stock of 2 goes down to 1 and stays there, so issuing meals never clears kNodeProvisions
  // from the status.
  if (*stock > 1) {
    --*stock;
    if (storage_space) *storage_space = static_cast<uint16_t>(*storage_space + 1);
  }
  return event;
}

// ---- Queries ----

ShipSystem* ShipNode::InstalledSystem(int16_t system_id) const {
  for (ShipSystem* s : systems_)
    if (s->id == system_id) return s;
  return nullptr;
}

int ShipNode::Strength() const {
  if (key_system_id_ == -1) return 100;
  const ShipSystem* key = InstalledSystem(key_system_id_);
  return key ? key->Condition() : -1;
}

ShipNode* ShipNode::RandomNeighbour() {
  const int n = neighbours_.Count();
  return n == 0 ? nullptr : neighbours_.ItemAt(ship_draw(n));
}

ShipNode* ShipNode::StrongestNeighbour() {
  ShipNode* strongest = nullptr;
  // Starting from its own strength with a strict comparison means ties do not count: own 60
  // against neighbours of 60, 80 and 80 gives the first 80, and null if none is above 60.
  int best = Strength();
  for (ShipNode* n : neighbours_) {
    if (n->Strength() > best) {
      best = n->Strength();
      strongest = n;
    }
  }
  return strongest;
}

// ---- Changes ----

void ShipNode::AddSystem(ShipSystem* system) {
  // The list and the system's own record of its compartment change together; editing Systems()
  // directly would leave them disagreeing.
  systems_.Append(system);
  system->SetNode(this);
}

void ShipNode::RemoveSystem(ShipSystem* system) {
  systems_.Remove(system);
  system->ClearNode();
}

void ShipNode::AddPerson(CrewMember* person) {
  occupants_.Append(person);
  person->SetLocation(this);
}

void ShipNode::RemovePerson(CrewMember* person) {
  occupants_.Remove(person);
  person->ClearLocation();
}

void ShipNode::SetFlags(int16_t bits) {
  static_flags_ = static_cast<int16_t>(static_flags_ | bits);
}

// Only stored bits can be cleared for good; Status() sets a computed one again while its cause
// lasts.
void ShipNode::ClearFlags(int16_t bits) {
  static_flags_ = static_cast<int16_t>(static_flags_ & ~bits);
  if (bits & kNodeIrradiated)
    for (CrewMember* person : occupants_) person->ClearFlags(kCrewRadiated);
}

void ShipNode::SetOccupantsPost(int16_t post) {
  for (CrewMember* person : occupants_) person->SetPost(post);
}

void ShipNode::KillAll(int16_t from) {
  Trail trail(this);
  KillAll(from, trail);
}

void ShipNode::KillAll(int16_t from, Trail& trail) {
  // Each death takes the person out of the list, so the first occupant is always the next
  // one. A vacant person does not die and would stay first for ever: it is taken out.
  while (CrewMember* person = occupants_.ItemAt(0)) {
    person->Die();
    if (occupants_.ItemAt(0) == person) RemovePerson(person);
  }
  // With -1 the killing ends here, so a caller who wants it to spread to every neighbour passes
  // this compartment's own id.
  if (from == -1) return;
  for (ShipNode* n : neighbours_)
    if (n->id_ != from && trail.Enter(n)) n->KillAll(id_, trail);
}

void ShipNode::InjureOccupants(int amount) {
  // An injury may take the person out of the list (death, or leaving); the walk goes over
  // the occupants as they were.
  std::vector<CrewMember*> here;
  for (CrewMember* person : occupants_) here.push_back(person);
  for (CrewMember* person : here) {
    // Each person costs one draw whatever the outcome, which keeps the random sequence in step. A
    // draw of 0 comes from crt_rand() values up to 10922 (10922 * 3 / 32768 is 0, 10923 gives 1),
    // about one in three. The amount is cut to a byte, so 256 would injure by 0.
    if (ship_draw(3) == 0) person->Injure(static_cast<uint8_t>(amount));
    if (!person->IsDead()) person->HandleEvent(kCrewEventCompartmentDamaged);
  }
}

int ShipNode::RepairStepOf(int16_t system_id) {
  ShipSystem* s = InstalledSystem(system_id);
  // A system that is not installed here also gives 0, the same as a repair still under way.
  return s ? s->RepairStep() : 0;
}

// ---- Searches ----

template <class Match>
ShipNode* ShipNode::FindFirst(const Match& matches, int16_t from, Trail& trail) {
  // The walk goes depth first in list order, so the result is the first match met, not necessarily
  // the nearest.
  if (matches(*this)) return this;
  for (ShipNode* n : neighbours_) {
    if (n->id_ == from || !trail.Enter(n)) continue;
    if (ShipNode* found = n->FindFirst(matches, id_, trail)) return found;
  }
  return nullptr;
}

ShipNode* ShipNode::FindById(int16_t id, int16_t from) {
  Trail trail(this);
  return FindFirst([id](const ShipNode& n) { return n.id_ == id; }, from, trail);
}

ShipNode* ShipNode::NextHop(int16_t id, int16_t from) {
  for (ShipNode* n : neighbours_)
    if (n->id_ == id) return n;
  Trail trail(this);
  auto has_id = [id](const ShipNode& n) { return n.id_ == id; };
  for (ShipNode* n : neighbours_) {
    if (n->id_ == from || !trail.Enter(n)) continue;
    // The neighbour is returned, not the compartment found: in a chain A-B-C, asking A for C gives
    // B. One trail serves all branches, so none is searched twice.
    if (n->FindFirst(has_id, id_, trail)) return n;
  }
  return nullptr;
}

ShipNode* ShipNode::FindNodeOfSystem(int16_t system_id, int16_t from) {
  Trail trail(this);
  auto holds = [system_id](const ShipNode& n) { return n.InstalledSystem(system_id) != nullptr; };
  return FindFirst(holds, from, trail);
}

ShipNode* ShipNode::FindNodeOfPerson(int16_t roster_slot, int16_t from) {
  Trail trail(this);
  auto holds = [roster_slot](const ShipNode& n) {
    for (const CrewMember* person : n.occupants_)
      if (person->PersonId() == roster_slot) return true;
    return false;
  };
  return FindFirst(holds, from, trail);
}

ShipNode* ShipNode::FindByStatus(int16_t mask, int16_t from) {
  Trail trail(this);
  return FindByStatus(mask, from, trail);
}

ShipNode* ShipNode::FindByStatus(int16_t mask, int16_t from, Trail& trail) {
  // A mask of 0x14 (medical and operational) passes over a medical compartment whose life support
  // gives no output; a mask of 0 takes the first neighbour.
  for (ShipNode* n : neighbours_)
    if ((n->Status() & mask) == mask) return n;
  for (ShipNode* n : neighbours_) {
    if (n->id_ == from || !trail.Enter(n)) continue;
    if (ShipNode* found = n->FindByStatus(mask, id_, trail)) return found;
  }
  return nullptr;
}

// ---- Crew file ----

void ShipNode::Write(ByteWriter& w) const {
  // A null name is written as a lone NUL, so it reads back as an empty name, not a null one.
  w.bytes(name_.c_str(), name_.size() + 1);
  w.i16(id_);
  w.i16(capacity_);
  w.i16(static_flags_);
  w.i16(key_system_id_);
}

bool ShipNode::Read(ByteReader& r) {
  EmptyLists();
  std::string name;
  // The NUL is tested before the length, so 62 characters and their NUL pass and a 63rd character
  // is refused. Failing here leaves the old name and numbers in place with the lists already
  // empty.
  for (;;) {
    const uint8_t c = r.u8();
    if (!r.ok()) return false;
    if (c == 0) break;
    // A longer name belongs to no record this program writes.
    if (name.size() == static_cast<size_t>(kNodeNameMax)) return false;
    name.push_back(static_cast<char>(c));
  }
  name_ = name;
  has_name_ = true;
  id_ = r.i16();
  capacity_ = r.i16();
  static_flags_ = r.i16();
  key_system_id_ = r.i16();
  return r.ok();
}

void ShipNode::WriteLinks(ByteWriter& w) const {
  // A link held by both ends is recorded twice: compartments 1 and 2 give 9998, 1, 2 and 9998, 2,
  // 1.
  for (const ShipNode* n : neighbours_) {
    w.u16(kNodeLinkRecord);
    w.i16(id_);
    w.i16(n->id_);
  }
}
