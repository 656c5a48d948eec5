// The 3D object library's files: its log, the .3D object loader and the library's fatal exit,
// which every part of the library ends through.
#pragma once
#include <cstdint>
#include <cstdio>

#include "k3d/k3drecords.h"

// The library log ("k3dlog.log"), or null while it is not open. Every log line of the library
// goes here through i_fprintf.
extern FILE* g_k3d_log;

// Loads a .3D object by name with the load flags; null when the file is missing.
K3dObject* k3dLoad3D(const char* name, int32_t flags);

// Closes the library log and ends the program through the program-wide fatal exit.
[[noreturn]] void k3dFatalError(const char* message);
