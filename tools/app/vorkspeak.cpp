// vorkspeak [<deadline in ms>]: the data builder's speaker. Speaks the words of each request on
// its standard input (a socket; tools/speaker_protocol.h) through the speech synthesiser's
// library, with the default voice and the pitch and speed asked, and answers with the frames,
// each voice exactly as the synthesiser's own program run alone with
// "--stdout -p <pitch> -s <speed> -- <words>" says it. What the library says goes to the
// standard error, which the builder shares.
//
// The library keeps state from one utterance to the next that none of its calls resets (its
// wave generator's pitch flutter among it): a voice spoken after others in the same process
// comes out unlike the program's. So each voice is spoken by a fork of this process made once
// the library has started: the fork has the library's state as the program has it when it
// speaks. A fork that started the library itself (its data, the voice and the dictionary)
// would take two to three times as long over each voice.
//
// A fork of a threaded process is not a new process: only the forking thread goes on in the
// child, and a lock another thread held at the fork stays held there for ever. The library
// starts a thread of its own for asynchronous speech, which, started, waits on a condition for
// a command; the synchronous output used here never sends one, and a thread waiting on a
// condition holds no lock. The child speaks on the synchronous path alone, and the C library
// keeps its own heap and stream locks whole across a fork. The child ends with _exit, never
// through the library's ending, which would wait for a thread it does not have. Should a fork
// find a lock held all the same, the deadline on each voice kills the child and tells.
#include <espeak-ng/espeak_ng.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/speaker_protocol.h"

namespace {

std::vector<int16_t> g_said;

int collect_frames(short* wav, int frames, espeak_EVENT*) {
  if (wav && frames > 0) g_said.insert(g_said.end(), wav, wav + frames);
  return 0;  // go on
}

std::string status_text(espeak_ng_STATUS status) {
  char text[256] = {};
  espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
  return text;
}

bool answer_failed(int fd, const std::string& why) {
  const uint32_t head[2] = {kSpeakerFailed, uint32_t(why.size())};
  return speaker_write(fd, head, sizeof head) && speaker_write(fd, why.data(), why.size());
}

// In the fork: the words, answered on fd. The program's own text flags: UTF-8 or 8-bit text,
// [[ ]] as phoneme codes, a sentence's pause at the end.
int speak(int pitch, int speed, const std::string& words, int fd) {
  espeak_ng_STATUS status = espeak_ng_SetParameter(espeakRATE, speed, 0);
  if (status == ENS_OK) status = espeak_ng_SetParameter(espeakPITCH, pitch, 0);
  if (status == ENS_OK)
    status = espeak_ng_Synthesize(words.c_str(), words.size() + 1, 0, POS_CHARACTER, 0,
                                  espeakCHARS_AUTO | espeakPHONEMES | espeakENDPAUSE, nullptr, nullptr);
  if (status == ENS_OK) status = espeak_ng_Synchronize();
  if (status != ENS_OK) return answer_failed(fd, "espeak-ng failed: " + status_text(status)) ? 0 : 1;
  const uint32_t head[3] = {kSpeakerSaid, uint32_t(espeak_ng_GetSampleRate()), uint32_t(g_said.size())};
  return speaker_write(fd, head, sizeof head) && speaker_write(fd, g_said.data(), g_said.size() * 2) ? 0 : 1;
}

// The fork's answer, or why there is none: a fork that has not answered by the deadline is
// killed.
bool spoken_in_fork(int pitch, int speed, const std::string& words, std::chrono::milliseconds deadline,
                    std::vector<uint8_t>* answer, std::string* error) {
  int channel[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
    *error = "vorkspeak cannot make a socket";
    return false;
  }
  const pid_t speaker = getpid();
  const auto by = SpeakerClock::now() + deadline;
  const pid_t pid = fork();
  if (pid == 0) {
    // A hung fork goes with a speaker the builder has killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != speaker) _exit(1);
    close(channel[0]);
    _exit(speak(pitch, speed, words, channel[1]));
  }
  close(channel[1]);
  if (pid < 0) {
    close(channel[0]);
    *error = "vorkspeak cannot fork";
    return false;
  }
  const bool ended = read_to_end(channel[0], answer, by);
  close(channel[0]);
  if (!ended) {
    kill_child(pid);
    *error = hung_on_voice(words, "no answer in " + seconds_text(deadline) + ", stopped");
    return false;
  }
  const int status = wait_for_child(pid);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *error = WIFSIGNALED(status) ? "espeak-ng ended on signal " + std::to_string(WTERMSIG(status))
                               : std::string("espeak-ng failed");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int fd = STDIN_FILENO;
  std::chrono::milliseconds deadline = kSynthesiserDeadline;
  if (argc > 1) {
    char* end = nullptr;
    const long ms = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end || ms <= 0) {
      std::fprintf(stderr, "vorkspeak: the deadline is a number of milliseconds, not %s\n", argv[1]);
      return 2;
    }
    deadline = std::chrono::milliseconds(ms);
  }
  espeak_ng_InitializePath(nullptr);  // the data where the program finds it
  espeak_ng_ERROR_CONTEXT context = nullptr;
  espeak_ng_STATUS status = espeak_ng_Initialize(&context);
  if (status != ENS_OK) espeak_ng_PrintStatusCodeMessage(status, stderr, context);
  espeak_ng_ClearErrorContext(&context);
  if (status == ENS_OK) status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
  if (status == ENS_OK) status = espeak_ng_SetVoiceByName(ESPEAKNG_DEFAULT_VOICE);
  espeak_SetSynthCallback(collect_frames);
  const std::string start_error =
      status == ENS_OK ? std::string() : "the speech synthesiser cannot start: " + status_text(status);
  for (;;) {
    int32_t head[3];
    if (!speaker_read(fd, head, sizeof head)) return 0;  // the builder is done
    const uint32_t length = uint32_t(head[2]);
    if (length > kSpeakerMaxBytes) return 1;
    std::string words(length, '\0');
    if (!speaker_read(fd, words.data(), length)) return 1;
    std::vector<uint8_t> answer;
    std::string error = start_error;
    const bool said = error.empty() && spoken_in_fork(head[0], head[1], words, deadline, &answer, &error);
    if (!(said ? speaker_write(fd, answer.data(), answer.size()) : answer_failed(fd, error))) return 1;
  }
}
