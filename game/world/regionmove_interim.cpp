// Interim world services that region changes, launches and recoveries call, until their own
// areas are in. A probe slot's jump range follows its rule.
#include <iterator>

#include "world/craft.h"
#include "world/probes.h"

namespace {

// Probe items by range: long, medium and short.
constexpr int kProbeItemLong = 196;
constexpr int kProbeRanges[] = {8, 6, 4};

}  // namespace

int probe_slot_range(const ProbeSlot* slot) {
  const int k = static_cast<int>(slot->item) - kProbeItemLong;
  return k >= 0 && k < static_cast<int>(std::size(kProbeRanges)) ? kProbeRanges[k] : 0;
}
