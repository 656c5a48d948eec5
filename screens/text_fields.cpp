// Text fields: typing into a hotspot's caller-owned buffer under a mask, and the key queue as
// the screens read it.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "hotspots.h"
#include "i32/fgemu.h"
#include "i32/input.h"
#include "screentext.h"
#include "screenui.h"

Hotspot* g_active_text_field = nullptr;
int g_screen_key = 0;

namespace {

constexpr int kCursorColour = 254;
constexpr int kTextRowBelowField = 10;
constexpr int kFieldHeight = 14;

// Screen pictures saved with Ctrl+G so far.
int g_photo_count = 0;

// Key codes keep the scan code and character; the platform's modifier bits above go.
int read_key() { return c_GetScanCode() & 0xFFFF; }

bool suits(char mask, int character) {
  switch (mask) {
    case '9': return character >= '0' && character <= '9';
    case 'A': return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
    case 'X': return character >= 32 && character < 127;
    default: return false;
  }
}

int mask_length(const TextField* field) { return field->mask ? int(std::strlen(field->mask)) : 0; }

// Prints one character at the field's cursor in a colour, keeping the current colour.
void print_char_in(const TextField* field, char character, int colour) {
  const char text[2] = {character, 0};
  const int before = fg_getcolor();
  fg_setcolor(colour);
  print_at(text, field->cursor_x, field->text_y);
  fg_setcolor(before);
}

void save_screen_picture() {
  char name[32];
  std::snprintf(name, sizeof name, ".\\PICS\\PHOTO%03d.PCX", ++g_photo_count);
  fg_makepcx(0, 639, 0, 479, name);
}

}  // namespace

void draw_text_cursor(const TextField* field) {
  if (!field) return;
  const int before = fg_getcolor();
  fg_setcolor(kCursorColour);
  print_at("_", field->cursor_x, field->text_y);
  fg_setcolor(before);
}

void erase_text_cursor(const TextField* field) {
  if (!field) return;
  const int before = fg_getcolor();
  fg_setcolor(field->erase_colour);
  print_at("_", field->cursor_x, field->text_y);
  fg_setcolor(before);
}

Hotspot* add_text_field(int y, int x, const char* mask, char* buffer, int layer, int id, HotspotProc callback) {
  flush_keys();
  if (!mask) mask = "";
  Hotspot* h = rect_hotspot(y, x, y + kFieldHeight, x + text_width(mask), layer, id, callback);
  if (!h) return nullptr;
  h->flags |= kHotspotTextField;
  TextField* field = buffer ? new (std::nothrow) TextField : nullptr;
  if (!field) return h;
  // The buffer holds the mask's length + 1 bytes: a longer text is cut to the mask.
  const size_t limit = std::strlen(mask);
  const size_t length = strnlen(buffer, limit + 1);
  if (length > limit) buffer[limit] = 0;
  field->buffer = buffer;
  field->mask = mask;
  field->text_y = y + kTextRowBelowField;
  field->text_colour = fg_getcolor();
  field->erase_colour = fg_getpixel(x, y);
  field->cursor_x = x + text_width(buffer);
  field->length = int(std::strlen(buffer));
  field->owner = h;
  h->text_field = field;
  print_at(buffer, x, field->text_y);
  draw_text_cursor(field);
  fg_setcolor(field->text_colour);
  if (g_active_text_field) erase_text_cursor(g_active_text_field->text_field);
  g_active_text_field = h;
  return h;
}

int text_field_key(TextField* field, int key) {
  if (!field || !field->buffer) return 0;
  hide_mouse();
  int result = 0;
  if (key == kKeyEsc) {
    erase_text_cursor(field);
    field->buffer[0] = 0;
    result = -1;
  } else if (key == kKeyEnter) {
    erase_text_cursor(field);
    field->buffer[field->length] = 0;
    result = 1;
  } else if (key == kKeyBackspace) {
    if (field->length > 0) {
      erase_text_cursor(field);
      --field->length;
      const char removed[2] = {field->buffer[field->length], 0};
      field->cursor_x -= text_width(removed);
      print_char_in(field, removed[0], field->erase_colour);
      // The buffer always holds what the field shows, so an OK button reads the shorter text.
      field->buffer[field->length] = 0;
      draw_text_cursor(field);
    }
  } else {
    // The screens' font has capitals only: a letter typed in lower case is kept as its capital.
    const char character = char(std::toupper(key & 0xFF));
    if (field->length < mask_length(field) && suits(field->mask[field->length], character)) {
      erase_text_cursor(field);
      print_char_in(field, character, field->text_colour);
      const char text[2] = {character, 0};
      field->cursor_x += text_width(text);
      draw_text_cursor(field);
      field->buffer[field->length++] = character;
      field->buffer[field->length] = 0;
    }
  }
  show_mouse();
  return result;
}

int poll_text_keys(Hotspot* active) {
  if (!c_ScanCodeReady()) return 0;
  const int key = read_key();
  if (active && active->text_field) return text_field_key(active->text_field, key);
  g_screen_key = key;
  if (key == kKeyCtrlG) save_screen_picture();
  return 0;
}

void flush_keys() {
  while (c_ScanCodeReady()) read_key();
}

void text_fields_reset() {
  g_active_text_field = nullptr;
  g_photo_count = 0;
}
