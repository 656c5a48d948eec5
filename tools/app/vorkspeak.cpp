// vorkspeak: the data builder's speaker. Speaks the words of each request on its standard input
// (a socket; tools/speaker_protocol.h) through the speech synthesiser's library, with the default
// voice and the pitch and speed asked, and answers with the frames, each voice exactly as the
// synthesiser's own program run alone with "--stdout -p <pitch> -s <speed> -- <words>" says it.
//
// The library keeps state from one utterance to the next that no call of it resets (its wave
// generator's pitch flutter among it): spoken one after the other in one process, voices came
// out different from the program's, and different again in another order. So the library starts
// once, as the program starts it, and each voice is spoken by a fork of this process made then:
// the state a new process of the program has, without the start-up of a process and its thirty
// libraries that cost the builder far more than the speaking.
#include <espeak-ng/espeak_ng.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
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

// The fork's answer, or why there is none.
bool spoken_in_fork(int pitch, int speed, const std::string& words, std::vector<uint8_t>* answer, std::string* error) {
  int channel[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
    *error = "vorkspeak cannot make a socket";
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
    _exit(speak(pitch, speed, words, channel[1]));
  }
  close(channel[1]);
  if (pid < 0) {
    close(channel[0]);
    *error = "vorkspeak cannot fork";
    return false;
  }
  read_to_end(channel[0], answer);
  close(channel[0]);
  const int status = wait_for_child(pid);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *error = WIFSIGNALED(status) ? "espeak-ng ended on signal " + std::to_string(WTERMSIG(status))
                               : std::string("espeak-ng failed");
  return false;
}

}  // namespace

int main() {
  const int fd = STDIN_FILENO;
  espeak_ng_InitializePath(nullptr);  // the data where the program finds it
  espeak_ng_ERROR_CONTEXT context = nullptr;
  espeak_ng_STATUS status = espeak_ng_Initialize(&context);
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
    const bool said = error.empty() && spoken_in_fork(head[0], head[1], words, &answer, &error);
    if (!(said ? speaker_write(fd, answer.data(), answer.size()) : answer_failed(fd, error))) return 1;
  }
}
