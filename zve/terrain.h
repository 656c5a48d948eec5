// What the game uses of the terrain engine at start-up, shutdown and the options visit.
#pragma once

// Start-up of the terrain engine: view defaults, the visibility preset, the engine's own
// start-up with the INI file.
void terrain_init();
// Closes the planetary object file (shutdown).
void terrain_close();
// Frees the terrain map and mesh buffers (shutdown).
void terrain_free();
// Planetary visibility from settings word 29.
void set_visibility_range();
