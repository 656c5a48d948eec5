// The sound samples: data/sounds/*.txt become WAV records of library 5, where the game
// looks for its effects, engine loops and voices. Voices speak the English texts of their
// tokens, so the English tables are read here too; the message table's voices speak its rows.
#include "build_steps.h"
#include "lng_writer.h"
#include "sound_data.h"

bool step_sounds(BuildContext& ctx) {
  SoundBuildInputs inputs;
  std::vector<LanguageText> english;
  std::string error;
  if (!lng_read_folder(ctx.source / "lang" / "english", &english, &error)) {
    ctx.fail("sounds: the English texts: " + error);
    return false;
  }
  for (auto& [token, text] : english) inputs.english[token] = text;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> records;
  if (!sound_data_build(ctx.source / "sounds", inputs, records, &error)) {
    ctx.fail("sounds: " + error);
    return false;
  }
  std::string pilots;
  if (!ctx.read_source("sounds/pilots.tsv", pilots)) return false;
  if (!pilot_voices_build(pilots, inputs, records, &error)) {
    ctx.fail("sounds/pilots.tsv: " + error);
    return false;
  }
  std::string messages;
  if (!ctx.read_source("idx/message.tsv", messages)) return false;
  if (!message_voices_build(messages, inputs, records, &error)) {
    ctx.fail("idx/message.tsv: " + error);
    return false;
  }
  bool ok = true;
  for (auto& [name, data] : records) ok = ctx.add_record("DH3LIB5A.RES", name, std::move(data)) && ok;
  return ok;
}
