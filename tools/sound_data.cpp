// Sound sample synthesis for the data set: parse a description, render it, wrap it in RIFF.
#include "sound_data.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <utility>

#include "host/sound.h"
#include "speech.h"
#include "tsv_table.h"

// Makes 8-bit mono WAV records from text by two routes: effects are mixed from tone and noise
// layers, voices are rendered by the speech synthesiser. The three build functions gather their
// jobs first, hand them to speech_side_by_side, then append the results to out in job order and
// stop at the first empty record. An empty record stands for failure, with the reason in the error
// string. Speech passes through spoken_wav, which holds it to the streaming buffer.
// message_voices_build looks at what out already holds, so it belongs after the steps whose
// samples should win.
const char* const kSpeechSamples[1] = {"BAT2"};  // the intruder alarm's call

namespace {

// Upper-case file stem: the sample's name without ".WAV".
std::string sample_name(const std::filesystem::path& p) {
  // The result is both the record's name and the key looked up in the English texts, so
  // "bat28.txt" and "BAT28.txt" both give BAT28.
  std::string name = p.stem().string();
  // std::toupper is undefined for a negative char, hence the cast to unsigned char first.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// A sample streams from one two-second buffer of 11025 one-byte frames.
constexpr size_t kSampleBytesMax = 2 * kSoundDataRate;

// Returns false in every case, so a parser can report and leave in one statement; a null error
// drops the message.
bool fail(std::string* error, int line, const std::string& what) {
  if (error) *error = "line " + std::to_string(line) + ": " + what;
  return false;
}

// Both ends are included. strtod also reads "nan" and "inf", and neither may pass as a setting.
bool in_range(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// The shapes span -1 to 1. At phase 0.25 the square gives 1, the saw -0.5 and the triangle 0.
double wave(SoundLayer::Kind kind, double phase) {  // phase in cycles, 0..1
  switch (kind) {
    case SoundLayer::kSine: return std::sin(2 * std::numbers::pi * phase);
    case SoundLayer::kSquare: return phase < 0.5 ? 1.0 : -1.0;
    case SoundLayer::kSaw: return 2 * phase - 1;
    case SoundLayer::kTriangle: return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    // Noise has no phase; sound_synthesise draws its samples from the random generator instead.
    case SoundLayer::kNoise: break;
  }
  return 0;
}

}  // namespace

// The comparison is exact, so the name must come in upper case, as sample_name gives it.
bool sound_is_voice_name(std::string_view name) {
  if (name.substr(0, 3) == "DHV") return true;
  for (const char* s : kSpeechSamples)
    if (name == s) return true;
  return false;
}

namespace {

// The statements of a description; whether an effect has all it needs is checked apart,
// since a name can make a description a voice.
bool parse_statements(std::string_view text, SoundDescription& out, std::string* error, int* lines) {
  // A description used before is reset, so that no layers or words of an earlier text remain.
  out = SoundDescription{};
  std::istringstream in{std::string(text)};
  std::string raw;
  int line = 0;
  int first_spoken = 0, first_synthesised = 0;
  while (std::getline(in, raw)) {
    ++line;
    // The comment is cut before the statement is read, so a '#' inside a say line also ends its
    // words.
    raw = raw.substr(0, raw.find('#'));
    std::istringstream words(raw);
    std::string key;
    if (!(words >> key)) continue;
    // Whatever is not one of these three keys counts as an effect statement; an unknown key is
    // refused further down.
    const bool spoken = key == "say" || key == "pitch" || key == "speed";
    (spoken ? out.spoken : out.synthesised) = true;
    // The first line of either sort is kept for the message about mixing them. Lines count from 1,
    // so 0 means none yet.
    int& first = spoken ? first_spoken : first_synthesised;
    if (!first) first = line;
    if (key == "say") {
      std::string said;
      std::getline(words, said);
      // The '\r' keeps the line end of a CRLF file out of the spoken words.
      const size_t from = said.find_first_not_of(" \t\r");
      const size_t to = said.find_last_not_of(" \t\r");
      if (from == std::string::npos) return fail(error, line, "say needs words");
      if (!out.words.empty()) return fail(error, line, "a voice says one thing");
      out.words = said.substr(from, to - from + 1);
      continue;
    }
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    std::vector<double> v;
    // The first argument of a tone is its shape, not a number.
    size_t first_number = key == "tone" ? 1 : 0;
    for (size_t i = first_number; i < args.size(); ++i) {
      char* end = nullptr;
      double d = std::strtod(args[i].c_str(), &end);
      // strtod stops at the first character it cannot use, so "0.5s" leaves end on the 's' and is
      // refused.
      if (!end || *end) return fail(error, line, "not a number: " + args[i]);
      v.push_back(d);
    }
    if (key == "pitch" || key == "speed") {
      const bool pitch = key == "pitch";
      // The range and whole-number checks come before the cast to int, so 50.5 is refused rather
      // than cut to 50.
      if (v.size() != 1 || !(pitch ? in_range(v[0], 0, 99) : in_range(v[0], 80, 450)) || v[0] != std::floor(v[0]))
        return fail(error, line, pitch ? "pitch <0..99>" : "speed <80..450 words per minute>");
      (pitch ? out.pitch : out.speed) = static_cast<int>(v[0]);
    } else if (key == "duration") {
      // The lower limit leaves 0 free to mean "not given", which effect_complete tests. The upper
      // one gives 22050 frames, exactly kSampleBytesMax.
      if (v.size() != 1 || !in_range(v[0], 0.01, 2.0)) return fail(error, line, "duration 0.01..2 s");
      out.duration = v[0];
    } else if (key == "tone") {
      SoundLayer l;
      if (args.empty()) return fail(error, line, "tone needs a shape");
      const std::string& s = args[0];
      if (s == "sine") l.kind = SoundLayer::kSine;
      else if (s == "square") l.kind = SoundLayer::kSquare;
      else if (s == "saw") l.kind = SoundLayer::kSaw;
      else if (s == "triangle") l.kind = SoundLayer::kTriangle;
      else return fail(error, line, "unknown shape " + s);
      if (v.size() != 2 && v.size() != 3) return fail(error, line, "tone <shape> <Hz> [<end Hz>] <amplitude>");
      l.start_hz = v[0];
      // "tone sine 440 880 0.5" sweeps from 440 to 880 Hz; "tone sine 440 0.5" holds 440. The
      // amplitude is the last number in both forms.
      l.end_hz = v.size() == 3 ? v[1] : v[0];
      l.amplitude = v.back();
      if (!in_range(l.start_hz, 1, 5000) || !in_range(l.end_hz, 1, 5000))
        return fail(error, line, "tone rates 1..5000 Hz");
      if (!in_range(l.amplitude, 0, 1)) return fail(error, line, "amplitude 0..1");
      // Layers add up, while a repeated duration, envelope, tremolo, gate or seed replaces the
      // earlier one.
      out.layers.push_back(l);
    } else if (key == "noise") {
      SoundLayer l;
      l.kind = SoundLayer::kNoise;
      if (v.empty() || v.size() > 2) return fail(error, line, "noise <amplitude> [<smoothing>]");
      l.amplitude = v[0];
      l.smoothing = v.size() == 2 ? v[1] : 0;
      if (!in_range(l.amplitude, 0, 1) || !in_range(l.smoothing, 0, 0.99))
        return fail(error, line, "noise amplitude 0..1, smoothing 0..0.99");
      out.layers.push_back(l);
    } else if (key == "envelope") {
      // Decay cannot be 0 here, because sound_synthesise takes a decay of 0 as no envelope.
      if (v.size() != 2 || !in_range(v[0], 0, 2) || !in_range(v[1], 0.001, 10))
        return fail(error, line, "envelope <attack 0..2 s> <decay 0.001..10 s>");
      out.attack = v[0];
      out.decay = v[1];
    } else if (key == "tremolo") {
      if (v.size() != 2 || !in_range(v[0], 0, 100) || !in_range(v[1], 0, 1))
        return fail(error, line, "tremolo <Hz 0..100> <depth 0..1>");
      out.tremolo_hz = v[0];
      out.tremolo_depth = v[1];
    } else if (key == "gate") {
      if (v.size() != 2 || !in_range(v[0], 0.1, 100) || !in_range(v[1], 0.01, 1))
        return fail(error, line, "gate <Hz 0.1..100> <duty 0.01..1>");
      out.gate_hz = v[0];
      out.gate_duty = v[1];
    } else if (key == "seed") {
      if (v.size() != 1 || !in_range(v[0], 0, 4294967295.0)) return fail(error, line, "seed <n>");
      out.seed = static_cast<uint32_t>(v[0]);
    } else {
      return fail(error, line, "unknown statement " + key);
    }
  }
  if (out.spoken && out.synthesised)
    return fail(error, std::max(first_spoken, first_synthesised),
                "a voice is spoken (say, pitch, speed) and an effect synthesised (tone, noise, ...); not both");
  *lines = line;
  return true;
}

// A missing statement has no line of its own, so the message names the last line of the text.
bool effect_complete(const SoundDescription& d, int lines, std::string* error) {
  if (d.duration == 0) return fail(error, lines, "no duration");
  if (d.layers.empty()) return fail(error, lines, "no tone or noise");
  return true;
}

}  // namespace

bool sound_description_parse(std::string_view text, SoundDescription& out, std::string* error) {
  int lines = 0;
  // The order matters: lines is set only when the statements parse, and a spoken description has
  // no need of a duration or layers.
  return parse_statements(text, out, error, &lines) && (out.spoken || effect_complete(out, lines, error));
}

std::vector<uint8_t> sound_synthesise(const SoundDescription& d) {
  // One byte per frame: 0.01 s is 110.25, rounded to 110 frames.
  const auto frames = static_cast<size_t>(std::lround(d.duration * kSoundDataRate));
  std::vector<double> mix(frames, 0.0);
  // The xorshift steps below would stay at 0 for ever from a seed of 0. The state runs on from one
  // noise layer to the next, so two noise layers differ and their order affects the result.
  uint32_t rng = d.seed ? d.seed : 1;
  for (const SoundLayer& l : d.layers) {
    double phase = 0;
    double smooth = 0;
    for (size_t i = 0; i < frames; ++i) {
      double s;
      if (l.kind == SoundLayer::kNoise) {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        // Maps the 32-bit state to the range -1 to 1.
        double white = (rng / 4294967295.0) * 2 - 1;
        // A one-pole low-pass: with smoothing 0.9 a value keeps nine tenths of the one before and
        // takes one tenth of new noise. Smoothing 0 passes the noise unchanged.
        smooth = l.smoothing * smooth + (1 - l.smoothing) * white;
        // Smoothing lowers the level; bring it back up to roughly the asked amplitude.
        s = smooth * std::sqrt((1 + l.smoothing) / (1 - l.smoothing + 1e-9));
      } else {
        // Runs from 0 at the first frame to 1 at the last, so a sweep ends on end_hz; a single
        // frame would divide by zero.
        double t = frames > 1 ? static_cast<double>(i) / (frames - 1) : 0;
        double hz = l.start_hz + (l.end_hz - l.start_hz) * t;
        s = wave(l.kind, phase);
        // The phase is accumulated frame by frame, so the wave has no jumps while the rate sweeps.
        // At 441 Hz it advances 0.04 of a cycle per frame. Dropping the whole cycles keeps it in
        // the range wave expects.
        phase += hz / kSoundDataRate;
        phase -= std::floor(phase);
      }
      mix[i] += l.amplitude * s;
    }
  }
  std::vector<uint8_t> pcm(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kSoundDataRate;
    double g = 1;
    // With attack 0.1 and decay 0.5 the gain is 0.5 at 0.05 s, 1 at 0.1 s and about 0.37 at 0.6 s.
    // An attack of 0 goes straight to the fall, so the division by it is not reached.
    if (d.decay > 0) g = t < d.attack ? t / d.attack : std::exp(-(t - d.attack) / d.decay);
    // The gain swings between 1 and 1 - depth: at depth 0.4 it falls to 0.6 at the sine's peak.
    if (d.tremolo_hz > 0) g *= 1 - d.tremolo_depth * 0.5 * (1 + std::sin(2 * std::numbers::pi * d.tremolo_hz * t));
    if (d.gate_hz > 0) {
      double p = d.gate_hz * t;
      // The fraction of p is the place within the current pulse. At 10 Hz and duty 0.25 the sound
      // is on for the first 25 ms of every 100.
      if (p - std::floor(p) >= d.gate_duty) g = 0;
    }
    // Summed layers can pass full scale, so the mix is clipped here, after the gain has been
    // applied.
    const double v = std::clamp(mix[i] * g, -1.0, 1.0);
    // Unsigned 8-bit PCM has its silence at 128; full scale gives 1 and 255.
    pcm[i] = static_cast<uint8_t>(std::clamp(std::lround(128 + 127 * v), 0L, 255L));
  }
  return pcm;
}

namespace {

std::vector<uint8_t> data_set_wav(std::span<const uint8_t> pcm) {
  WaveFormat f;
  f.format_tag = kWaveFormatPcm;
  f.channels = 1;
  f.samples_per_sec = kSoundDataRate;
  f.bits_per_sample = 8;
  return wav_record(f, pcm);
}

// The words spoken by a speaker of that pitch and speed; empty with the reason on error.
std::vector<uint8_t> spoken_wav(const std::string& words, int pitch, int speed, const SoundBuildInputs& inputs,
                                std::string* error) {
  SpeechVoice voice;
  voice.pitch = pitch;
  voice.speed = speed;
  voice.program = inputs.speech_program;
  std::vector<uint8_t> pcm;
  if (!speech_render(words, voice, &pcm, error)) return {};
  // One byte is one frame, so the size is also the length: 22050 bytes just fit. report_wav
  // recognises this failure by the words "two-second buffer" in the message, so the two must
  // change together.
  if (pcm.size() > kSampleBytesMax) {
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%.2f", double(pcm.size()) / kSoundDataRate);
    *error = "\"" + words + "\" lasts " + seconds + " s; a voice plays from one two-second buffer (say less, or faster)";
    return {};
  }
  return data_set_wav(pcm);
}

// The record of one description named `name`; empty with the reason on error.
std::vector<uint8_t> sound_record(const std::string& name, std::string_view text, const SoundBuildInputs& inputs,
                                  std::string* error) {
  SoundDescription d;
  int lines = 0;
  if (!parse_statements(text, d, error, &lines)) return {};
  // An empty English text counts as no token, so the name alone does not make the sample a voice.
  auto token = inputs.english.find(name);
  const bool has_token = token != inputs.english.end() && !token->second.empty();
  if (!d.spoken && !sound_is_voice_name(name) && !has_token) {
    // Completeness is checked only on this path, once the name and the token have ruled out a
    // voice.
    if (!effect_complete(d, lines, error)) return {};
    return data_set_wav(sound_synthesise(d));
  }
  // Reached when the name or token makes a voice of a description that holds effect statements.
  if (d.synthesised) {
    *error = "a voice of the crew is spoken, not synthesised: give it a 'say' line instead of tones";
    return {};
  }
  // The English text wins over the say line, but pitch and speed still come from the description.
  const std::string words = has_token ? token->second : d.words;
  if (words.empty()) {
    *error = "a voice needs words: a 'say' line, or an English text of the token " + name;
    return {};
  }
  return spoken_wav(words, d.pitch, d.speed, inputs, error);
}

}  // namespace

std::vector<uint8_t> sound_wav_from_description(std::string_view text, std::string* error) {
  SoundDescription d;
  // There is no name here to look up, so the statements alone decide whether this is a voice.
  if (!sound_description_parse(text, d, error)) return {};
  if (d.spoken) {
    *error = "a spoken voice, not an effect";
    return {};
  }
  return data_set_wav(sound_synthesise(d));
}

std::vector<uint8_t> sound_spoken_wav(const std::string& words, int pitch, int speed, const SoundBuildInputs& inputs,
                                      std::string* error) {
  return spoken_wav(words, pitch, speed, inputs, error);
}

bool sound_data_build(const std::filesystem::path& dir, const SoundBuildInputs& inputs,
                      std::vector<std::pair<std::string, std::vector<uint8_t>>>& out,
                      std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> files;
  // If the folder cannot be opened, the iterator starts at its end, the loop does nothing and ec
  // holds the reason.
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
  if (ec) {
    if (error) *error = dir.string() + ": " + ec.message();
    return false;
  }
  // Directory order is unspecified; sorting fixes the order of the records and which failure is
  // reported first.
  std::sort(files.begin(), files.end());
  std::vector<std::string> texts(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    std::ifstream in(files[i], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    texts[i] = text.str();
  }
  auto said = speech_side_by_side(files.size(), [&](size_t i, std::string* why) {
    return sound_record(sample_name(files[i]), texts[i], inputs, why);
  });
  for (size_t i = 0; i < files.size(); ++i) {
    if (said[i].wav.empty()) {
      if (error) *error = files[i].filename().string() + ": " + said[i].error;
      // Records appended before the failing one stay in out.
      return false;
    }
    out.emplace_back(sample_name(files[i]) + ".WAV", std::move(said[i].wav));
  }
  return true;
}

namespace {

struct PilotVoice {
  std::string code;
  int pitch = 0, speed = 0;
};

// The rows "code<tab>pitch<tab>speed" after the header line; false with the line at fault.
bool parse_pilot_voices(std::string_view table, std::vector<PilotVoice>* out, std::string* error) {
  std::istringstream in{std::string(table)};
  std::string line;
  bool header = true;
  // Comments and blank lines are counted too, so the number matches the line in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    // The first line that is neither blank nor a comment is dropped as the header, whatever it
    // holds.
    if (std::exchange(header, false)) continue;
    std::istringstream cells(line);
    PilotVoice v;
    std::string rest;
    // The second read must fail, since a fourth cell is an error. A pitch of 40.5 is refused too:
    // the ".5" left over is no whole number for the speed.
    if (!(cells >> v.code >> v.pitch >> v.speed) || (cells >> rest))
      return fail(error, number, "a pilot's voice is: code, pitch, speed");
    if (v.code.size() != 2 || !std::all_of(v.code.begin(), v.code.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); }))
      return fail(error, number, "a voice code is two capital letters");
    if (!in_range(v.pitch, 0, 99) || !in_range(v.speed, 80, 450))
      return fail(error, number, "pitch 0..99, speed 80..450");
    out->push_back(v);
  }
  if (out->empty()) {
    if (error) *error = "no pilot's voice";
    return false;
  }
  return true;
}

// "n,v" with both positive: the number of a radio call and its count of variants.
bool radio_call(const std::string& text, int* number, int* variants) {
  char comma = 0, extra = 0;
  // The last %c matches only if something follows the second number, so exactly 3 conversions
  // means a clean "n,v". The limits keep the number to two digits and the variants to the letters
  // A to Z.
  return std::sscanf(text.c_str(), "%d%c%d%c", number, &comma, variants, &extra) == 3 && comma == ',' &&
         *number > 0 && *number <= 99 && *variants > 0 && *variants <= 26;
}

}  // namespace

bool pilot_voices_build(std::string_view table, const SoundBuildInputs& inputs,
                        std::vector<std::pair<std::string, std::vector<uint8_t>>>& out, std::string* error) {
  std::vector<PilotVoice> pilots;
  if (!parse_pilot_voices(table, &pilots, error)) return false;
  // The pointers refer to entries of inputs.english and pilots, which must stay unchanged until
  // the records are made.
  struct Call {
    std::string variant;
    const std::string* words;
    const PilotVoice* pilot;
  };
  std::vector<Call> calls;
  for (const auto& [token, text] : inputs.english) {
    int number = 0, variants = 0;
    // A PILOT_ token whose text is not "n,v" is passed over; the PILOT_MSG texts, being words,
    // normally fall out here.
    if (token.rfind("PILOT_", 0) != 0 || !radio_call(text, &number, &variants)) continue;
    for (int v = 0; v < variants; ++v) {
      char variant[16];
      // Text "3,2" gives 03A and 03B, whose words are under PILOT_MSG03A and PILOT_MSG03B.
      std::snprintf(variant, sizeof variant, "%02d%c", number, 'A' + v);
      auto words = inputs.english.find(std::string("PILOT_MSG") + variant);
      if (words == inputs.english.end() || words->second.empty()) {
        if (error) *error = token + " calls " + variant + ", but PILOT_MSG" + variant + " has no English text";
        return false;
      }
      for (const PilotVoice& p : pilots) calls.push_back({variant, &words->second, &p});
    }
  }
  auto said = speech_side_by_side(calls.size(), [&](size_t i, std::string* why) {
    return spoken_wav(*calls[i].words, calls[i].pilot->pitch, calls[i].pilot->speed, inputs, why);
  });
  for (size_t i = 0; i < calls.size(); ++i) {
    if (said[i].wav.empty()) {
      if (error) *error = "PILOT_MSG" + calls[i].variant + " by " + calls[i].pilot->code + ": " + said[i].error;
      return false;
    }
    // Variant 03B by a pilot with code AB becomes DHV03BAB.WAV.
    out.emplace_back("DHV" + calls[i].variant + calls[i].pilot->code + ".WAV", std::move(said[i].wav));
  }
  return true;
}

namespace {

// The officers' reports of the message table: one voice, a little brisker than the default.
constexpr int kReportPitch = 40;
constexpr int kReportSpeed = 175;
// The same upper limit as the speed statement has; report_wav gives up here.
constexpr int kFastestSpeed = 450;
constexpr int kSpeedStep = 25;

// The report's words: the system name the game puts in place of "%s" is unknown here.
std::string report_words(std::string text) {
  // "%s failure" becomes "system failure". Each pass removes a percent sign and adds none, so the
  // loop ends.
  for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, "system");
  return text;
}

// Spoken at the report speed, or faster until it fits the buffer.
std::vector<uint8_t> report_wav(const std::string& words, const SoundBuildInputs& inputs, std::string* error) {
  // Tries 175, 200, 225 and so on up to 450, twelve speeds at the most; the first that fits is the
  // slowest of them.
  for (int speed = kReportSpeed;; speed = std::min(speed + kSpeedStep, kFastestSpeed)) {
    auto wav = spoken_wav(words, kReportPitch, speed, inputs, error);
    // Speaking faster helps only against a voice that is too long, so another error ends the
    // search at once. The message is read here, so error must not be null.
    if (!wav.empty() || speed == kFastestSpeed || error->find("two-second buffer") == std::string::npos) return wav;
  }
}

// Compares whole record names, ".WAV" included, as the voice column gives them.
bool has_record(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& out, const std::string& name) {
  return std::any_of(out.begin(), out.end(), [&](const auto& r) { return r.first == name; });
}

}  // namespace

bool message_voices_build(std::string_view table, const SoundBuildInputs& inputs,
                          std::vector<std::pair<std::string, std::vector<uint8_t>>>& out, std::string* error) {
  TsvDocument doc;
  if (!tsv_parse(table, &doc, error)) return false;
  const TsvTable& t = doc.sections[""];
  struct Report {
    std::string at, voice, words;
  };
  std::vector<Report> reports;
  std::string why;
  for (size_t i = 0; i < t.rows.size(); ++i) {
    const TsvRow r(t, i, &why);
    std::string voice, text;
    if (!r.text("voice", &voice) || !r.text("text", &text)) {
      if (error) *error = why;
      return false;
    }
    // Skips rows without a voice and samples that exist already. When two rows name the same
    // sample, the first one's text is spoken.
    if (voice.empty() || has_record(out, voice) ||
        std::any_of(reports.begin(), reports.end(), [&](const Report& p) { return p.voice == voice; }))
      continue;
    const std::string at = "line " + std::to_string(r.line()) + ": voice " + voice;
    // A name needs at least one character before ".WAV", and the ending must be in upper case.
    const bool wav = voice.size() > 4 && voice.compare(voice.size() - 4, 4, ".WAV") == 0;
    if (!wav || text.empty()) {
      if (error) *error = at + (wav ? ": the row has no text to speak" : ": a voice is a sample name ending in .WAV");
      return false;
    }
    // The row's place is kept with the job, so that a failure in speaking can still name its line.
    reports.push_back({at, voice, report_words(text)});
  }
  auto said = speech_side_by_side(reports.size(),
                                  [&](size_t i, std::string* why) { return report_wav(reports[i].words, inputs, why); });
  for (size_t i = 0; i < reports.size(); ++i) {
    if (said[i].wav.empty()) {
      if (error) *error = reports[i].at + ": " + said[i].error;
      return false;
    }
    out.emplace_back(reports[i].voice, std::move(said[i].wav));
  }
  return true;
}
