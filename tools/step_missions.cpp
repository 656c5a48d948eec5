// The missions: data/missions/vorkSSMM.txt becomes the mission texts file VORKSSMM.DAT of
// library 4 (every text in five languages), and the voices its texts name are spoken into
// library 5. Every object's script is assembled too, so that a script the game could not
// walk fails the build here.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "build_steps.h"
#include "mission_script.h"
#include "sound_data.h"

bool step_missions(BuildContext& ctx) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(ctx.source / "missions", ec))
    if (e.path().extension() == ".txt") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  SoundBuildInputs speech;
  bool ok = true;
  for (const fs::path& file : files) {
    std::string stem = file.stem().string();
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
    if (stem.size() != 8 || stem.compare(0, 4, "VORK") != 0 ||
        !std::all_of(stem.begin() + 4, stem.end(), [](unsigned char c) { return std::isdigit(c); })) {
      ctx.fail("missions/" + file.filename().string() + ": a mission is named vorkSSMM.txt");
      ok = false;
      continue;
    }
    std::string text, error;
    const fs::path relative = fs::path("missions") / file.filename();
    if (!ctx.read_source(relative, text)) {
      ok = false;
      continue;
    }
    MissionSource mission;
    if (!mission_assemble(text, relative.string(), &mission, &error)) {
      ctx.fail(error);
      ok = false;
      continue;
    }
    const std::string name = stem + ".DAT";
    ok = ctx.add_record("DH3LIB4.RES", name, mission_texts_file(mission.texts)) && ok;
    for (const MissionVoice& v : mission.voices) {
      std::vector<uint8_t> wav = sound_spoken_wav(v.words, v.pitch, v.speed, speech, &error);
      if (wav.empty()) {
        ctx.fail(relative.string() + ": voice " + v.sample + ": " + error);
        ok = false;
        continue;
      }
      ok = ctx.add_record("DH3LIB5A.RES", v.sample + ".WAV", std::move(wav)) && ok;
    }
    std::printf("vorkdata: %s: %zu texts, %zu voices, %zu scripts\n", name.c_str(), mission.texts.size(),
                mission.voices.size(), mission.objects.size());
  }
  return ok;
}
