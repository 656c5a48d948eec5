// Interim check list and command list operations of the player record.
#include "checklist_interim.h"
#include "playership.h"

void PlayerShip::AddCheckFor(int16_t message, int16_t argument) {
  if (!check_list) return;
  check_list->Append(new CheckEntry{message, argument});
}

void PlayerShip::AddCheck(int16_t message) { AddCheckFor(message, 0); }

namespace {
CheckEntry* find_check(CheckList* list, int16_t message, int16_t argument) {
  if (!list) return nullptr;
  for (int i = 0; i < list->Count(); ++i) {
    CheckEntry* e = list->ItemAt(i);
    if (e->message == message && e->argument == argument) return e;
  }
  return nullptr;
}
}  // namespace

int PlayerShip::IsCheckedFor(int16_t message, int16_t argument) {
  return find_check(check_list, message, argument) ? 1 : 0;
}

void PlayerShip::RemoveCheckFor(int16_t message, int16_t argument) {
  if (CheckEntry* e = find_check(check_list, message, argument)) check_list->Remove(e);
}

void PlayerShip::PostCommand(int16_t officer, int16_t m) {
  if (!command_list) return;
  command_list->Append(new CommandMessage{static_cast<uint16_t>(m), static_cast<uint8_t>(officer)});
}

// The entry is the system's (row m); the report row f only shapes the text.
void PlayerShip::PostCommandFormatted(int16_t officer, int16_t m, int16_t) { PostCommand(officer, m); }
