// The hull condition of an object: the mean of the system integrities its class has, and the
// low-water mark that hits and repairs never raise.
#include "ai/ai.h"
#include "world/dynamic.h"
#include "world/objects.h"

void object_update_condition(DynamicObject* o) {
  const int systems = class_condition_systems(object_class_type(o));
  int sum = 0, count = 0;
  // Bits 1, 2, 4 and 8 of the class's systems name the integrities at 531, 530, 529 and 532.
  const int8_t values[4] = {o->integrity_531, o->integrity_530, o->integrity_drive, o->integrity_532};
  for (int i = 0; i < 4; ++i)
    if (systems & (1 << i)) {
      sum += values[i];
      ++count;
    }
  switch (count) {
    case 0: o->hull = 0; break;
    case 1: o->hull = static_cast<int16_t>(sum); break;
    case 2: o->hull = static_cast<int16_t>(sum >> 1); break;
    case 3: o->hull = static_cast<int16_t>(sum / 3); break;
    default: o->hull = static_cast<int16_t>(sum >> 2); break;
  }
  if (o->condition_freeze_ms == 0 && o->hull < o->lowest_condition) o->lowest_condition = o->hull;
}
