// The screens' pictures: allocation, the PCX loader, grabs, blits and copies with their
// clipping, recoloured copies and the slide between two pictures.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "i32/bytes.h"
#include "i32/console.h"
#include "i32/fgemu.h"
#include "i32/mfs.h"
#include "i32/pcx.h"
#include "screenui.h"
#include "shell/shutdown.h"

// Keeps pictures as blocks of one byte per pixel, bottom row first, and moves rectangles between
// them, the library and the screen. Loading decodes a checked PCX record through a virtual buffer
// and then flips it, while grabs and draws position the fg cursor and put it back. The clipped
// copy is the core: cuts, partial draws, recoloured copies and slides compose their result with it
// in memory. An image owns its pixels, so whoever fills one releases it with free_image.
ScreenImage g_screen_background;

namespace {

// Puts the fg graphics cursor back on leaving a scope.
class CursorKeeper {
 public:
  CursorKeeper() : x_(fg_getxpos()), y_(fg_getypos()) {}
  ~CursorKeeper() { fg_move(x_, y_); }
  // A copied keeper would move the cursor back a second time, so copying is ruled out.
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

 private:
  int x_, y_;
};

bool has_pixels(const ScreenImage* image) {
  return image && image->pixels && image->width > 0 && image->height > 0;
}

uint8_t* allocate_pixels(int height, int width) {
  // The limits apply to both sides, and the product is taken in size_t. calloc leaves colour 0
  // everywhere, the colour that transparent copies skip.
  if (height < 1 || width < 1 || height > kScreenImageMaxSide || width > kScreenImageMaxSide) return nullptr;
  return static_cast<uint8_t*>(std::calloc(size_t(height) * size_t(width), 1));
}

// The first byte of row r (0 = top) from column c.
uint8_t* row_at(const ScreenImage* image, int r, int c) {
  // Rows lie bottom first: in an image 3 high and 4 wide, row 0, column 1 is at (3 - 1 - 0) * 4 +
  // 1 = 9. The caller keeps r and c inside the image.
  return image->pixels + size_t(image->height - 1 - r) * size_t(image->width) + size_t(c);
}

}  // namespace

// The decoder checks the rest (version, data, the palette at the end) and copies at most
// bytes_per_line columns a row, so a wider picture would keep columns it never wrote.
const char* pcx_record_fault(const uint8_t* data, size_t size, int* width, int* height) {
  ByteReader in(data, size);
  v_PcxHeader header;
  if (!read_pcx_header(in, &header)) return "shorter than its header";
  if (header.version != kPcxVersion) return "not a version 5 PCX";
  *width = int(header.xmax) - int(header.xmin) + 1;
  *height = pcx_rows(header);
  // The extents are inclusive, so xmin 0 and xmax 319 give 320 columns; reversed extents arrive
  // here as zero or less.
  if (*width < 1 || *height < 1) return "no picture in its extents";
  if (*width > header.bytes_per_line) return "wider than its rows";
  // This is the same limit as in allocate_pixels, so a later null from there means that memory ran
  // out.
  if (*width > kScreenImageMaxSide || *height > kScreenImageMaxSide) return "larger than a screen picture may be";
  return nullptr;
}

namespace {

// The detailed reason goes only to stderr. Since this never returns, the loader can use its data
// after the checks without another branch.
[[noreturn]] void missing_picture(const char* name, const char* why) {
  if (why) i_fprintf(stderr, "Picture %s refused: %s\n", name, why);
  frontend_fatal_error((std::string("Could not find ") + name).c_str());
}

}  // namespace

void create_image(ScreenImage* image, const ScreenImage* source, int height, int width) {
  if (!image) return;
  *image = ScreenImage{};
  // A source overrides the height and width arguments, which is why callers with a source pass 0
  // for both.
  if (source) {
    height = source->height;
    width = source->width;
  }
  image->pixels = allocate_pixels(height, width);
  if (!image->pixels) return;
  image->height = height;
  image->width = width;
  if (has_pixels(source)) std::memcpy(image->pixels, source->pixels, size_t(height) * size_t(width));
}

void free_image(ScreenImage* image) {
  if (!image) return;
  std::free(image->pixels);
  *image = ScreenImage{};
}

// Releases the old picture first, so image stays empty on a path that returns early. A missing or
// refused record ends the program, but a failed allocation or buffer definition just returns.
void load_image_pcx(int library, const char* name, ScreenImage* image, uint8_t* palette) {
  free_image(image);
  MfsSlot* slot = MfsFindEntry(library, name);
  const uint8_t* data = slot ? DerefLink(library, slot) : nullptr;
  if (!data) missing_picture(name, nullptr);
  const size_t size = slot->size;
  int width = 0, height = 0;
  if (const char* fault = pcx_record_fault(data, size, &width, &height)) missing_picture(name, fault);
  v_PcxHeader header;
  ByteReader in(data, size);
  read_pcx_header(in, &header);
  // The record is copied: the library's cache holds it only until the next read.
  fg_imagebuf(data, unsigned(size));
  uint8_t* pixels = allocate_pixels(height, width);
  const int handle = pixels ? fg_vbdefine(pixels, width, height) : -1;
  int refused = 0;
  if (handle >= 0) {
    // The keeper's scope ends after the virtual buffer is closed, so the cursor goes back once
    // drawing no longer targets that buffer.
    CursorKeeper keep;
    fg_vbopen(handle);
    fg_move(0, 0);
    refused = fg_loadpcx("", 0);
    fg_vbclose();
    fg_vbundef(handle);
  }
  fg_imagebuf(nullptr, 0);
  if (handle < 0) {
    std::free(pixels);
    return;
  }
  if (refused) {
    std::free(pixels);
    missing_picture(name, "its data does not decode");
  }
  // The decoder took the record whole, palette block included, so the end holds the palette.
  const int depth = header.bits_per_pixel * header.color_planes;
  // The shift brings 8-bit components into the 0-63 range: 255 becomes 63. With 8 bits per pixel
  // 768 bytes are filled, with 4 only the first 48, and at other depths the caller's palette is
  // untouched.
  if (palette && depth == 8)
    for (size_t i = 0; i < 768; ++i) palette[i] = data[size - 768 + i] >> 2;
  else if (palette && depth == 4)
    for (size_t i = 0; i < 48; ++i) palette[i] = header.palette16[i] >> 2;
  // Decoding leaves the top row first; the flip gives the bottom-first order that row_at and the
  // draws expect.
  fg_invert(pixels, width, height);
  image->pixels = pixels;
  image->width = width;
  image->height = height;
}

// A buffer_size of 0 replaces the image's pixels with a new block. Any other value reuses the
// present block, provided that it holds height * width bytes; otherwise the image is left as it
// was and 0 is returned.
int grab_image(ScreenImage* image, int y, int x, int height, int width, size_t buffer_size) {
  if (!image || height < 1 || width < 1) return 0;
  const size_t need = size_t(height) * size_t(width);
  if (buffer_size != 0) {
    if (buffer_size < need || !image->pixels) return 0;
  } else {
    free_image(image);
    image->pixels = allocate_pixels(height, width);
    if (!image->pixels) return 0;
  }
  image->height = height;
  image->width = width;
  CursorKeeper keep;
  // The cursor marks the lower left corner: a grab at y 10 with height 5 starts from row 14.
  fg_move(x, y + height - 1);
  fg_getimage(image->pixels, width, height);
  return 1;
}

void draw_image(const ScreenImage* image, int y, int x, int transparent) {
  if (!has_pixels(image)) return;
  CursorKeeper keep;
  fg_move(x, y + image->height - 1);
  if (transparent)
    fg_drwimage(image->pixels, image->width, image->height);
  else
    fg_putimage(image->pixels, image->width, image->height);
}

void draw_image_part(const ScreenImage* image, int source_y, int source_x, int height, int width, int y, int x,
                     int transparent) {
  if (!has_pixels(image)) return;
  // A negative source start moves to 0 without shortening the part or shifting where it lands,
  // unlike a negative destination in copy_image_part.
  source_y = std::max(source_y, 0);
  source_x = std::max(source_x, 0);
  height = std::min(height, image->height - source_y);
  width = std::min(width, image->width - source_x);
  if (height < 1 || width < 1) return;
  ScreenImage under;
  // The screen under the part is grabbed first, so a transparent copy leaves it in the holes and
  // the result can be drawn opaque.
  if (!grab_image(&under, y, x, height, width, 0)) return;
  copy_image_part(&under, image, source_y, source_x, height, width, 0, 0, transparent);
  draw_image(&under, y, x, 0);
  free_image(&under);
}

void copy_image_part(ScreenImage* destination, const ScreenImage* source, int source_y, int source_x, int height,
                     int width, int destination_y, int destination_x, int transparent) {
  if (!has_pixels(destination) || !has_pixels(source)) return;
  source_y = std::max(source_y, 0);
  source_x = std::max(source_x, 0);
  height = std::min(height, source->height - source_y);
  width = std::min(width, source->width - source_x);
  // What falls above or left of the destination is dropped: the source moves on with it.
  if (destination_y < 0) {
    // With destination_y -5 and height 12, 7 rows remain, read from 5 rows further down the source
    // and written from row 0. A negative remainder is caught by the size check below.
    height += destination_y;
    source_y -= destination_y;
    destination_y = 0;
  }
  if (destination_x < 0) {
    width += destination_x;
    source_x -= destination_x;
    destination_x = 0;
  }
  if (destination_y >= destination->height || destination_x >= destination->width) return;
  height = std::min(height, destination->height - destination_y);
  width = std::min(width, destination->width - destination_x);
  if (height < 1 || width < 1) return;
  for (int r = 0; r < height; ++r) {
    const uint8_t* from = row_at(source, source_y + r, source_x);
    uint8_t* to = row_at(destination, destination_y + r, destination_x);
    // Whole rows are copied with memcpy, so source and destination must not share pixels.
    if (!transparent) {
      std::memcpy(to, from, size_t(width));
      continue;
    }
    for (int c = 0; c < width; ++c)
      if (from[c]) to[c] = from[c];
  }
}

int cut_image(const ScreenImage* source, ScreenImage* image, int y, int x, int height, int width) {
  // Whatever the source does not cover stays colour 0. The result is 1 even when nothing could be
  // allocated, so callers look at the pixels; the old contents of image are not released here.
  create_image(image, nullptr, height, width);
  copy_image_part(image, source, y, x, height, width, 0, 0, 0);
  return 1;
}

void double_image(const ScreenImage* source, ScreenImage* image) {
  free_image(image);
  if (!source || !source->pixels) return;
  create_image(image, nullptr, source->height * 2, source->width * 2);
  if (!image->pixels) return;
  // Each source pixel fills a 2 by 2 block: row 5, column 3 of the result reads row 2, column 1.
  // The target was freed at the start, so it must not be the source itself.
  for (int r = 0; r < image->height; ++r)
    for (int c = 0; c < image->width; ++c)
      image->pixels[size_t(image->height - 1 - r) * size_t(image->width) + size_t(c)] =
          source->pixels[size_t(source->height - 1 - r / 2) * size_t(source->width) + size_t(c / 2)];
}

namespace {

// A copy of the image with one colour replaced.
ScreenImage recoloured(const ScreenImage* image, int from, int to) {
  ScreenImage copy;
  create_image(&copy, image, 0, 0);
  // A failed copy has both sides 0, so the loop does not run. The caller owns the returned pixels.
  const size_t n = size_t(copy.width) * size_t(copy.height);
  for (size_t i = 0; i < n; ++i)
    if (copy.pixels[i] == from) copy.pixels[i] = uint8_t(to);
  return copy;
}

}  // namespace

void copy_image_recoloured(ScreenImage* destination, const ScreenImage* source, int y, int x, int from, int to,
                           int transparent) {
  if (!has_pixels(source)) return;
  // Colours change before the transparency test: a to of 0 turns those pixels into holes, and a
  // from of 0 fills the holes.
  ScreenImage copy = recoloured(source, from, to);
  copy_image_part(destination, &copy, 0, 0, copy.height, copy.width, y, x, transparent);
  free_image(&copy);
}

void draw_image_recoloured(const ScreenImage* image, int y, int x, int from, int to, int transparent) {
  if (!has_pixels(image)) return;
  ScreenImage copy = recoloured(image, from, to);
  draw_image(&copy, y, x, transparent);
  free_image(&copy);
}

void slide_images(const ScreenImage* a, const ScreenImage* b, int y, int x, int step) {
  if (!a || !b) return;
  ScreenImage background, frame;
  cut_image(&g_screen_background, &background, y, x, a->height, a->width);
  create_image(&frame, &background, 0, 0);
  // A positive step moves a out to the left while b enters from the right; a negative one moves a
  // to the right. For width 100 and step 30 the offsets are 0, 30, 60, 90; for -30 they are 100,
  // 70, 40, 10.
  const ScreenImage* first = step >= 0 ? a : b;
  const ScreenImage* second = step >= 0 ? b : a;
  int offset = step >= 0 ? 0 : a->width;
  // A step of 0 would never get anywhere: the slide then ends at once on b.
  for (int progress = 0; step != 0 && progress < a->width; progress += std::abs(step)) {
    copy_image_part(&frame, first, 0, offset, first->height, first->width, 0, 0, 1);
    copy_image_part(&frame, second, 0, 0, second->height, offset, 0, second->width - offset, 1);
    draw_image(&frame, y, x, 0);
    // The next pictures are laid on transparently, so without this reset the pixels of the
    // previous position would show through their holes.
    copy_image_part(&frame, &background, 0, 0, background.height, background.width, 0, 0, 0);
    offset += step;
  }
  copy_image_part(&frame, b, 0, 0, b->height, b->width, 0, 0, 1);
  draw_image(&frame, y, x, 0);
  free_image(&background);
  free_image(&frame);
}
