// The enabling rules of the shipboard repair orders, and the yard's repairs at a base: what
// they offer, what they take from the market and the money, and the time they hand to the
// game clock.
#include "repair_orders.h"

#include <algorithm>
#include <limits>

#include "databases.h"
#include "engineering.h"
#include "playership.h"

namespace {

// Decides which repair orders a damaged system may be given and carries out the yard's work at a
// base. Aboard, the rules compare part damage with the ship's own stores and change nothing. At a
// base, a quote is computed first from the market's stock and prices, and the repair then works
// from a fresh quote, so cost, target condition and time agree with the offer. Part 0 of a
// system's type is the whole replacement unit and parts 1 and up are its spare parts, a split on
// which the loops here depend.
constexpr uint16_t kFirstAlwaysReplaceable = 994;
constexpr uint16_t kLastAlwaysReplaceable = 998;

// The table's count is capped so that loops over it stay inside the per-system part arrays.
int repair_part_count(const SystemInfo& info) { return std::min<int>(info.PartCount(), kSystemPartsMax); }

uint16_t repair_unit_code(const SystemInfo& info) {
  return repair_part_count(info) > 0 ? info.PartItem(0) : kNoReplacementUnit;
}

int64_t market_price_of(const PlayerShip& ship, uint16_t item) {
  return item < kItemCodes ? ship.market_prices[item] : 0;
}

}  // namespace

uint16_t replacement_unit_item(const PlayerShip& ship, uint16_t code) {
  if (code >= kFirstComponentCode && code <= kLastComponentCode) {
    // Component codes run in slot order, so the third code gives slot 2, and that slot's upgrade
    // level picks the item of the model now fitted.
    const int slot = code - kFirstComponentCode;
    return component_item(slot, ship.upgrade_levels[slot]);
  }
  return code;
}

uint16_t market_stock_of(const PlayerShip& ship, uint16_t item) {
  return item < kItemCodes ? ship.market_stock[item] : 0;
}

bool base_repair_affordable(const PlayerShip& ship, int64_t cost, bool at_headquarters) {
  return at_headquarters || static_cast<int64_t>(ship.money) >= cost;
}

bool quote_base_repair(PlayerShip& ship, int16_t id, BaseRepairQuote* quote) {
  const ShipSystem* s = ship.System(id);
  const SystemInfo* info = s ? system_type_info(s->TypeIndex()) : nullptr;
  if (!info) return false;
  BaseRepairQuote q;
  q.part_count = repair_part_count(*info);
  q.unit_code = repair_unit_code(*info);
  q.unit = replacement_unit_item(ship, q.unit_code);
  q.unit_need = s->part_damage[0];
  const int64_t rt = info->RepairTime();
  const int64_t c = s->Condition();

  q.replace_minutes = rt * 30;
  // Labour plus one unit: a RepairTime of 2 gives 60 minutes, thus 60 * 500 / 30 = 1000, and the
  // unit's price is added once whatever unit_need says.
  q.replace_cost = q.replace_minutes * kLabourPer30Minutes / 30 + market_price_of(ship, q.unit);

  int64_t parts_cost = 0;
  for (int i = 1; i < q.part_count; ++i) {
    const int need = s->part_damage[i];
    if (need <= 0) continue;
    const uint16_t item = info->PartItem(i);
    const int stock = market_stock_of(ship, item);
    if (stock > 0) {
      const int use = std::min(stock, need);
      q.missing += need - use;
      q.avail += use;
      parts_cost += use * market_price_of(ship, item);
    } else {
      // A kind with no stock counts as one missing part however many are needed, so it weighs less
      // in the shares below than a kind that is partly in stock.
      q.missing += 1;
    }
  }
  if (q.avail == 0 && q.missing == 0) {
    // No spare part is damaged, so only labour is left, in proportion to the lost condition:
    // RepairTime 4 at condition 40 gives 4 * 30 * 60 / 100 = 72 minutes.
    q.repair_minutes = rt * 30 * (100 - c) / 100;
    q.target = 100;
  } else {
    const int64_t parts = q.avail + q.missing;
    // Time and gain shrink to the share of parts the market covers. With RepairTime 4, condition
    // 40, 3 parts available and 2 missing, the time is 7200 * 3 / 100 / 5 = 43 minutes and the
    // target 40 + 60 * 3 / 5 = 76. Multiplying before dividing keeps the rounding loss small.
    q.repair_minutes = rt * 30 * (100 - c) * q.avail / 100 / parts;
    q.target = q.missing == 0 ? 100 : static_cast<int>(c + (100 - c) * q.avail / parts);
  }
  q.repair_cost = parts_cost + q.repair_minutes * kLabourPer30Minutes / 30;
  *quote = q;
  return true;
}

// ---- Shipboard enabling rules ----

bool PlayerShip::CanReplaceSystem(int16_t id) {
  const ShipSystem* s = System(id);
  const SystemInfo* info = s ? system_type_info(s->TypeIndex()) : nullptr;
  if (!info) return false;
  const uint16_t code = repair_unit_code(*info);
  // Units in this code range pass without any test of damage, condition or stores.
  if (code >= kFirstAlwaysReplaceable && code <= kLastAlwaysReplaceable) return true;
  if (code == kNoReplacementUnit || s->part_damage[0] == 0 || s->Condition() == 100) return false;
  const uint16_t item = replacement_unit_item(*this, code);
  return item != kNoReplacementUnit && ItemCount(static_cast<int16_t>(item)) > 0;
}

// A system waiting for engineers (status 0) may start over with parts, but not a destroyed
// one that has a unit: that one can only be replaced.
bool PlayerShip::CanRepairWithParts(int16_t id) {
  const ShipSystem* s = System(id);
  const SystemInfo* info = s ? system_type_info(s->TypeIndex()) : nullptr;
  if (!s) return false;
  // Work already begun or suspended may be ordered again, even for a type without a table row;
  // that is why the missing row is tested only afterwards.
  if (s->Status() == kSystemUnderRepair || s->Status() == kSystemSuspended) return true;
  if (!info || s->Condition() == 100) return false;
  if (s->IsDestroyed() && repair_unit_code(*info) != kNoReplacementUnit) return false;
  if (s->Status() == kSystemNotScheduled) return true;
  // A type without spare parts is only ever replaced, as at a base.
  if (repair_part_count(*info) < 2) return false;
  bool needed = false;
  for (int i = 1; i < repair_part_count(*info); ++i) {
    if (s->part_damage[i] == 0) continue;
    needed = true;
    // One needed part in stores is enough, since a repair may cover only some of the damage.
    if (ItemCount(static_cast<int16_t>(info->PartItem(i))) > 0) return true;
  }
  // With no spare part damaged the repair takes only time, so empty stores do not forbid it.
  return !needed;
}

bool PlayerShip::CanSwapModel(int16_t id) {
  const ShipSystem* s = System(id);
  const SystemInfo* info = s ? system_type_info(s->TypeIndex()) : nullptr;
  if (!info) return false;
  const uint16_t code = repair_unit_code(*info);
  if (code < kFirstComponentCode || code > kLastComponentCode) return false;
  const int slot = code - kFirstComponentCode;
  // The fitted model is skipped, so a spare of the same model does not enable a swap.
  for (int m = 0; m < kComponentSlotTable[slot].models; ++m)
    if (m != upgrade_levels[slot] && ItemCount(static_cast<int16_t>(component_item(slot, m))) > 0) return true;
  return false;
}

// ---- Repairs at a base ----

void PlayerShip::NoteBaseRepairTime(int64_t minutes) {
  // The field is 16-bit signed: a longer stay is held at its largest value, not wrapped.
  const int64_t held = std::clamp<int64_t>(minutes, 0, std::numeric_limits<int16_t>::max());
  // Keeps the longest time noted so far, not the sum: jobs of 60 and 90 minutes leave 90 pending.
  pending_minutes = static_cast<int16_t>(std::max<int64_t>(pending_minutes, held));
}

bool PlayerShip::RepairAtBase(int16_t id, int kind, bool at_headquarters) {
  BaseRepairQuote q;
  ShipSystem* s = System(id);
  if (!s || !quote_base_repair(*this, id, &q)) return false;
  // Only what the offer shows may be carried out.
  const int64_t cost = kind == kRepairAtBaseReplace ? q.replace_cost : q.repair_cost;
  // This test comes before anything is changed, and it also keeps the unsigned money from wrapping
  // at the subtraction below.
  if (!base_repair_affordable(*this, cost, at_headquarters)) return false;
  int64_t minutes = 0;
  if (kind == kRepairAtBaseReplace) {
    if (s->Condition() == 100 || q.unit_code == kNoReplacementUnit || q.unit_need <= 0 || market_stock_of(*this, q.unit) == 0) return false;
    --market_stock[q.unit];
    s->SetCondition(100);
    s->UpdateStatus();
    // The yard has finished the job, so the engineers still posted to this system go back on
    // station.
    AssignSystemEngineers(id, 0);
    std::fill(std::begin(s->part_damage), std::end(s->part_damage), 0);
    minutes = q.replace_minutes;
  } else if (kind == kRepairAtBaseParts) {
    const bool too_damaged = s->IsDestroyed() && q.unit_code != kNoReplacementUnit;
    // The last test refuses a job for which the market has none of the needed parts; with nothing
    // needed at all, the labour-only repair goes ahead.
    if (s->Condition() == 100 || too_damaged || q.part_count < 2 || (q.avail == 0 && q.missing > 0)) return false;
    const SystemInfo* info = system_type_info(s->TypeIndex());
    s->SetCondition(q.target);
    s->UpdateStatus();
    AssignSystemEngineers(id, 0);
    for (int i = 1; i < q.part_count; ++i) {
      const uint16_t item = info->PartItem(i);
      const int stock = market_stock_of(*this, item);
      if (s->part_damage[i] == 0 || stock == 0) continue;
      const int use = std::min<int>(stock, s->part_damage[i]);
      market_stock[item] = static_cast<uint16_t>(stock - use);
      s->part_damage[i] = static_cast<uint8_t>(s->part_damage[i] - use);
    }
    // The unit's own damage is cleared only by a complete repair; after a partial one it stays,
    // and a replacement can still be offered.
    if (q.missing == 0) s->part_damage[0] = 0;
    minutes = q.repair_minutes;
  } else {
    return false;
  }
  if (!at_headquarters) money -= static_cast<uint32_t>(std::max<int64_t>(cost, 0));
  NoteBaseRepairTime(minutes);
  return true;
}
