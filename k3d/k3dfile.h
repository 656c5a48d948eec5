// The 3D object library's files: its log, the .3D object loader and the library's fatal exit,
// which every part of the library ends through.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "k3d/k3drecords.h"

class ByteReader;

// The library log ("k3dlog.log"), or null while it is not open. Every log line of the library
// goes here through i_fprintf.
extern FILE* g_k3d_log;

// Where .3D files are looked for: only its last component counts in the libraries. Empty, it
// is taken from the environment variable "objects" at the next load.
extern std::string g_k3d_object_dir;

// What the running load has read so far.
struct K3dLoadState {
  K3dObject* object = nullptr;  // the object being loaded
  int version = 0;
  uint32_t unit = 0;
  const char* unit_name = nullptr;
  std::string model_name;
  int32_t texture_count = 0;    // texture coordinates handed out
  float scale = 1.0f;           // of load flag 8, set by a top-level load, kept by its groups
  bool sub_group = false;       // a sub-group is being loaded
};
extern K3dLoadState g_k3d_load;

// Loads a .3D object from the libraries with the load flags, or returns the loaded object of
// that key (the name upper-cased and cut at ".3D"). Null when the file is missing or refused
// (logged); a file's version below 9, a unit code above 7 and a sub-group that cannot be
// loaded end the program.
K3dObject* k3dLoad3D(const char* name, int32_t flags);
// The body of a .3D file after the names, into the object: null, or why it was refused.
const char* LoadObject(K3dObject* obj, ByteReader& in, int version, double divisor);

// Closes the library log and ends the program through the program-wide fatal exit.
[[noreturn]] void k3dFatalError(const char* message);
// The same with the text "message number".
[[noreturn]] void k3dFatalErrorCode(const char* message, int number);

// count zeroed items and slack_bytes more (calloc); a failure ends the program with the message.
template <class T>
T* k3dAllocZeroed(size_t count, size_t slack_bytes, const char* failure) {
  void* p = std::calloc(1, count * sizeof(T) + slack_bytes);
  if (!p) k3dFatalError(failure);
  return static_cast<T*>(p);
}

// Back to the start: no libraries, no memory files, no load (tests).
void k3dResetFileGlobals();
