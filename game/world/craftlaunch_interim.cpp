// Interim launch and recovery until they are in: no craft lands, launches or returns by
// itself, and the answer to the recovery question takes nothing aboard. A craft that docks
// with its carrier is aboard at once (out of its region, the player moved to the carrier with
// it), without the records of the carried craft, the messages and the stolen craft's loss;
// one already aboard is refused.
#include "world/craftlaunch.h"

#include "cockpit/cockpit.h"
#include "world/craft.h"
#include "world/regions.h"

void interceptor_return_timers() {}
void interceptor_command(int) {}
void shuttle_command(int) {}
void recover_towed_craft() {}

int craft_recover(CraftRecord* craft, DynamicObject* carrier) {
  if (craft->status == kCraftStatusAboard) return 0;
  craft->status = kCraftStatusAboard;
  if (craft->region) region_remove_object(craft->region, craft, 1);
  g_radar_count = -1;
  if (g_current_craft == craft) {
    const int carrier_slot = craft_index_of(carrier);
    if (carrier_slot >= 0) g_current_craft = &g_craft[carrier_slot];
  }
  return 1;
}
