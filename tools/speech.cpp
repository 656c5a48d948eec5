// Running the speech synthesiser and converting what it says.
#include "speech.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include "host/sound.h"
#include "sound_data.h"
#include "speaker_protocol.h"

extern char** environ;

namespace {

constexpr int kSilence = 328;  // about 1 % of full scale

// This process's program file, or empty.
std::filesystem::path this_program() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self;
}

void (*g_pipe_made_hook)() = nullptr;

// The data builder's speakers (tools/app/vorkspeak.cpp).
struct Speaker {
  pid_t pid = 0;
  int fd = -1;
};

// How it ended.
std::string stop_speaker(const Speaker& s) {
  close(s.fd);  // it ends when its input does
  const int status = wait_for_child(s.pid);
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

// Those not speaking just now. One is started for each voice spoken while all others speak, so
// voices spoken side by side are spoken side by side, and each serves the voices after it. They
// end with the process, waited for, so that their time is the process's.
struct IdleSpeakers {
  std::mutex mutex;
  std::vector<Speaker> speakers;
  std::string program = speech_speaker_for(this_program());
  std::chrono::milliseconds synthesiser_deadline = kSynthesiserDeadline;
  std::chrono::milliseconds speaker_deadline = kSpeakerDeadline;
  // The first voice that hung, told: once one has, the build fails, and each voice after it
  // would wait out its deadline in vain, so none is spoken.
  std::string hung;
  ~IdleSpeakers() {
    for (const Speaker& s : speakers) stop_speaker(s);
  }
  // Under new settings: the speakers started before end, and a hang is forgotten.
  void start_afresh() {
    for (const Speaker& s : speakers) stop_speaker(s);
    speakers.clear();
    hung.clear();
  }
} g_idle;

// Runs argv with its standard output captured; the words go as one argument, never
// through a shell. false with the reason when it cannot start, does not exit with 0, or has
// not ended by the deadline (then it is killed). Its standard error is this process's.
bool run_capture(const std::vector<std::string>& args, std::string_view words, std::vector<uint8_t>* out,
                 std::string* error) {
  // Close-on-exec, so that a synthesiser started meanwhile by another thread holds no copy of
  // this pipe's write end, which would keep the read below from seeing its end.
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  if (g_pipe_made_hook) g_pipe_made_hook();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::chrono::milliseconds deadline;
  {
    std::lock_guard<std::mutex> lock(g_idle.mutex);
    deadline = g_idle.synthesiser_deadline;
  }
  const auto by = SpeakerClock::now() + deadline;
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  if (spawned != 0) {
    close(pipe_fds[0]);
    *error = spawned == ENOENT ? args[0] + " is not installed; the crew voices are spoken by it at build time "
                                           "(scripts/deps installs the Debian package espeak-ng)"
                               : "cannot run " + args[0] + ": " + std::strerror(spawned);
    return false;
  }
  const bool ended = read_to_end(pipe_fds[0], out, by);
  close(pipe_fds[0]);
  if (!ended) {
    kill_child(pid);
    *error = hung_on_voice(words, args[0] + " gave no answer in " + seconds_text(deadline) + ", stopped");
    return false;
  }
  const int status = wait_for_child(pid);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = args[0] + " failed" +
             (WIFEXITED(status) && WEXITSTATUS(status) == 127 ? std::string(" (not installed?)") : std::string());
    return false;
  }
  return true;
}

// A new speaker that gives each voice `deadline`; false with the reason. Its standard error is
// this process's.
bool start_speaker(const std::string& program, std::chrono::milliseconds deadline, Speaker* s, std::string* error) {
  // Close-on-exec, as the synthesiser programs' pipes are.
  int channel[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
    *error = std::string("cannot make a socket: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, channel[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
  std::string deadline_ms = std::to_string(deadline.count());
  char* argv[] = {const_cast<char*>(program.c_str()), deadline_ms.data(), nullptr};
  const int spawned = posix_spawn(&s->pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(channel[1]);
  if (spawned != 0) {
    close(channel[0]);
    *error = "cannot run the data builder's speaker " + program + ": " + std::strerror(spawned) +
             " (it is built with the data builder)";
    return false;
  }
  s->fd = channel[0];
  return true;
}

// The words as the synthesiser's own program says them, spoken by a speaker through its library.
bool library_speak(std::string_view words, const SpeechVoice& voice, std::vector<int16_t>* frames, uint32_t* rate,
                   std::string* error) {
  Speaker s;
  std::string program;
  std::chrono::milliseconds synthesiser_deadline, speaker_deadline;
  {
    std::lock_guard<std::mutex> lock(g_idle.mutex);
    program = g_idle.program;
    synthesiser_deadline = g_idle.synthesiser_deadline;
    speaker_deadline = g_idle.speaker_deadline;
    if (!g_idle.speakers.empty()) {
      s = g_idle.speakers.back();
      g_idle.speakers.pop_back();
    }
  }
  const auto by = SpeakerClock::now() + speaker_deadline;
  if (!s.pid && !start_speaker(program, synthesiser_deadline, &s, error)) return false;
  const int32_t request[3] = {voice.pitch, voice.speed, int32_t(words.size())};
  uint32_t answer[2] = {};
  bool heard = words.size() <= kSpeakerMaxBytes && speaker_write(s.fd, request, sizeof request) &&
               speaker_write(s.fd, words.data(), words.size()) && speaker_read(s.fd, answer, sizeof answer, by);
  if (heard && answer[0] == kSpeakerSaid) {
    *rate = answer[1];
    uint32_t count = 0;
    heard = speaker_read(s.fd, &count, sizeof count, by) && count <= kSpeakerMaxBytes / 2;
    if (heard) {
      frames->resize(count);
      heard = speaker_read(s.fd, frames->data(), count * sizeof(int16_t), by);
    }
  } else if (heard && answer[0] == kSpeakerFailed && answer[1] <= kSpeakerMaxBytes) {
    error->assign(answer[1], '\0');
    heard = speaker_read(s.fd, error->data(), answer[1], by);
  } else {
    heard = false;
  }
  if (!heard && SpeakerClock::now() >= by) {
    kill(s.pid, SIGKILL);
    stop_speaker(s);
    *error = hung_on_voice(words, "the data builder's speaker " + program + " gave no answer in " +
                                      seconds_text(speaker_deadline) + ", stopped");
    return false;
  }
  if (!heard) {
    *error = "the data builder's speaker " + program + " stopped (" + stop_speaker(s) + ")";
    return false;
  }
  std::lock_guard<std::mutex> lock(g_idle.mutex);
  if (program == g_idle.program && synthesiser_deadline == g_idle.synthesiser_deadline) g_idle.speakers.push_back(s);
  else stop_speaker(s);
  return answer[0] == kSpeakerSaid;
}

// The words as the program the voice names says them, read from its WAV output.
bool program_speak(std::string_view words, const SpeechVoice& voice, std::vector<int16_t>* frames, uint32_t* rate,
                   std::string* error) {
  std::vector<uint8_t> wav;
  if (!run_capture({voice.program, "--stdout", "-p", std::to_string(voice.pitch), "-s",
                    std::to_string(voice.speed), "--", std::string(words)},
                   words, &wav, error))
    return false;
  WavHeader h;
  if (!read_wav_header(wav, h) || h.format_tag != kWaveFormatPcm || h.channels != 1 || h.bits_per_sample != 16) {
    *error = voice.program + " did not give 16-bit mono PCM";
    return false;
  }
  // A streamed header carries no true data length: the bytes that came are the data.
  const size_t bytes = std::min<size_t>(h.data_bytes, wav.size() - kWavHeaderBytes) & ~size_t{1};
  frames->resize(bytes / 2);
  for (size_t i = 0; i < frames->size(); ++i)
    (*frames)[i] = static_cast<int16_t>(wav[kWavHeaderBytes + 2 * i] | wav[kWavHeaderBytes + 2 * i + 1] << 8);
  *rate = h.samples_per_sec;
  return true;
}

}  // namespace

std::string speech_speaker_for(const std::filesystem::path& builder) {
  const std::filesystem::path built = VORK_SPEAKER_PROGRAM;
  const std::filesystem::path beside = builder.parent_path() / built.filename();
  std::error_code ec;
  if (!builder.empty() && std::filesystem::is_regular_file(beside, ec) && access(beside.c_str(), X_OK) == 0)
    return beside.string();
  return built.string();
}

void speech_set_speaker_program(const char* program) {
  std::lock_guard<std::mutex> lock(g_idle.mutex);
  g_idle.start_afresh();
  g_idle.program = program ? program : speech_speaker_for(this_program());
}

void speech_set_deadlines(std::chrono::milliseconds synthesiser, std::chrono::milliseconds speaker) {
  std::lock_guard<std::mutex> lock(g_idle.mutex);
  g_idle.start_afresh();
  g_idle.synthesiser_deadline = synthesiser.count() > 0 ? synthesiser : kSynthesiserDeadline;
  g_idle.speaker_deadline = speaker.count() > 0 ? speaker : kSpeakerDeadline;
}

void speech_set_pipe_made_hook(void (*hook)()) { g_pipe_made_hook = hook; }

std::vector<SpokenSample> speech_side_by_side(
    size_t count, const std::function<std::vector<uint8_t>(size_t, std::string*)>& job) {
  std::vector<SpokenSample> said(count);
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  size_t threads = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? size_t(CPU_COUNT(&cpus)) : 1;
  threads = std::clamp<size_t>(threads, 1, std::max<size_t>(count, 1));
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < count;) said[i].wav = job(i, &said[i].error);
  };
  std::vector<std::thread> pool;
  try {
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones there are share the jobs.
  }
  work();
  for (std::thread& t : pool) t.join();
  return said;
}

std::vector<uint8_t> speech_to_sample(std::span<const int16_t> pcm, uint32_t rate) {
  if (rate == 0 || pcm.empty()) return {};
  size_t first = 0, last = pcm.size();
  while (first < last && std::abs(pcm[first]) < kSilence) ++first;
  while (last > first && std::abs(pcm[last - 1]) < kSilence) --last;
  if (first == last) return {};
  // Box-filter resampling: output frame i covers input [i * rate / out, (i + 1) * rate / out).
  const uint64_t in_frames = last - first;
  const uint64_t out_frames = std::max<uint64_t>(1, in_frames * kSoundDataRate / rate);
  std::vector<double> mixed(out_frames);
  double peak = 0;
  for (uint64_t i = 0; i < out_frames; ++i) {
    const uint64_t a = first + i * rate / kSoundDataRate;
    const uint64_t b = std::max(a + 1, std::min<uint64_t>(last, first + (i + 1) * rate / kSoundDataRate));
    double sum = 0;
    for (uint64_t k = a; k < b; ++k) sum += pcm[k];
    mixed[i] = sum / double(b - a);
    peak = std::max(peak, std::abs(mixed[i]));
  }
  const double gain = peak > 0 ? 0.9 * 127.0 / peak : 0;
  std::vector<uint8_t> out(out_frames);
  for (uint64_t i = 0; i < out_frames; ++i)
    out[i] = static_cast<uint8_t>(std::clamp(std::lround(128 + mixed[i] * gain), 0L, 255L));
  return out;
}

bool speech_render(std::string_view words, const SpeechVoice& voice, std::vector<uint8_t>* pcm,
                   std::string* error) {
  {
    std::lock_guard<std::mutex> lock(g_idle.mutex);
    if (!g_idle.hung.empty()) {
      *error = "not spoken: " + g_idle.hung;
      return false;
    }
  }
  std::vector<int16_t> frames;
  uint32_t rate = 0;
  const bool said = voice.program == kSpeechProgram ? library_speak(words, voice, &frames, &rate, error)
                                                    : program_speak(words, voice, &frames, &rate, error);
  if (!said) {
    if (error->rfind(kHungOnVoice, 0) == 0) {
      std::lock_guard<std::mutex> lock(g_idle.mutex);
      if (g_idle.hung.empty()) g_idle.hung = *error;
    }
    return false;
  }
  *pcm = speech_to_sample(frames, rate);
  if (pcm->empty()) {
    *error = voice.program + " said nothing for \"" + std::string(words) + "\"";
    return false;
  }
  return true;
}
