// The command list and the check list of the player record: posting reports from MESSAGE
// rows, the frame loop's walk over the queued reports, the standing-report checks, and the
// crew-file forms of their entries.
#include "reports.h"

#include <algorithm>

#include "databases.h"
#include "playership.h"

namespace {

// Queues officers' and pilots' reports built from MESSAGE rows and remembers which standing
// reports have been given. Posting fills an entry and appends it to the command list; the reader
// of the queue calls CommandCount, which rewinds the cursor, then reads the current entry and
// drops it. ReportOnce links the two lists by posting only when no check exists and then adding
// one, and ClearReport removes the check so that the report can come again. Posting and checking
// do nothing when their list is absent.
constexpr size_t kLengthByteMax = 255;

void write_text(ByteWriter& w, const std::optional<std::string>& text) {
  if (!text) {
    w.u8(0);
    return;
  }
  // A text of 200 characters is written as length 127 and its first 127 characters, because the
  // length is read back as a signed byte.
  const size_t n = std::min({text->size(), kCommandTextMax, kLengthByteMax});
  w.u8(static_cast<uint8_t>(n));
  w.bytes(text->data(), n);
}

bool read_text(ByteReader& r, std::optional<std::string>& text) {
  const int8_t n = r.i8();
  // Zero, or a byte above 127 read as negative, leaves the text unset. An empty string is also
  // written as 0 and therefore comes back as no text.
  if (n <= 0) return r.ok();
  if (static_cast<size_t>(n) > r.remaining()) {
    r.skip(static_cast<size_t>(n));  // fails the reader
    return false;
  }
  std::string s(static_cast<size_t>(n), '\0');
  r.bytes(s.data(), s.size());
  text = std::move(s);
  return r.ok();
}

// A posted text keeps what the crew file can give back.
std::string capped(std::string s) {
  if (s.size() > kCommandTextMax) s.resize(kCommandTextMax);
  return s;
}

// Row m of the MESSAGE table; a row outside the table has empty texts.
MessageInfo message_row(int16_t m) {
  return m >= 0 && m < kMessageRows ? g_message_table[m] : MessageInfo{nullptr, nullptr};
}

}  // namespace

std::string format_report(std::string_view format, std::string_view argument) {
  const size_t at = format.find("%s");
  if (at == std::string_view::npos) return std::string(format);
  std::string out(format.substr(0, at));
  out += argument;
  // When the marker ends the format, at + 2 equals its size, which substr accepts and answers with
  // an empty tail.
  out += format.substr(at + 2);
  return out;
}

// ---- Crew-file forms ----

void CommandMessage::Write(ByteWriter& w) const {
  if (IsEmpty()) return;
  w.u16(id);
  w.u8(source);
  write_text(w, text);
  write_text(w, voice);
  write_text(w, voice2);
}

bool CommandMessage::Read(ByteReader& r) {
  text.reset();
  voice.reset();
  voice2.reset();
  id = r.u16();
  source = r.u8();
  // The reads stop at the first failure, so after false the entry may be only partly filled. The
  // order must match Write.
  return read_text(r, text) && read_text(r, voice) && read_text(r, voice2) && r.ok();
}

void CheckEntry::Write(ByteWriter& w) const {
  w.i16(message);
  w.i16(argument);
}

bool CheckEntry::Read(ByteReader& r) {
  message = r.i16();
  argument = r.i16();
  return r.ok();
}

// ---- Command list ----

namespace {

// The entry is a bare allocation that the caller must put into a list. Callers therefore test the
// list before building one.
CommandMessage* new_entry(int16_t source, int16_t m, std::string text, std::string voice) {
  auto* e = new CommandMessage;
  e->id = static_cast<uint16_t>(m);
  e->source = static_cast<uint8_t>(source);
  e->text = capped(std::move(text));
  e->voice = capped(std::move(voice));
  return e;
}

}  // namespace

void PlayerShip::PostCommand(int16_t officer, int16_t m) {
  if (!command_list) return;
  const MessageInfo row = message_row(m);
  command_list->Append(new_entry(officer, m, row.Text(), row.Voice()));
}

void PlayerShip::PostCommandFormatted(int16_t officer, int16_t m, int16_t f) {
  if (!command_list) return;
  const MessageInfo row = message_row(m);
  const MessageInfo format = message_row(f);
  // Row f supplies the sentence and row m the words put into it: "%s is down" with "Radar" gives
  // "Radar is down". The entry keeps m as its id, and the voice of m plays before that of f.
  CommandMessage* e = new_entry(officer, m, format_report(format.Text(), row.Text()), row.Voice());
  e->voice2 = capped(format.Voice());
  command_list->Append(e);
}

namespace {

// The index must already have passed is_pilot, as it selects from the code table unchecked. Only
// the voice name is formatted: for pilot 2, "A%s" becomes "AHE".
CommandMessage* pilot_report(int16_t pilot, int16_t m) {
  const MessageInfo row = message_row(m);
  return new_entry(static_cast<int16_t>(kFirstPilot + pilot), m, row.Text(),
                   format_report(row.Voice(), kPilotCodes[pilot]));
}

bool is_pilot(int16_t pilot) { return pilot >= 0 && pilot < kPilots; }

}  // namespace

void PlayerShip::PostPilotReport(int16_t pilot, int16_t m) {
  if (command_list && is_pilot(pilot)) command_list->Append(pilot_report(pilot, m));
}

void PlayerShip::PrependPilotReport(int16_t pilot, int16_t m) {
  if (command_list && is_pilot(pilot)) command_list->Prepend(pilot_report(pilot, m));
}

int PlayerShip::CommandCount() {
  if (!command_list) return 0;
  // Counting moves the cursor back to the first entry, so calling this in the middle of a walk
  // restarts it.
  command_list->Rewind();
  return command_list->Count();
}

namespace {

const char* text_of(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace

int16_t PlayerShip::CurrentCommandSource() const {
  const CommandMessage* e = command_list ? command_list->Current() : nullptr;
  return e ? e->source : kNoPerson;
}

const char* PlayerShip::CurrentCommandTitle() const {
  const CommandMessage* e = command_list ? command_list->Current() : nullptr;
  // The pointer leads into the entry's own string, so it must be used or copied before the entry
  // is dropped.
  return e ? text_of(e->text) : nullptr;
}

const char* PlayerShip::CurrentCommandText() const {
  const CommandMessage* e = command_list ? command_list->Current() : nullptr;
  // What this returns is the entry's first voice sample; the shown text comes from
  // CurrentCommandTitle.
  return e ? text_of(e->voice) : nullptr;
}

const char* PlayerShip::CurrentCommandDetail() const {
  const CommandMessage* e = command_list ? command_list->Current() : nullptr;
  return e ? text_of(e->voice2) : nullptr;
}

void PlayerShip::DropCurrentCommand() {
  if (command_list) command_list->RemoveCurrent();
}

// ---- Check list ----

namespace {

// The first entry equal to (message, argument); the walk leaves the list's cursor alone.
CheckEntry* find_check(const CheckList* list, int16_t message, int16_t argument) {
  if (!list) return nullptr;
  const CheckEntry wanted{message, argument};
  for (CheckEntry* e : *list)
    if (*e == wanted) return e;
  return nullptr;
}

}  // namespace

int PlayerShip::IsCheckedFor(int16_t message, int16_t argument) const {
  return find_check(check_list, message, argument) ? 1 : 0;
}

void PlayerShip::AddCheckFor(int16_t message, int16_t argument) {
  // Equal entries are not filtered out here, and removal takes only the first match, so a pair
  // added twice stays checked after one removal.
  if (check_list) check_list->Append(new CheckEntry{message, argument});
}

void PlayerShip::RemoveCheckFor(int16_t message, int16_t argument) {
  if (CheckEntry* e = find_check(check_list, message, argument)) check_list->Remove(e);
}

void PlayerShip::ReportOnce(int16_t officer, int16_t m) {
  if (IsChecked(m)) return;
  PostCommand(officer, m);
  AddCheck(m);
}

void PlayerShip::ClearReport(int16_t m) {
  if (IsChecked(m)) RemoveCheck(m);
}
