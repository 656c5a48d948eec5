// Interim alliances until the alliance tables are in: the attacker lists as they will be,
// the castes' default aggression from the fixed table the tables start from, the player's
// caste as a restart leaves it, and hostility between objects of different races. The race
// relations are kept (a loaded game sets them) but nothing reads them yet.
#include <new>

#include "shell/out_of_memory.h"
#include "world/alliance.h"
#include "world/dynamic.h"

namespace {

const int kCasteAggression[kCastes] = {4, 1, 1, 1, 5, 3, 4, 4, 5, 1, 4, 1, 2, 1, 2, 3, 1, 1, 1, 1};

void add_attacker(DynamicObject* object, DynamicObject* attacker) {
  for (AttackerNode* n = object->attackers; n; n = n->next)
    if (n->object == attacker) return;
  auto* node = new (std::nothrow) AttackerNode{object->attackers, attacker};
  if (!node) out_of_memory("Alliance", __LINE__);
  object->attackers = node;
}

}  // namespace

uint8_t g_player_caste = 0;
uint8_t g_race_relations[kRaces][kRaces] = {};

void object_mark_hostile(DynamicObject* object, SpaceObject* other) {
  if (!other || !object_is_dynamic(other)) return;
  auto* o = static_cast<DynamicObject*>(other);
  add_attacker(o, object);
  add_attacker(object, o);
}

int caste_default_aggression(int caste) { return caste >= 0 && caste < kCastes ? kCasteAggression[caste] : 0; }

int object_is_hostile(const DynamicObject* object, const SpaceObject* other) {
  return object && other && object->race != other->race ? 1 : 0;
}
