// Officer reports: the command list that queues the officers' and pilots' reports until the
// frame loop hands them to the comms window, the check list of standing reports already
// given, and the crew-file forms of both entries. The player record owns both lists; its
// report, duty-check, shift-plan and career-log operations are declared in playership.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "i32/bytes.h"
#include "linkedlist.h"

constexpr uint16_t kNoCommandId = 9999;
constexpr uint8_t kNoCommandSource = 255;
// The longest text an entry keeps: the crew file's length byte is read back as signed.
constexpr size_t kCommandTextMax = 127;

// One queued report: a MESSAGE row, who gives it, the text shown and up to two voice samples
// played in turn.
struct CommandMessage {
  uint16_t id = kNoCommandId;
  uint8_t source = kNoCommandSource;
  std::optional<std::string> text;
  std::optional<std::string> voice;
  std::optional<std::string> voice2;

  // Nothing is written for an empty entry (no id, no source or no text).
  bool IsEmpty() const { return id == kNoCommandId || source == kNoCommandSource || !text; }
  // id (2 bytes), source (1), then each text as a length byte and its characters (0: none).
  // Texts longer than kCommandTextMax are cut to it.
  void Write(ByteWriter& w) const;
  // The same order; the old texts go first. A length byte above 127 is taken as no text,
  // as the signed length reads it. False when the data runs short.
  bool Read(ByteReader& r);
};

// A standing report already given: a MESSAGE row and, for reports per system or item, the
// row or code it is about (else 0).
struct CheckEntry {
  int16_t message = 0;
  int16_t argument = 0;

  bool operator==(const CheckEntry&) const = default;
  // Its 4 bytes, little-endian.
  void Write(ByteWriter& w) const;
  bool Read(ByteReader& r);
};

using CommandList = LinkedList<CommandMessage>;
using CheckList = LinkedList<CheckEntry>;

// The pilots' two-letter codes (pilots 0-7), which name their voice samples.
constexpr const char* kPilotCodes[] = {"SC", "NI", "HE", "RO", "LA", "RG", "SH", "ST"};

// A text of the MESSAGE table with its first "%s" replaced by the argument; every other "%"
// stays as it is. Table texts are data and never reach printf.
std::string format_report(std::string_view format, std::string_view argument);
