// Saved-game bundles and the profile names file, with the paths of a commander's files.
#include "bundles.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/hostfile.h"
#include "inifile.h"
#include "playership.h"
#include "scrambler.h"

namespace {

// Formats one or two numbers into a fault text. A format with a single %ld leaves b unused, and
// text beyond 159 characters is cut.
std::string bundle_printed(const char* format, long a, long b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The text need not end in a NUL, as length bounds the copy. At most 31 characters are taken and
// the NUL follows them, so out must have room for kBundleNameMax + 1 bytes.
void set_name(char* out, const char* text, size_t length) {
  const size_t n = length < static_cast<size_t>(kBundleNameMax) ? length : kBundleNameMax;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

bool commander_slot_ok(int slot) { return slot >= 0 && slot < kCommanderSlots; }

bool commander_slot_file(const std::string& name, int slot) {
  // The dot is part of the prefix, so that slot 1 does not claim a file of slot 10. A bare
  // "player1." is refused too, because something must follow the dot.
  const std::string prefix = "player" + std::to_string(slot) + ".";
  return name.size() > prefix.size() && strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) == 0;
}

std::string save_folder_path() { return home_file_path(kSaveFolder); }

std::string commander_file_path(int slot, const std::string& extension) {
  return home_file_path(std::string(kSaveFolder) + "\\PLAYER" + std::to_string(slot) + extension);
}
std::string profile_names_path(int slot) { return commander_file_path(slot, ".pro"); }
std::string bundle_path(int slot, int n) { return commander_file_path(slot, ".sg" + std::to_string(n)); }
std::string career_log_path(int slot) { return commander_file_path(slot, ".LOG"); }

int write_file_synced(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = host_fopen(path, "wb");
  // A failure that left errno at 0 is reported as EIO, since 0 means success to the caller.
  if (!f) return errno ? errno : EIO;
  int error = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || host_sync(f) != 0) error = errno ? errno : EIO;
  // The file is closed whether or not the write worked. A failed close counts as a failure, but
  // does not replace an earlier error.
  if (std::fclose(f) != 0 && error == 0) error = errno ? errno : EIO;
  return error;
}

long long bundle_most() { return kPlayerImageSize + kCrewListsMost + kCareerLogMost + kWorldMost; }

// ---- Profile names ----

ProfileNames free_profile_names() {
  ProfileNames p;
  for (auto& name : p.names) set_name(name, kBundleFree, std::strlen(kBundleFree));
  return p;
}

ProfileNames read_profile_names(ByteReader& r) {
  // Starting from free names means that leaving the loop early needs no clean-up: the names not
  // reached already read as available.
  ProfileNames p = free_profile_names();
  for (auto& name : p.names) {
    if (r.remaining() == 0) break;
    const size_t n = r.u8();
    if (n > r.remaining()) break;
    char text[256];
    // The full stored length is consumed even where the name is cut, which keeps the next record
    // aligned: a length of 40 moves the reader 40 bytes on and keeps 31. The buffer holds the
    // longest text a length byte can announce, 255.
    r.bytes(text, n);
    // A NUL inside the text ends the name there.
    set_name(name, text, strnlen(text, n));
  }
  return p;
}

void write_profile_names(ByteWriter& w, const ProfileNames& names) {
  for (const auto& name : names.names) {
    // Memory holds up to 31 characters but 25 are written, so a longer name comes back shortened
    // after a save and a load.
    const size_t n = strnlen(name, kBundleNameWritten);
    w.u8(static_cast<uint8_t>(n));
    w.bytes(name, n);
  }
}

bool profile_name_free(const char* name) {
  return std::strcmp(name, kBundleFree) == 0 || std::strcmp(name, kBundleFreeOld) == 0;
}

bool profile_name_reads(const char* name) {
  if (!*name || profile_name_free(name)) return false;
  // Read as unsigned, bytes above 127 fail the upper bound instead of turning negative.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c; ++c)
    if (*c < ' ' || *c > '~') return false;
  return true;
}

std::string stored_bundle_name(const char* typed) {
  // The cut comes before the trimming, so a blank that ends up as character 25 is dropped as well.
  // A name of blanks alone becomes empty.
  size_t n = strnlen(typed, kBundleNameWritten);
  while (n > 0 && static_cast<unsigned char>(typed[n - 1]) <= ' ') --n;
  return std::string(typed, n);
}

// ---- Bundles ----

std::vector<uint8_t> bundle_image(const PlayerShip& ship) {
  ByteWriter w;
  write_player_ship(w, ship);
  std::vector<uint8_t> plain = w.data();
  std::vector<uint8_t> scrambled = plain;
  ByteWriter sum;
  // The checksum is that of the scrambled bytes, so a copy is scrambled to get it and then
  // dropped. Only the four checksum bytes of the plain image are replaced.
  sum.i32(scramble_block(scrambled.data(), kPlayerDataSize, 1, 0));
  std::memcpy(plain.data() + kPlayerChecksumOffset, sum.data().data(), 4);
  return plain;
}

Bundle bundle_of_record(const PlayerShip& ship) {
  Bundle b;
  b.image = bundle_image(ship);
  ByteWriter lists;
  ship.WriteCrewLists(lists);
  b.crew_lists = lists.data();
  return b;
}

std::vector<std::string> read_log_records(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> records;
  size_t at = 0;
  while (at < bytes.size()) {
    const void* end = std::memchr(bytes.data() + at, 0, bytes.size() - at);
    if (!end) break;
    const size_t n = static_cast<const uint8_t*>(end) - (bytes.data() + at);
    const size_t kept = n < static_cast<size_t>(kLogRecordMax - 1) ? n : kLogRecordMax - 1;
    records.emplace_back(reinterpret_cast<const char*>(bytes.data() + at), kept);
    // The step covers the whole record, not just the part kept: a record of 300 characters keeps
    // 254 and moves 301 bytes on, past its NUL.
    at += n + 1;
  }
  return records;
}

void write_log_records(ByteWriter& w, const std::vector<std::string>& records) {
  for (const std::string& r : records) {
    // At 254 characters and a NUL, a record fits the 255-byte window in which read_bundle looks
    // for its end.
    const size_t n = strnlen(r.c_str(), kLogRecordMax - 1);
    w.bytes(r.c_str(), n);
    w.u8(0);
  }
}

void write_bundle(ByteWriter& w, const Bundle& bundle) {
  w.bytes(bundle.image.data(), bundle.image.size());
  w.bytes(bundle.crew_lists.data(), bundle.crew_lists.size());
  write_log_records(w, bundle.log);
  // The end mark goes out with its NUL, like a log record, which is how read_bundle finds it. The
  // save game follows with no length of its own and runs to the end of the data.
  w.bytes(kLogEnd, std::strlen(kLogEnd) + 1);
  w.bytes(bundle.save_game.data(), bundle.save_game.size());
}

bool read_bundle(const std::vector<uint8_t>& bytes, Bundle* bundle, std::unique_ptr<PlayerShip>* ship,
                 std::string* fault) {
  // A failed read leaves *ship null and *bundle as it was: the parts are gathered in locals and
  // handed over after the last check.
  ship->reset();
  if (bytes.size() < static_cast<size_t>(kPlayerImageSize)) {
    *fault = bundle_printed("it has %ld bytes, less than the record's %ld", static_cast<long>(bytes.size()),
                            kPlayerImageSize);
    return false;
  }
  Bundle b;
  b.image.assign(bytes.begin(), bytes.begin() + kPlayerImageSize);
  // The record takes the image as its file holds it: scrambled, under the stored checksum,
  // which the record's reader checks.
  std::vector<uint8_t> scrambled = b.image;
  scramble_block(scrambled.data(), kPlayerDataSize, 2, 0);
  auto record = std::make_unique<PlayerShip>();
  ByteReader lists(bytes.data() + kPlayerImageSize, bytes.size() - kPlayerImageSize);
  bool in_lists = false;
  std::string why;
  if (!record->TakeImageAndLists(scrambled, lists, &why, &in_lists)) {
    *fault = (in_lists ? "the crew lists: " : "the record: ") + why;
    return false;
  }
  b.crew_lists.assign(bytes.begin() + kPlayerImageSize, bytes.begin() + kPlayerImageSize + lists.pos());
  // The log has no stored offset; it starts where the crew lists' reader stopped, so that reader
  // must consume exactly its own bytes.
  size_t at = kPlayerImageSize + lists.pos();
  for (;;) {
    const size_t left = bytes.size() - at;
    // The search for a NUL covers at most 255 bytes. If none is found, a shorter window means that
    // the data ran out, while a full one means that the record is too long. With no bytes left the
    // window is 0, which also ends in a fault, so a log without its end mark is refused.
    const size_t window = left < static_cast<size_t>(kLogRecordMax) ? left : kLogRecordMax;
    const void* end = std::memchr(bytes.data() + at, 0, window);
    if (!end) {
      *fault = bundle_printed(window < static_cast<size_t>(kLogRecordMax) ? "the log ends inside a record at %ld"
                                                                             : "the log record at %ld has no end",
                              static_cast<long>(at));
      return false;
    }
    const size_t n = static_cast<const uint8_t*>(end) - (bytes.data() + at);
    std::string text(reinterpret_cast<const char*>(bytes.data() + at), n);
    at += n + 1;
    if (text == kLogEnd) break;
    b.log.push_back(std::move(text));
  }
  b.save_game.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  *bundle = std::move(b);
  *ship = std::move(record);
  return true;
}
