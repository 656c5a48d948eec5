// The renderer's small 2D modules for the 8-bit frame buffer, beside the clipped line and the
// scaled blit (gfx/framebuffer.h) and the ramps (render/ramps.h): the run-length decoders of
// the animation frames and the span filler of one-colour screen polygons.
#pragma once
#include <cstdint>

// Run-length data: a control byte c; with bit 7 set, a fill run of ((c & 0x7F) x 256 + the next
// byte) copies of the byte after that; otherwise c literal bytes follow.
// Decodes into dst until dst_end is reached. A run that crosses dst_end, or data that ends
// (src_end) inside a run, is cut there.
void rle_decode(uint8_t* dst, uint8_t* dst_end, const uint8_t* src, const uint8_t* src_end);
// The same over an existing picture: decoded values of 0 leave the destination as it is.
void rle_decode_transparent(uint8_t* dst, uint8_t* dst_end, const uint8_t* src, const uint8_t* src_end);

// Fills, on each row from first to last, the pixels between a[row] and b[row] inclusive (in
// either order) with the colour, through the row table. Nothing happens when first > last
// compared unsigned. Rows and columns outside the frame buffer's size are left out; the edge
// tables are read only for rows inside it.
void flat_spans(int first, int last, int colour, const int* a, const int* b, uint8_t* const* rows);
