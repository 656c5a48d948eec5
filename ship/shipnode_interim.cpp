// Interim compartments: links, systems, occupants, status and the tree searches.
#include "shipnode_interim.h"

#include "crew.h"
#include "shipdraw.h"
#include "shipsystem.h"

// Models one ship compartment: its links to others, the systems and people in it, and a status
// word worked out afresh at each call. Adding or removing a system or person changes both the list
// here and the other object's own record of its place. Store compartments add a stock bit to the
// status and turn events into changes of shared counters. The searches walk the links recursively,
// with one trail of entered compartments per search.
ShipNode::~ShipNode() = default;

ShipNode::ShipNode() {
  neighbours_.Init(1);
  systems_.Init(1);
  occupants_.Init(1);
}

// alert_state and life_support are kept as pointers and read at each later call, so both must
// outlive the compartment. A null name is stored as empty, and Name() gives null again.
void ShipNode::Setup(int16_t id, int16_t capacity, int16_t flags, const char* name,
                     int16_t key_system_id, uint16_t* alert_state, ShipSystem* life_support) {
  neighbours_.Init(1);
  systems_.Init(1);
  occupants_.Init(1);
  name_ = name ? name : "";
  id_ = id;
  capacity_ = capacity;
  static_flags_ = flags;
  key_system_id_ = key_system_id;
  alert_state_ = alert_state;
  life_support_ = life_support;
}

int16_t ShipNode::Status() {
  int status = static_flags_;
  if (!life_support_ || life_support_->Output() > 0) status |= kNodeOperational;
  for (int i = 0; i < occupants_.Count(); ++i) {
    const CrewMember* person = occupants_.ItemAt(i);
    const bool hostile = (person->Flags() & kCrewHostile) != 0;
    // The scan stops at the first hostile who is not detained, so people behind that one add no
    // bits. With a friend listed before such a hostile the occupied bit is set; with the hostile
    // first it is not. A detained hostile counts as an occupant but not as a casualty.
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

int16_t EquipmentNode::Status() {
  return static_cast<int16_t>(ShipNode::Status() | (stock && *stock != 0 ? kNodeEquipment : 0));
}

// Issue and take-back return the event whether or not the stock changed, so the result does not
// tell the caller if a set was moved.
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
    if (storage_space && *storage_space >= 3) {
      ++*stock;
      *storage_space = static_cast<uint16_t>(*storage_space - 2);
    }
    return event;
  }
  return ShipNode::HandleEvent(event);
}

int16_t ProvisionNode::Status() {
  return static_cast<int16_t>(ShipNode::Status() | (stock && *stock != 0 ? kNodeProvisions : 0));
}

int16_t ProvisionNode::HandleEvent(int16_t event) {
  if (event != kNodeEventIssue || !stock) return ShipNode::HandleEvent(event);
  // The last provision is never handed out.
  if (*stock > 1) {
    --*stock;
    if (storage_space) *storage_space = static_cast<uint16_t>(*storage_space + 1);
  }
  return event;
}

ShipSystem* ShipNode::InstalledSystem(int16_t system_id) const {
  for (int i = 0; i < systems_.Count(); ++i)
    if (ShipSystem* s = systems_.ItemAt(i); s->id == system_id) return s;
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

// Only a strictly higher strength wins: from an own strength of 60, neighbours of 60, 80 and 80
// give the first 80, and neighbours of 60 and 50 give null.
ShipNode* ShipNode::StrongestNeighbour() {
  ShipNode* strongest = nullptr;
  int best = Strength();
  for (int i = 0; i < neighbours_.Count(); ++i) {
    ShipNode* n = neighbours_.ItemAt(i);
    if (n->Strength() > best) {
      best = n->Strength();
      strongest = n;
    }
  }
  return strongest;
}

void ShipNode::AddSystem(ShipSystem* system) {
  systems_.Append(system);
  // SetNode copies this compartment's id along with the pointer, so Setup has to run first or the
  // system records the id -1.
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

void ShipNode::ClearFlags(int16_t bits) {
  static_flags_ = static_cast<int16_t>(static_flags_ & ~bits);
  if (bits & kNodeIrradiated)
    for (int i = 0; i < occupants_.Count(); ++i) occupants_.ItemAt(i)->ClearFlags(kCrewRadiated);
}

void ShipNode::InjureOccupants(int amount) {
  // An injury may take the person out of the list (death, or leaving); the walk goes over
  // the occupants as they were.
  std::vector<CrewMember*> here;
  for (int i = 0; i < occupants_.Count(); ++i) here.push_back(occupants_.ItemAt(i));
  for (CrewMember* person : here) {
    if (ship_draw(3) == 0) person->Injure(static_cast<uint8_t>(amount));
    // The death test follows the injury, so someone killed by this hit gets no event, while
    // survivors who were not drawn still do.
    if (!person->IsDead()) person->HandleEvent(kCrewEventCompartmentDamaged);
  }
}

// 0 also means that the system is not installed here, and an installed system with no steps left
// gives 1.
int ShipNode::RepairStepOf(int16_t system_id) {
  ShipSystem* s = InstalledSystem(system_id);
  return s ? s->RepairStep() : 0;
}

// ---- Searches ----

bool ShipNode::Trail::Enter(const ShipNode* node) {
  for (const ShipNode* n : entered_)
    if (n == node) return false;
  entered_.push_back(node);
  return true;
}

// The caller puts the start into the trail. The trail is passed by reference, so a compartment
// entered in one branch is skipped in the others.
template <class Match>
ShipNode* ShipNode::FindFirst(Match matches, int16_t from, Trail& trail) {
  if (matches(*this)) return this;
  for (int i = 0; i < neighbours_.Count(); ++i) {
    ShipNode* n = neighbours_.ItemAt(i);
    if (n->id_ == from || !trail.Enter(n)) continue;
    if (ShipNode* found = n->FindFirst(matches, id_, trail)) return found;
  }
  return nullptr;
}

ShipNode* ShipNode::FindById(int16_t id, int16_t from) {
  Trail trail(this);
  return FindFirst([id](const ShipNode& n) { return n.id_ == id; }, from, trail);
}

// Gives the first step of the way, not its end: with the links of the layout table, going from 3
// to 8 leads through 2, 4 and 7, so the answer is 2. Asking for the compartment's own id gives
// null, since the trail already holds it.
ShipNode* ShipNode::NextHop(int16_t id, int16_t from) {
  for (int i = 0; i < neighbours_.Count(); ++i)
    if (ShipNode* n = neighbours_.ItemAt(i); n->id_ == id) return n;
  Trail trail(this);
  auto has_id = [id](const ShipNode& n) { return n.id_ == id; };
  for (int i = 0; i < neighbours_.Count(); ++i) {
    ShipNode* n = neighbours_.ItemAt(i);
    if (n->id_ == from || !trail.Enter(n)) continue;
    if (n->FindFirst(has_id, id_, trail)) return n;
  }
  return nullptr;
}

ShipNode* ShipNode::FindNodeOfSystem(int16_t system_id, int16_t from) {
  Trail trail(this);
  auto holds = [system_id](const ShipNode& n) { return n.InstalledSystem(system_id) != nullptr; };
  return FindFirst(holds, from, trail);
}

ShipNode* ShipNode::FindByStatus(int16_t mask, int16_t from) {
  Trail trail(this);
  return FindByStatus(mask, from, trail);
}

// Unlike FindFirst, this does not test the compartment it is called on. The start can still be the
// answer, because a neighbour's turn tests the start when the link runs both ways.
ShipNode* ShipNode::FindByStatus(int16_t mask, int16_t from, Trail& trail) {
  for (int i = 0; i < neighbours_.Count(); ++i)
    if (ShipNode* n = neighbours_.ItemAt(i); (n->Status() & mask) == mask) return n;
  for (int i = 0; i < neighbours_.Count(); ++i) {
    ShipNode* n = neighbours_.ItemAt(i);
    if (n->id_ == from || !trail.Enter(n)) continue;
    if (ShipNode* found = n->FindByStatus(mask, id_, trail)) return found;
  }
  return nullptr;
}
