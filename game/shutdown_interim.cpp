// Interim shutdown until start-up is built: frees what exists so far.
#include "datapath.h"
#include "mfs.h"
#include "shutdown.h"

int g_shutdown_done = 0;
int g_quick_exit = 0;

void game_shutdown() {
  if (g_shutdown_done) return;
  g_shutdown_done = 1;
  if (g_quick_exit) return;
  MfsFreeCache();
  free_data_paths();
}

void game_mfs_fatal_hook() {
  g_quick_exit = 1;
  game_shutdown();
}
