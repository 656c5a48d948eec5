// The starter cockpit pictures as the data builder draws them from data/cockpits/, for the
// benchmarks that present through a cockpit's windows.
#pragma once

struct Bitmap;

// A new 640 x 480 bitmap of the picture of that name (null when the sources lack it), named
// after it so that the texture cache finds it.
Bitmap* bench_cockpit_art(const char* name);
