// Names of objects: what log lines, messages and displays call an object.
#pragma once

struct SpaceObject;

// The display name with the race and caste prefix; "" for null. The text lives in a buffer
// of its own, valid until the next call.
const char* object_name(const SpaceObject* object);
// The display name without the prefix.
const char* object_plain_name(const SpaceObject* object);
