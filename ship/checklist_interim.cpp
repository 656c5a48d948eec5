// Interim check list operations of the player record.
#include "checklist_interim.h"
#include "playership.h"

void PlayerShip::AddCheckFor(int16_t message, int16_t argument) {
  if (!check_list) return;
  check_list->Append(new CheckEntry{message, argument});
}

void PlayerShip::AddCheck(int16_t message) { AddCheckFor(message, 0); }

int PlayerShip::IsCheckedFor(int16_t message, int16_t argument) {
  if (!check_list) return 0;
  for (int i = 0; i < check_list->Count(); ++i) {
    const CheckEntry* e = check_list->ItemAt(i);
    if (e->message == message && e->argument == argument) return 1;
  }
  return 0;
}
