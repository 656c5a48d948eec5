// Interim command and check list entries of the officers' reports: what the player record
// creates and fills for a new ship, and the reports of the engineering (an entry keeps its
// MESSAGE row and its source). Replaced when the officer reports are built.
#pragma once
#include <cstdint>

#include "linkedlist.h"

struct CommandMessage {
  uint16_t id = 9999;
  uint8_t source = 255;
};

struct CheckEntry {
  int16_t message = 0;
  int16_t argument = 0;
};

using CommandList = LinkedList<CommandMessage>;
using CheckList = LinkedList<CheckEntry>;
