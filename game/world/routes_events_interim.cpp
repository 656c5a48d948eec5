// Interim save-game sections of the route cache and the timed events until both are in: the
// cache and the queue are always empty, so each is written as a count of 0, and a saved count
// other than 0 cannot be taken (a format error).
#include "world/routes.h"
#include "world/savegame.h"

Route* g_routes = nullptr;

void route_cache_free() {}

void route_cache_save(SaveWriter& out) {
  int16_t count = 0;
  for (const Route* r = g_routes; r; r = r->next) ++count;
  out.i16(count);
  for (const Route* r = g_routes; r; r = r->next) write_route_block(out, *r);
}

void route_cache_load(SaveReader& in) {
  route_cache_free();
  if (in.i16() != 0) in.fail("routes are not kept yet");
}

void event_queue_save(SaveWriter& out) { out.u32(0); }

void event_queue_load(SaveReader& in) {
  if (in.u32() != 0) in.fail("timed events are not kept yet");
}
