// Where the game's data lies: the data path from KESTRAVO.INI and the nine data
// folders below it. A file in the working directory's copy of a folder wins over
// the data path; the local folders are listed once at start-up, never during play.
// On Linux the data path is a Linux path (absolute, or relative to the working
// directory); a leading drive letter ("E:") is dropped and the rest taken as the path.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

constexpr int kDataFolderCount = 9;
// Data folder indices, in the order of g_data_folders.
constexpr int kFolderRoot = 0, kFolderSte = 1, kFolderAnim = 2, kFolderZve = 3, kFolderPof = 4,
              kFolderSave = 5, kFolderScripts = 6, kFolderPics = 7, kFolderSfx = 8;
constexpr int kPathBufferSize = 1024;
// Folder prefixes by index: root, ste, anim, zve, pof, save, scripts, pics, sfx.
extern const char* const g_data_folders[kDataFolderCount];
// The data path, always ending in a backslash; ".\" when the INI names none.
extern std::string g_data_path;
// The result of the last data_file_path or find_local_file call.
extern char g_path_buffer[kPathBufferSize];

// Reads the data path from "kestravo.ini" and lists the local folders. Ends the
// program when the INI cannot be opened (-1) or the data path cannot be listed (1).
void data_paths_init();
// ".\" + folder + name for a local file, else the data path + folder + name. The text
// lives in g_path_buffer until the next call. A name that would escape the folder
// ("..") or a path that does not fit the buffer gives "", which opens nothing.
const char* data_file_path(int folder, const char* name);
// ".\" + folder + name for the first local folder holding the name, or null.
const char* find_local_file(const char* name);
void free_data_paths();
// Where the data path came from, for messages about files that were not found there.
const char* data_path_origin();

// The data path values the INI's [KESTRAVO] section gives, in file order, each in
// the form g_data_path takes (ending in a backslash).
std::vector<std::string> ini_cdrom_paths(FILE* ini);
// Lists one local folder (index) of the working directory into its name tree.
void data_paths_list_local(int folder);
