// The shift plans of the medics, the system engineers and the marines, run by their officers'
// duty checks once a game minute: tired people on duty are relieved by fit ones, searchers
// are sent out, and rested people come back on station.
#include "crew.h"
#include "playership.h"
#include "shiftplan.h"

namespace {

using namespace shift;

constexpr int kSearchTeam = 5;
constexpr int kFitOnDuty = 10;

constexpr int16_t kEscapedReport = 393;
constexpr int16_t kIntrudersReport = 394;
constexpr int16_t kSearchSentReport = 395;
constexpr int16_t kNoSearchersReport = 396;

bool is_on_station_post(int16_t post) { return post == kPostOnStation; }
bool is_searching(int16_t post) { return post == kPostSearching; }
bool is_engineer_work(int16_t post) {
  return (post >= 0 && post < kShipSystems) || (post >= kPostFirstDeck && post < kPostFirstDeck + kDecks);
}
bool is_marine_duty(int16_t post) {
  return post == kPostOnStation || post == kPostPreparing || post == kPostReadyToDeploy;
}

}  // namespace

void PlayerShip::RotateMedics() {
  ShiftPlan plan(*this, kFirstMedic, kTradeGroupSize, is_on_station_post, is_searching);
  plan.RelieveTiredWorkers();
  plan.MoveAll(kWorkTired, kPostOffDuty);
  plan.SendToWork(kSearchTeam, kPostSearching);
  plan.MoveAll(kOnTired, kPostOffDuty);
  plan.CallRested(kFitOnDuty, true);
}

void PlayerShip::RotateSystemEngineers() {
  ShiftPlan plan(*this, kFirstSystemEngineer, kTradeGroupSize, is_on_station_post, is_engineer_work);
  plan.RelieveTiredWorkers();  // the others keep working
  plan.MoveAll(kOnTired, kPostOffDuty);
  if (plan.Count(kOnFit) + plan.Count(kWorkFit) + plan.Count(kWorkTired) < kFitOnDuty)
    plan.CallRested(kFitOnDuty, true);
}

void PlayerShip::RotateMarines() {
  ShiftPlan plan(*this, kFirstMarine, kMarines, is_marine_duty, is_searching);
  const int escaped = CountEscapedAboard();
  const int intruders = CountIntrudersAboard();
  const int wanted = escaped + intruders > 0 ? kSearchTeam : 0;
  const bool searchers_before = plan.Count(kWorkTired) + plan.Count(kWorkFit) > 0;

  plan.RelieveTiredWorkers();
  plan.MoveAll(kWorkTired, kPostOffDuty);
  plan.SendToWork(wanted, kPostSearching);
  plan.MoveAll(kOnTired, kPostOffDuty);
  plan.CallRested(kFitOnDuty, false);  // searchers are not counted on duty

  if (escaped > 0) ReportOnce(kCombatOfficer, kEscapedReport);
  else ClearReport(kEscapedReport);
  if (intruders > 0) ReportOnce(kCombatOfficer, kIntrudersReport);
  else ClearReport(kIntrudersReport);
  const bool searching = plan.Count(kWorkFit) > 0;
  if (!searchers_before && searching) ReportOnce(kCombatOfficer, kSearchSentReport);
  if (!searching) ClearReport(kSearchSentReport);
  if (wanted > 0 && !searching) ReportOnce(kCombatOfficer, kNoSearchersReport);
  if (searching) ClearReport(kNoSearchersReport);
}
