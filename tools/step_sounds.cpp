// The sound samples: data/sounds/*.txt become WAV records of library 5, where the game
// looks for its effects, engine loops and voices.
#include "build_steps.h"
#include "sound_data.h"

bool step_sounds(BuildContext& ctx) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> records;
  std::string error;
  if (!sound_data_build(ctx.source / "sounds", records, &error)) {
    ctx.fail("sounds: " + error);
    return false;
  }
  bool ok = true;
  for (auto& [name, data] : records) ok = ctx.add_record("DH3LIB5A.RES", name, std::move(data)) && ok;
  return ok;
}
