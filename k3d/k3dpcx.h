// The 3D library's PCX loaders, from a disk file and from a library record, into the platform
// layer's image record. The pixels are decoded before the version is tested, rows at the
// header's bytes per line cut to the width. An image that already has a buffer (a malloc
// block of image_size bytes) keeps it when the size is right and is resized otherwise.
#pragma once

#include "i32/pcx.h"

// 1; 0 when the file cannot be read, its extents are refused or its version is not 5. The
// palette is the file's last 768 bytes shifted right by 2, when asked for.
int k3dLoadPcxFile(const char* path, v_Pcx* image, int with_palette);
// The same from the libraries' record of the name; the pixel count instead of 1.
int k3dLoadPcxResource(const char* name, v_Pcx* image, int with_palette);
