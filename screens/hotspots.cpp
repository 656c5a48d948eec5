// Hotspots: their layers, the hit test and their release.
#include <new>
#include <vector>

#include "hotspots.h"
#include "screenui.h"

// Keeps the hotspots in one singly linked list per layer, newest first. rect_hotspot and
// image_hotspot check the layer and push a record through add_hotspot. hotspot_at walks the lists
// from layer 0 up, so the lower layer wins where areas overlap and, within a layer, the newer
// hotspot. remove_hotspot and clear_hotspots unlink and free records, and both move
// g_active_text_field off a record they free.
Hotspot* g_hotspot_layers[kHotspotLayerCount] = {};

namespace {

// add_hotspot counts this down only while it is positive: 0 refuses every hotspot, a negative
// value stays as it is.
int g_hotspots_left = -1;  // see hotspot_limit_for_test

bool valid_layer(int layer) { return layer >= 0 && layer < kHotspotLayerCount; }

// Whether the image has a pixel other than its key colour at row r, column c.
bool image_holds(const ScreenImage* image, int r, int c) {
  if (!image->pixels || r < 0 || c < 0 || r >= image->height || c >= image->width) return false;
  // Rows are stored bottom up: in an image 10 high, r = 0 reads stored row 9.
  return image->pixels[size_t(image->height - 1 - r) * size_t(image->width) + size_t(c)] != image->key_colour;
}

bool holds(const Hotspot* h, int y, int x) {
  if (!in_rect(y, x, h->top, h->left, h->bottom, h->right)) return false;
  return !h->image || image_holds(h->image, y - h->top, x - h->left);
}

// The text field goes with its hotspot; the image is the caller's and stays.
void free_hotspot(Hotspot* h) {
  if (h->text_field) delete h->text_field;
  delete h;
}

}  // namespace

int in_rect(int y, int x, int top, int left, int bottom, int right) {
  return top <= y && y <= bottom && left <= x && x <= right;
}

Hotspot* add_hotspot(Hotspot** list, int top, int left, int bottom, int right, int id, const ScreenImage* image,
                     HotspotProc callback) {
  if (!list || g_hotspots_left == 0) return nullptr;
  if (g_hotspots_left > 0) --g_hotspots_left;
  Hotspot* h = new (std::nothrow) Hotspot;
  if (!h) return nullptr;
  h->top = top;
  h->left = left;
  h->bottom = bottom;
  h->right = right;
  h->id = id;
  h->image = image;
  h->callback = callback;
  h->next = *list;
  *list = h;
  return h;
}

void hotspot_limit_for_test(int left) { g_hotspots_left = left; }

void remove_hotspot(int layer, Hotspot* hotspot) {
  if (!valid_layer(layer) || !hotspot) return;
  // Walking the links instead of the records lets the head be unlinked like any other. A hotspot
  // from another layer is never matched and stays where it is.
  for (Hotspot** link = &g_hotspot_layers[layer]; *link; link = &(*link)->next)
    if (*link == hotspot) {
      *link = hotspot->next;
      if (g_active_text_field == hotspot) g_active_text_field = nullptr;
      free_hotspot(hotspot);
      return;
    }
}

Hotspot* rect_hotspot(int top, int left, int bottom, int right, int layer, int id, HotspotProc callback) {
  if (!valid_layer(layer)) return nullptr;
  return add_hotspot(&g_hotspot_layers[layer], top, left, bottom, right, id, nullptr, callback);
}

Hotspot* image_hotspot(const ScreenImage* image, int y, int x, int layer, int id, HotspotProc callback) {
  if (!image || !valid_layer(layer)) return nullptr;
  // Drawn first, so the picture shows even when no hotspot can be made for it.
  draw_image(image, y, x, 1);
  // The edges are inclusive, so the rectangle reaches one row and column past the image; the
  // image test counts those as outside.
  return add_hotspot(&g_hotspot_layers[layer], y, x, y + image->height, x + image->width, id, image, callback);
}

void clear_hotspots(int layer, int all) {
  if (!valid_layer(layer)) return;
  const int last = all ? kHotspotLayerCount - 1 : layer;
  bool active_freed = false;
  for (int n = layer; n <= last; ++n) {
    Hotspot* h = g_hotspot_layers[n];
    g_hotspot_layers[n] = nullptr;
    while (h) {
      Hotspot* next = h->next;
      // Compared before the record is freed. The next field is chosen only after all the layers
      // are emptied, so it cannot be one about to go.
      active_freed |= h == g_active_text_field;
      free_hotspot(h);
      h = next;
    }
  }
  if (!active_freed) return;
  g_active_text_field = nullptr;
  // The break leaves only the inner loop; the test of g_active_text_field ends the outer one.
  for (int n = 0; n < kHotspotLayerCount && !g_active_text_field; ++n)
    for (Hotspot* h = g_hotspot_layers[n]; h; h = h->next)
      if (h->flags & kHotspotTextField) {
        g_active_text_field = h;
        break;
      }
}

Hotspot* hotspot_at(int y, int x, Hotspot* const* layers, int count, int mode) {
  if (!layers) return nullptr;
  if (count > kHotspotLayerCount) count = kHotspotLayerCount;
  if (mode == 0) {
    for (int n = 0; n < count; ++n)
      for (Hotspot* h = layers[n]; h; h = h->next)
        if (!(h->flags & kHotspotPassive) && holds(h, y, x)) return h;
    return nullptr;
  }
  // Copies first: a procedure may clear the very layers being walked.
  std::vector<Hotspot> passive;
  for (int n = 0; n < count; ++n)
    for (Hotspot* h = layers[n]; h; h = h->next)
      if ((h->flags & kHotspotPassive) && h->callback) passive.push_back(*h);
  // The results are ignored, and a hotspot that an earlier procedure cleared still gets its call
  // in this pass.
  for (Hotspot& copy : passive) {
    copy.over = 0;
    copy.callback(&copy);
  }
  return nullptr;
}
