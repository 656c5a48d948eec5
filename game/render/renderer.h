// What the game shell uses of the space renderer: the texture cache's loader, the animation
// frame index, the sky's set-up and release, and the cockpit and external views.
#pragma once

struct Bitmap;

// The loaded bitmap of that name, or the PCX image of that name from the resource library
// (or a loose local copy) as a new bitmap; null when found nowhere. Mode 2 keeps the
// image's colours and puts its palette into g_texture_palette.
Bitmap* texture_load(int library, const char* name, int mode);
// The 768-byte (6-bit) palette of the last image loaded in mode 2.
extern unsigned char g_texture_palette[768];

// Indexes the animation frames in resource library 2; 1 on success.
int animate_index_frames();
void animate_free_all();

void clouds_create();
void clouds_free();
void horizon_slots_clear();
void horizon_init();
void planet_init(int radius);
void planet_free();
void shockwave_init(int inner, int outer);

void select_cockpit_view(int view);
void set_external_view(int mode, int camera_mode);

// The cockpit art to paint next; -1 makes the next cockpit draw paint it again.
extern int g_cockpit_art;
