// Mission visitors: per type (guests, prisoners, intruders) the script id each visitor was
// brought aboard with and the roster slot it was given, newest first, so that a script can
// take a visitor off again by id and the pairing travels in the save game.
#include "visitors.h"

#include <strings.h>

#include <vector>

#include "crew.h"
#include "i32/bytes.h"
#include "playership.h"

namespace {

struct Visitor {
  int16_t id;
  int16_t slot;
};

// Index 0 is the head of a list.
std::vector<Visitor> g_visitors[kVisitorTypes];

constexpr int kFirstSlotOf[kVisitorTypes] = {kFirstGuest, kFirstPrisoner, kFirstIntruder};

bool type_ok(int type) { return type >= 0 && type < kVisitorTypes; }

bool slot_of_type(int type, int slot) {
  return slot >= kFirstSlotOf[type] && slot < kFirstSlotOf[type] + kVisitorGroupSize;
}

bool guest_name_aboard(const PlayerShip& ship, const char* name) {
  for (int slot = kFirstGuest; slot < kFirstGuest + kVisitorGroupSize; ++slot) {
    const auto* guest = dynamic_cast<const Guest*>(ship.Person(static_cast<int16_t>(slot)));
    if (guest && !guest->IsVacant() && strcasecmp(guest->Name(), name) == 0) return true;
  }
  return false;
}

void release(int type, int16_t slot) {
  PlayerShip* ship = g_player_ship;
  if (!ship) return;
  switch (type) {
    case kGuestVisitors: ship->ReleaseGuest(slot); break;
    case kPrisonerVisitors: ship->ReleasePrisoner(slot); break;
    default: ship->ReleaseIntruder(slot); break;
  }
}

}  // namespace

int visitor_add(int type, int id, int location, const char* name) {
  PlayerShip* ship = g_player_ship;
  if (!type_ok(type) || !ship) return 0;
  if (type == kGuestVisitors && name && *name && guest_name_aboard(*ship, name)) return 0;
  visitor_remove(type, id, -1);
  const auto where = static_cast<int16_t>(location);
  int16_t slot;
  switch (type) {
    case kGuestVisitors: slot = ship->AddGuest(name, where); break;
    case kPrisonerVisitors: slot = ship->AddPrisoner(where); break;
    default: slot = ship->AddIntruder(where); break;
  }
  if (slot == kNoPerson) return 0;
  // A place reused (a dead visitor's) no longer belongs to the visitor who had it.
  std::vector<Visitor>& list = g_visitors[type];
  std::erase_if(list, [slot](const Visitor& v) { return v.slot == slot; });
  list.insert(list.begin(), Visitor{static_cast<int16_t>(id), slot});
  return 1;
}

int visitor_remove(int type, int id, int slot) {
  if (!type_ok(type)) return 0;
  std::vector<Visitor>& list = g_visitors[type];
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->id != id && it->slot != slot) continue;
    const int16_t place = it->slot;
    list.erase(it);
    release(type, place);
    return 1;
  }
  return 0;
}

void visitor_free_all() {
  for (std::vector<Visitor>& list : g_visitors) list.clear();
}

void visitor_save(ByteWriter& out) {
  for (const std::vector<Visitor>& list : g_visitors) {
    out.i16(static_cast<int16_t>(list.size()));
    for (const Visitor& v : list) {
      out.i16(v.id);
      out.i16(v.slot);
    }
  }
}

bool visitor_load(ByteReader& in) {
  std::vector<Visitor> read[kVisitorTypes];
  for (int type = 0; type < kVisitorTypes; ++type) {
    const int16_t count = in.i16();
    if (!in.ok() || count < 0 || count > kVisitorGroupSize) return false;
    for (int k = 0; k < count; ++k) {
      const int16_t id = in.i16();
      const int16_t slot = in.i16();
      if (!in.ok() || !slot_of_type(type, slot)) return false;
      read[type].push_back(Visitor{id, slot});
    }
  }
  // A list saved empty is left as it is (empty after the flush before a load).
  for (int type = 0; type < kVisitorTypes; ++type)
    if (!read[type].empty()) g_visitors[type] = std::move(read[type]);
  return true;
}
