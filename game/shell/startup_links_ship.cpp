// Start-up's links to the player-ship library.
#include "ship/databases.h"
#include "ship/errorlog.h"
#include "ship/inifile.h"
#include "ship/playership.h"
#include "startup_links.h"

int link_read_ini_file() { return read_ini_file(); }
void link_free_ini_settings() { free_ini_settings(); }
void link_set_idx_library(int library) { g_idx_library = library; }
void link_free_databases() { PlayerShip::FreeDatabases(); }
void link_set_frontend_fatal_hook(void (*fn)(const char* message)) { set_frontend_fatal_hook(fn); }
