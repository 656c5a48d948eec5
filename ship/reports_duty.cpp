// The officers' duty checks of the game minute: each officer reports going off duty and
// coming back on station once, and an officer on station at his post reports on his area
// (the craft's commlinks, stores running low, irradiated decks, special devices aboard) and
// plans the shifts of his people.
#include "crew.h"
#include "craftrecords.h"
#include "playership.h"
#include "shipnode.h"

namespace {

struct Duty {
  int16_t officer;      // roster slot
  int16_t unavailable;  // MESSAGE row of the off-duty report
  int16_t on_station;   // MESSAGE row of the on-station report
  int16_t station;      // the compartment where the officer is on station
};

// In the order the checks run.
constexpr Duty kDuties[] = {
    {kFlightOfficer, 164, 165, kCompartmentBridge},
    {kNavigationOfficer, 183, 184, kCompartmentBridge},
    {kCommsOfficer, 209, 210, kCompartmentBridge},
    {kTacticalOfficer, 327, 328, kCompartmentBridge},
    {kCombatOfficer, 403, 404, kCompartmentOperations},
    {kMedicalOfficer, 448, 449, kCompartmentMedibay},
    {kChiefEngineer, 540, 541, kCompartmentEngineering},
    {kResearchEngineer, 575, 576, kCompartmentResearchLab},
};

constexpr int16_t kNoReport = -1;

// A store's standing reports: none left; `low_at` or fewer; fewer than `enough`.
struct Supply {
  uint16_t item;
  int16_t none, low, below;
  int low_at, enough;
};

constexpr Supply kCombatEquipment = {6, 392, 391, kNoReport, 9, 10};
constexpr Supply kMedicalSupplies[] = {
    {26, 418, 417, 416, 24, 100},  // provisions
    {25, 421, 420, 419, 2, 6},
    {38, 424, 423, 422, 2, 6},
};
constexpr Supply kEngineeringSupplies[] = {
    {71, 529, 526, 523, 24, 50},
    {67, 530, 527, 524, 24, 50},
    {58, 531, 528, 525, 24, 50},
};
// The medical officer watches the stores from this level up, and the decks above the next.
constexpr int kMedicalSupplyLevel = 24;
constexpr int kMedicalDeckLevel = 64;
constexpr int16_t kDeckIrradiatedReport = 406;  // + deck

// Special devices the research engineer reports once they are aboard (never cleared).
struct Device {
  uint16_t item;
  int16_t report;
};
constexpr Device kDevices[] = {{331, 556}, {332, 557}, {333, 558}, {334, 559}, {336, 560},
                               {337, 561}, {338, 562}, {339, 563}, {340, 564}};

// The craft's commlink systems and the comms officer's report on each craft's when it is
// destroyed while the craft is out.
constexpr int kInterceptorCommlink = 4;
constexpr int kShuttleCommlink = 2;
constexpr int kAtvCommlink = 3;
constexpr int16_t kInterceptorCommlinkReport = 197;  // + craft
constexpr int16_t kShuttleCommlinkReport = 201;
constexpr int16_t kAtvCommlinkReport = 205;

void report_supply(PlayerShip& ship, int16_t officer, const Supply& s) {
  const int n = ship.ItemCount(static_cast<int16_t>(s.item));
  if (n == 0) {
    ship.ReportOnce(officer, s.none);
    return;
  }
  ship.ClearReport(s.none);
  if (n <= s.low_at) {
    ship.ReportOnce(officer, s.low);
    return;
  }
  ship.ClearReport(s.low);
  if (s.below == kNoReport) return;
  if (n >= s.enough) ship.ClearReport(s.below);
  else ship.ReportOnce(officer, s.below);
}

void report_if(PlayerShip& ship, int16_t officer, bool condition, int16_t m) {
  if (condition) ship.ReportOnce(officer, m);
  else ship.ClearReport(m);
}

void report_commlinks(PlayerShip& ship) {
  auto down = [](int16_t state, const ShipSystem& commlink) {
    return state == kCraftDeployed && commlink.IsDestroyed();
  };
  for (int i = 0; i < kCarriedCraft; ++i) {
    const InterceptorRecord& c = ship.interceptors[i];
    report_if(ship, kCommsOfficer, down(c.state, c.systems[kInterceptorCommlink]),
              static_cast<int16_t>(kInterceptorCommlinkReport + i));
  }
  for (int i = 0; i < kCarriedCraft; ++i) {
    const ShuttleRecord& c = ship.shuttles[i];
    report_if(ship, kCommsOfficer, down(c.state, c.systems[kShuttleCommlink]),
              static_cast<int16_t>(kShuttleCommlinkReport + i));
  }
  for (int i = 0; i < kCarriedCraft; ++i) {
    const AtvRecord& c = ship.atvs[i];
    report_if(ship, kCommsOfficer, down(c.state, c.systems[kAtvCommlink]),
              static_cast<int16_t>(kAtvCommlinkReport + i));
  }
}

void hurry_marines(PlayerShip& ship) {
  for (int16_t slot = kFirstMarine; slot < kFirstMarine + kMarines; ++slot)
    if (auto* marine = dynamic_cast<Marine*>(ship.Person(slot)); marine && marine->IsPreparing())
      marine->HandleEvent(kCrewEventHurry);
}

// What each officer does before and after the on-station report.
void duty_before_report(PlayerShip& ship, int16_t officer) {
  switch (officer) {
    case kCombatOfficer:
      report_supply(ship, officer, kCombatEquipment);
      break;
    case kMedicalOfficer: {
      const int level = ship.Person(officer)->Level();
      if (level > kMedicalSupplyLevel)
        for (const Supply& s : kMedicalSupplies) report_supply(ship, officer, s);
      if (level > kMedicalDeckLevel)
        for (int deck = 0; deck < kDecks; ++deck)
          report_if(ship, officer, ship.IsDeckIrradiated(deck) != 0,
                    static_cast<int16_t>(kDeckIrradiatedReport + deck));
      break;
    }
    case kChiefEngineer:
      for (const Supply& s : kEngineeringSupplies) report_supply(ship, officer, s);
      break;
    default:
      break;
  }
}

void duty_after_report(PlayerShip& ship, int16_t officer) {
  switch (officer) {
    case kCommsOfficer:
      report_commlinks(ship);
      break;
    case kCombatOfficer:
      hurry_marines(ship);
      ship.RotateMarines();
      break;
    case kMedicalOfficer:
      ship.RotateMedics();
      break;
    case kChiefEngineer:
      ship.RotateSystemEngineers();
      ship.RotateFlightEngineers();
      break;
    case kResearchEngineer:
      for (const Device& d : kDevices)
        if (ship.ItemCount(static_cast<int16_t>(d.item)) > 0) ship.ReportOnce(officer, d.report);
      break;
    default:
      break;
  }
}

}  // namespace

void PlayerShip::OfficerDutyChecks() {
  for (const Duty& d : kDuties) {
    const CrewMember* p = Person(d.officer);
    if (!p || !p->IsActive()) continue;
    if (p->Post() == kPostOffDuty) {
      // Going off duty is reported once; once it is, the on-station report may come again.
      if (IsChecked(d.unavailable)) ClearReport(d.on_station);
      else ReportOnce(d.officer, d.unavailable);
      continue;
    }
    // Still on the way to the station, or on another post: nothing to report.
    if (p->Post() != kPostOnStation || p->CompartmentId() != d.station) continue;
    duty_before_report(*this, d.officer);
    if (!IsChecked(d.on_station)) ReportOnce(d.officer, d.on_station);
    else ClearReport(d.unavailable);
    duty_after_report(*this, d.officer);
  }
}
