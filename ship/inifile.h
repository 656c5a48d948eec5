// The home and CD-ROM entries of KESTRAVO.INI as the player-ship library keeps them: the
// home directory holds the player-record files.
#pragma once
#include <string>
#include <string_view>

// Text after "home=", or null before read_ini_file; owned here.
extern char* g_home_dir;
// "X:\" with the drive letter after "cdrom=", or null; owned here.
extern char* g_cdrom_root;

constexpr const char* kIniFileName = "KESTRAVO.INI";

// Reads the [KESTRAVO] section of KESTRAVO.INI in the working directory. Every problem is an
// internal error (which ends the program); the result is 0.
int read_ini_file();

// "<home>\<name>" for a file of the home directory; the name alone (the working directory)
// while the home directory is unknown or empty, never a path from the file-system root.
std::string home_file_path(std::string_view name);

// "<home>\<name>" when that file exists, else "<cdrom root><name>" when that exists, else
// null. The path lives until the next call.
const char* find_data_file(const char* name);

void free_ini_settings();
