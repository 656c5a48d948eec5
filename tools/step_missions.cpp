// The missions: data/missions/vorkSSMM.txt becomes the mission texts file VORKSSMM.DAT of
// library 4 (every text in five languages), its mission file VORKSSMM.MIS in library 4 (the
// placed objects with their scripts, autogen records, debris fields and timed events, every
// name resolved against the world tables), and the voices its texts name are spoken into
// library 5. A scenario the mission selection lists is refused with a step that runs silent.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "build_steps.h"
#include "mission_file_writer.h"
#include "mission_script.h"
#include "sound_data.h"
#include "speech.h"

namespace {

// Whether the mission selection lists the mission's scenario: a description
// scenarios/vork<SS>00.txt (any letter case) stands beside it.
bool msn_listed(const std::filesystem::path& source, const std::string& stem) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string wanted = stem.substr(0, 6) + "00";
  for (const auto& e : fs::directory_iterator(source / "scenarios", ec)) {
    std::string name = e.path().stem().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    if (e.path().extension() == ".txt" && name == wanted) return true;
  }
  return false;
}

}  // namespace

bool step_missions(BuildContext& ctx) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(ctx.source / "missions", ec))
    if (e.path().extension() == ".txt") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  SoundBuildInputs speech;
  std::string connect, objects, classes, world_error;
  MissionWorld world;
  if (!ctx.read_source("connect.tsv", connect) || !ctx.read_source("objects.tsv", objects) ||
      !ctx.read_source("classes.tsv", classes))
    return false;
  if (!mission_world_read(connect, objects, classes, &world, &world_error)) {
    ctx.fail(world_error);
    return false;
  }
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
    if (msn_listed(ctx.source, stem)) {
      const std::vector<std::string> silent = mission_silent_steps(mission, relative.string());
      for (const std::string& why : silent) ctx.fail(why);
      if (!silent.empty()) {
        ok = false;
        continue;
      }
    }
    const std::string name = stem + ".DAT";
    ok = ctx.add_record("DH3LIB4.RES", name, mission_texts_file(mission.texts)) && ok;
    std::vector<uint8_t> mis;
    if (!mission_file_bytes(mission, world, relative.string(), &mis, &error)) {
      ctx.fail(error);
      ok = false;
      continue;
    }
    ok = ctx.add_record("DH3LIB4.RES", stem + ".MIS", std::move(mis)) && ok;
    auto said = speech_side_by_side(mission.voices.size(), [&](size_t i, std::string* why) {
      const MissionVoice& v = mission.voices[i];
      return sound_spoken_wav(v.words, v.pitch, v.speed, speech, why);
    });
    for (size_t i = 0; i < mission.voices.size(); ++i) {
      const std::string& sample = mission.voices[i].sample;
      if (said[i].wav.empty()) {
        ctx.fail(relative.string() + ": voice " + sample + ": " + said[i].error);
        ok = false;
        continue;
      }
      ok = ctx.add_record("DH3LIB5A.RES", sample + ".WAV", std::move(said[i].wav)) && ok;
    }
    std::printf("vorkdata: %s: %zu texts, %zu voices, %zu scripts, %zu autogen records, %zu encounters, %zu events\n",
                name.c_str(), mission.texts.size(), mission.voices.size(), mission.objects.size(),
                mission.autogen.size(), mission.debris.size(), mission.events.size());
  }
  return ok;
}
