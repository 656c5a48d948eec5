// The screen-art kit: parsing the step lists and drawing them.
#include "screen_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "pictures_data.h"
#include "portraits_data.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// One parsed step. n and words are filled in the order read but counted apart, so an index into n
// skips the words between: in "arrow 0 0 9 9 up 15" the colour 15 is n[4]. check() and draw() rely
// on these positions.
struct Step {
  int line = 0;
  std::string op;
  std::vector<int> n;
  std::vector<std::string> words;
  std::string text;
};

// What each step takes: i a number, w a word, t the rest of the line.
struct StepForm {
  const char* op;
  const char* form;
};
constexpr StepForm kForms[] = {
    {"fill", "i"},          {"panel", "iiiii"},   {"bevel", "iiiiiii"}, {"line", "iiiii"},
    {"gradient", "iiiiiiw"}, {"stars", "iiiiiiii"}, {"arrow", "iiiiwi"}, {"label", "iiwiiwt"},
    {"paste", "wiiw"},       {"disc", "iiiii"},     {"globe", "iiiiiii"}, {"orbit", "iiiiii"},
    {"grid", "iiiiiii"},    {"face", "iiiiiiiii"},
};

// The canvas of one picture or frame, and where it is in its video.
struct Canvas {
  int width = 0, height = 0;
  std::vector<uint8_t>& pixels;
  int frame = 0, frames = 1;

  void put(int x, int y, int colour) {
    // Points off the canvas are dropped, so a shape may hang over the edge.
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * size_t(width) + size_t(x)] = uint8_t(colour);
  }
  // -1 is no palette entry, so a point off the canvas is never taken for the empty colour 0.
  int at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? pixels[size_t(y) * size_t(width) + size_t(x)] : -1;
  }
  // Both corners are included. Clipping the loops first keeps a huge box from costing more than
  // the canvas, and a box with x1 < x0 or y1 < y0 draws nothing.
  void rect(int x0, int y0, int x1, int y1, int colour) {
    for (int y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y)
      for (int x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x) put(x, y, colour);
  }
  // The turn of the video's frame, 0 to one full turn.
  double turn() const { return 2 * kPi * frame / frames; }
};

// A ramp entry for a level 0..1.
int ramp(int c0, int c1, double level) {
  level = std::clamp(level, 0.0, 1.0);
  // c0 may be above c1, which runs the ramp backwards: ramp(20, 10, 0.3) is 20 + lround(-3) = 17.
  return c0 + int(std::lround(level * (c1 - c0)));
}

void draw_line(Canvas& c, int x0, int y0, int x1, int y1, int colour) {
  // Bresenham's method, with dy kept negative and err holding the balance of the two axes. Both
  // ends are drawn, whatever the direction: (0,0) to (3,1) gives (0,0), (1,0), (2,1), (3,1).
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  for (int err = dx + dy;;) {
    c.put(x0, y0, colour);
    if (x0 == x1 && y0 == y1) return;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

// The light of a sphere's point with its normal (x right, y down, z toward the viewer).
double sphere_light(double nx, double ny, double nz) {
  const double lx = -0.5, ly = -0.6, lz = 0.62;
  // Dividing by the light's length leaves the cosine of the angle, given a unit normal. Points
  // turned away from the light get the base of 0.15.
  const double d = (nx * lx + ny * ly + nz * lz) / std::sqrt(lx * lx + ly * ly + lz * lz);
  return 0.15 + 0.85 * std::max(d, 0.0);
}

// A sphere; with grid colours, meridians every 45 degrees and parallels every 30 turned by the
// frame, the meridian at longitude 0 in the mark colour.
void draw_sphere(Canvas& c, int cx, int cy, int r, int c0, int c1, int grid, int mark) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x) {
      const double nx = double(x - cx) / r, ny = double(y - cy) / r, d2 = nx * nx + ny * ny;
      if (d2 > 1.0) continue;
      const double nz = std::sqrt(1.0 - d2);
      int colour = ramp(c0, c1, sphere_light(nx, ny, nz));
      if (grid >= 0) {
        // ny grows downward, so it is negated to make north positive. The floor of 0.2 on the
        // cosine stops the meridians' angular width from growing without limit toward the poles.
        const double latitude = std::asin(-ny), across = std::max(std::cos(latitude), 0.2);
        const double longitude = std::atan2(nx, nz) + c.turn();
        // Half widths are angles: 0.6 / r is 0.6 of a pixel along the surface, so r = 60 gives
        // 0.01 at the equator.
        const double step = kPi / 4, width = 0.6 / (r * across);
        const double from_meridian = std::abs(std::remainder(longitude, step));
        const double from_mark = std::abs(std::remainder(longitude, 2 * kPi));
        const double from_parallel = std::abs(std::remainder(latitude, kPi / 6));
        // Longitude 0 is a multiple of 45 degrees as well, so the mark has to be tested before the
        // grid.
        if (from_mark < 2 * width) colour = mark;
        else if (from_meridian < width || from_parallel < 0.6 / r) colour = grid;
      }
      c.put(x, y, colour);
    }
}

// An ellipse whose upper half passes behind what is drawn, and a spark going round it once
// over the video, always in sight, so that no two frames are alike.
void draw_orbit(Canvas& c, int cx, int cy, int rx, int ry, int colour, int spark) {
  auto plot = [&](int x, int y, int col) {
    // The lower half overwrites; the upper half fills colour 0 only, so whatever it is to pass
    // behind must be drawn by earlier steps.
    if (y >= cy || c.at(x, y) == 0) c.put(x, y, col);
  };
  // Neighbouring points lie at most 2 pi / 8, about 0.79 pixel, apart, so the outline has no gaps.
  const int points = 8 * std::max(rx, ry);
  for (int i = 0; i < points; ++i) {
    const double t = 2 * kPi * i / points;
    plot(cx + int(std::lround(rx * std::cos(t))), cy + int(std::lround(ry * std::sin(t))), colour);
  }
  // Frame 0 puts the spark at the bottom of the ellipse, as y grows downward; of four frames the
  // second has it at the left end.
  const double t = c.turn() + kPi / 2;
  const int sx = cx + int(std::lround(rx * std::cos(t))), sy = cy + int(std::lround(ry * std::sin(t)));
  // Goes through put and not plot, so the spark shows on the upper half too.
  for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) c.put(sx + dx, sy + dy, spark);
}

void draw_stars(Canvas& c, int x0, int y0, int x1, int y1, int count, int seed, int c0, int c1) {
  uint32_t state = uint32_t(seed);
  auto unit = [&state] {
    // Everything follows from the seed, so a video has the same stars in each frame. The shift
    // drops the low 8 bits and leaves a value from 0 up to but not including 1.
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
  };
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  if (w < 1 || h < 1) return;
  for (int i = 0; i < count; ++i) {
    // As unit() stays below 1, x ends at x1 at the latest. The order of the calls decides the
    // layout: each star takes x, y and level in turn.
    const int x = x0 + int(unit() * w), y = y0 + int(unit() * h);
    // The cube makes bright stars rare: 0.5 becomes 0.125, and a draw above about 0.84 is needed
    // to pass 0.6 and get the four arms.
    const double level = std::pow(unit(), 3.0);
    c.put(x, y, ramp(c0, c1, level));
    if (level > 0.6)
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) c.put(x + dx, y + dy, ramp(c0, c1, level / 2));
  }
}

void draw_arrow(Canvas& c, int x0, int y0, int x1, int y1, const std::string& direction, int colour) {
  const int w = x1 - x0 + 1, h = y1 - y0 + 1;
  const bool vertical = direction == "up" || direction == "down";
  const int length = vertical ? h : w, breadth = vertical ? w : h;
  if (length < 1 || breadth < 1) return;
  for (int i = 0; i < length; ++i) {
    // From the point (i = 0) to the base, the head widening to the whole breadth.
    const double half = length > 1 ? (breadth - 1) / 2.0 * i / (length - 1) : (breadth - 1) / 2.0;
    const double middle = (breadth - 1) / 2.0;
    // For a breadth of 7 and a length of 4, half goes 0, 1, 2, 3 and the rows fill 3-3, 2-4, 1-5
    // and 0-6. The 0.01 absorbs rounding error that could drop an edge pixel.
    const int from = int(std::ceil(middle - half - 0.01)), to = int(std::floor(middle + half + 0.01));
    for (int j = from; j <= to; ++j) {
      if (direction == "up") c.put(x0 + j, y0 + i, colour);
      else if (direction == "down") c.put(x0 + j, y1 - i, colour);
      else if (direction == "left") c.put(x0 + i, y0 + j, colour);
      else c.put(x1 - i, y0 + j, colour);
    }
  }
}

// Reads the step list into one open block at a time. A "picture" or "video" line closes the block
// before it and opens the next; the steps between are checked and kept, and finish() draws them
// together. The first failure ends the run, and items finished before it stay in art_.
class Parser {
 public:
  Parser(ScreenArt* art, std::string* error) : art_(art), error_(error) {}

  bool run(std::string_view text) {
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      // Cuts at the first #, also inside a label's text.
      if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
      std::istringstream words(line);
      std::string op;
      if (!(words >> op)) continue;
      if (op == "picture" || op == "video") {
        // Has to come before head(), which overwrites the size, frame count and steps that
        // finish() draws from.
        if (!finish()) return false;
        if (!head(op, words, number)) return false;
      } else if (!step(op, words, number)) {
        return false;
      }
    }
    return finish();
  }

 private:
  bool fail(int line, const std::string& why) {
    *error_ = "line " + std::to_string(line) + ": " + why;
    return false;
  }

  bool head(const std::string& op, std::istringstream& words, int line) {
    ScreenArtItem item;
    std::string kind;
    int count = 1;
    if (!(words >> item.name >> width_ >> height_) || !(op == "video" ? bool(words >> count) : bool(words >> kind)))
      return fail(line, op + " NAME W H " + (op == "video" ? "FRAMES" : "KIND") + " expected");
    // run() has just finished the block before this one, so find() sees every earlier name.
    if (art_->find(item.name)) return fail(line, item.name + " is made twice");
    if (width_ < 1 || width_ > kPictureWidth || height_ < 1 || height_ > kPictureHeight)
      return fail(line, "a size within 1-640 x 1-480 expected");
    if (op == "video") {
      item.kind = ScreenArtItem::Kind::kVideo;
      if (count < 1 || count > 0xFFFF) return fail(line, "1 to 65535 frames expected");
    } else if (kind == "full") {
      item.kind = ScreenArtItem::Kind::kFull;
      if (width_ != kPictureWidth || height_ != kPictureHeight) return fail(line, "a full picture is 640 x 480");
    } else if (kind == "overlay") {
      item.kind = ScreenArtItem::Kind::kOverlay;
    } else if (kind == "piece") {
      item.kind = ScreenArtItem::Kind::kPiece;
    } else {
      return fail(line, "kind full, overlay or piece expected");
    }
    frames_ = count;
    head_line_ = line;
    steps_.clear();
    open_ = std::move(item);
    have_open_ = true;
    return true;
  }

  bool step(const std::string& op, std::istringstream& words, int line) {
    if (!have_open_) return fail(line, "a step before the first picture");
    const StepForm* form = std::find_if(std::begin(kForms), std::end(kForms), [&](const StepForm& f) { return op == f.op; });
    if (form == std::end(kForms)) return fail(line, "unknown step " + op);
    Step s;
    s.line = line;
    s.op = op;
    // In "label 20 30 left 2 15 small Hello" the form iiwiiwt gives n = 20, 30, 2, 15, words =
    // left, small, and the text Hello.
    for (const char* f = form->form; *f; ++f) {
      if (*f == 'i') {
        int v;
        if (!(words >> v)) return fail(line, op + ": a number expected");
        s.n.push_back(v);
      } else if (*f == 'w') {
        std::string w;
        if (!(words >> w)) return fail(line, op + ": a word expected");
        s.words.push_back(w);
      } else {
        // Takes the rest of the line with its inner blanks; blanks and a carriage return at the
        // end go.
        std::getline(words >> std::ws, s.text);
        while (!s.text.empty() && (s.text.back() == ' ' || s.text.back() == '\r')) s.text.pop_back();
        if (s.text.empty()) return fail(line, op + ": text expected");
      }
    }
    std::string extra;
    if (words >> extra) return fail(line, op + ": more than it takes (" + extra + ")");
    // draw() indexes and looks up without tests of its own, so a step is kept only once check()
    // has passed it.
    if (!check(s)) return false;
    steps_.push_back(std::move(s));
    return true;
  }

  static bool is_colour(int v) { return v >= 0 && v <= 255; }

  bool check(const Step& s) {
    // The colours of each step by the positions of its numbers.
    std::vector<int> colours;
    const std::vector<int>& n = s.n;
    const std::string& op = s.op;
    if (op == "fill") colours = {n[0]};
    else if (op == "panel" || op == "line") colours = {n[4]};
    else if (op == "grid") colours = {n[6]};
    else if (op == "bevel") colours = {n[4], n[5]};
    else if (op == "gradient" || op == "stars" || op == "disc") colours = {n[n.size() - 2], n[n.size() - 1]};
    else if (op == "arrow") colours = {n[4]};
    else if (op == "label") colours = {n[3]};
    else if (op == "globe") colours = {n[3], n[4], n[5], n[6]};
    else if (op == "orbit") colours = {n[4], n[5]};
    else if (op == "face") colours = {n[3], n[4], n[5], n[6], n[7], n[8]};
    for (int c : colours)
      if (!is_colour(c)) return fail(s.line, op + ": colour " + std::to_string(c) + " is no palette entry");
    if (op == "gradient" && s.words[0] != "down" && s.words[0] != "across")
      return fail(s.line, "gradient: down or across expected");
    if (op == "arrow" && s.words[0] != "up" && s.words[0] != "down" && s.words[0] != "left" && s.words[0] != "right")
      return fail(s.line, "arrow: up, down, left or right expected");
    if (op == "stars" && (n[4] < 0 || n[4] > 100000)) return fail(s.line, "stars: 0 to 100000 expected");
    if (op == "grid" && (n[4] < 0 || n[5] < 0)) return fail(s.line, "grid: spacings of 0 or more expected");
    if ((op == "disc" || op == "globe") && n[2] < 1) return fail(s.line, op + ": a radius of 1 or more expected");
    if (op == "orbit" && (n[2] < 1 || n[3] < 1)) return fail(s.line, "orbit: radii of 1 or more expected");
    if (op == "face")
      for (size_t k = 3; k < 9; k += 2)
        if (n[k] < 1 || n[k] > n[k + 1] || n[k + 1] >= kScreenCycleFirst)
          return fail(s.line, "face: ramps FIRST LAST within 1-245 expected");
    if (op == "label") {
      if (s.words[0] != "left" && s.words[0] != "centre" && s.words[0] != "right")
        return fail(s.line, "label: left, centre or right expected");
      if (n[2] < 1 || n[2] > 8) return fail(s.line, "label: a scale of 1 to 8 expected");
      if (!art_->fonts.count(s.words[1])) return fail(s.line, "label: no font " + s.words[1]);
    }
    if (op == "paste") {
      // find() knows finished blocks only, so a block cannot paste itself or a later one. A video
      // is refused, since its pixels lie in movie and not in picture.
      const ScreenArtItem* item = art_->find(s.words[0]);
      if (!item || item->kind == ScreenArtItem::Kind::kVideo)
        return fail(s.line, "paste: no picture " + s.words[0] + " made before");
      if (s.words[1] != "opaque" && s.words[1] != "clear") return fail(s.line, "paste: opaque or clear expected");
    }
    return true;
  }

  void draw(const Step& s, Canvas& c) {
    const std::vector<int>& n = s.n;
    const std::string& op = s.op;
    if (op == "fill") {
      c.rect(0, 0, c.width - 1, c.height - 1, n[0]);
    } else if (op == "panel") {
      c.rect(n[0], n[1], n[2], n[3], n[4]);
    } else if (op == "bevel") {
      for (int i = 0; i < n[6]; ++i) {
        // Each pass draws one ring further in. The lower left and upper right corners keep n[4],
        // as the other two edges start a pixel later.
        const int x0 = n[0] + i, y0 = n[1] + i, x1 = n[2] - i, y1 = n[3] - i;
        c.rect(x0, y0, x1, y0, n[4]);
        c.rect(x0, y0, x0, y1, n[4]);
        c.rect(x0 + 1, y1, x1, y1, n[5]);
        c.rect(x1, y0 + 1, x1, y1, n[5]);
      }
    } else if (op == "line") {
      draw_line(c, n[0], n[1], n[2], n[3], n[4]);
    } else if (op == "grid") {
      // The spacing is tested in the loop condition, so 0 gives no lines that way instead of a
      // loop without end. 0 to 100 by 25 gives five lines.
      for (int x = n[0]; n[4] > 0 && x <= n[2]; x += n[4]) c.rect(x, n[1], x, n[3], n[6]);
      for (int y = n[1]; n[5] > 0 && y <= n[3]; y += n[5]) c.rect(n[0], y, n[2], y, n[6]);
    } else if (op == "gradient") {
      const bool down = s.words[0] == "down";
      // The last row or column gets the full level: 10 to 14 gives 0, 0.25, 0.5, 0.75 and 1. A box
      // one deep has span 0 and takes n[4].
      const int span = down ? n[3] - n[1] : n[2] - n[0];
      for (int y = n[1]; y <= n[3]; ++y)
        for (int x = n[0]; x <= n[2]; ++x) {
          const int along = down ? y - n[1] : x - n[0];
          c.put(x, y, ramp(n[4], n[5], span > 0 ? double(along) / span : 0.0));
        }
    } else if (op == "stars") {
      draw_stars(c, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
    } else if (op == "arrow") {
      draw_arrow(c, n[0], n[1], n[2], n[3], s.words[0], n[4]);
    } else if (op == "label") {
      const FgfFont& font = art_->fonts.at(s.words[1]);
      const int width = picture_text_width(font, s.text, n[2]);
      const int x = s.words[0] == "left" ? n[0] : s.words[0] == "centre" ? n[0] - width / 2 : n[0] - width;
      PcxPicture picture;
      picture.width = c.width;
      picture.height = c.height;
      // picture_text draws on a PcxPicture, so the pixels are lent to one by swap and taken back
      // after, without a copy. The canvas is empty in between.
      picture.pixels.swap(c.pixels);
      picture_text(picture, font, s.text, x, n[1], n[2], n[3]);
      c.pixels.swap(picture.pixels);
    } else if (op == "paste") {
      const PcxPicture& piece = art_->find(s.words[0])->picture;
      const bool clear = s.words[1] == "clear";
      for (int y = 0; y < piece.height; ++y)
        for (int x = 0; x < piece.width; ++x) {
          const int v = piece.pixels[size_t(y) * size_t(piece.width) + size_t(x)];
          // In an opaque paste 0 is written as well and wipes what lies under it.
          if (v || !clear) c.put(n[0] + x, n[1] + y, v);
        }
    } else if (op == "disc") {
      draw_sphere(c, n[0], n[1], n[2], n[3], n[4], -1, -1);
    } else if (op == "globe") {
      draw_sphere(c, n[0], n[1], n[2], n[3], n[4], n[5], n[6]);
    } else if (op == "orbit") {
      draw_orbit(c, n[0], n[1], n[2], n[3], n[4], n[5]);
    } else if (op == "face") {
      PortraitSpec face;
      face.seed = uint32_t(n[2]);
      face.skin = {n[3], n[4]};
      face.hair = {n[5], n[6]};
      face.uniform = {n[7], n[8]};
      const PcxPicture p = portrait_picture(face, art_->palette);
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
          if (const int v = p.pixels[size_t(y) * size_t(p.width) + size_t(x)]) c.put(n[0] + x, n[1] + y, v);
    }
  }

  // Draws the open block.
  bool finish() {
    if (!have_open_) return true;
    have_open_ = false;
    ScreenArtItem item = std::move(open_);
    const bool video = item.kind == ScreenArtItem::Kind::kVideo;
    std::vector<std::vector<uint8_t>> frames;
    // Each frame starts from colour 0 and replays all steps; only the frame number differs, so a
    // video without a globe or an orbit has equal frames.
    for (int f = 0; f < frames_; ++f) {
      std::vector<uint8_t> pixels(size_t(width_) * size_t(height_), 0);
      Canvas canvas{width_, height_, pixels, f, frames_};
      for (const Step& s : steps_) draw(s, canvas);
      // Looks at the finished pixels and not at the steps, so colours from ramps and pasted pieces
      // are caught, while one painted over is not.
      const auto cycled = std::find_if(pixels.begin(), pixels.end(),
                                       [](uint8_t v) { return v >= kScreenCycleFirst && v <= kScreenCycleLast; });
      if (cycled != pixels.end())
        return fail(head_line_, item.name + " uses colour " + std::to_string(*cycled) + ", which the screens cycle");
      frames.push_back(std::move(pixels));
    }
    if (video) {
      item.movie.width = width_;
      item.movie.height = height_;
      for (size_t f = 0; f < frames.size(); ++f) {
        AnimFrameSource frame;
        frame.pixels = std::move(frames[f]);
        frame.has_palette = f == 0;
        frame.palette = art_->palette;
        item.movie.frames.push_back(std::move(frame));
      }
    } else {
      item.picture.width = width_;
      item.picture.height = height_;
      item.picture.pixels = std::move(frames[0]);
      item.picture.palette = art_->palette;
    }
    art_->items.push_back(std::move(item));
    return true;
  }

  ScreenArt* art_;
  std::string* error_;
  ScreenArtItem open_;
  bool have_open_ = false;
  // Set by head() for the open block and read by finish(); head_line_ lets a message about the
  // whole block name its first line.
  int width_ = 0, height_ = 0, frames_ = 1, head_line_ = 0;
  std::vector<Step> steps_;
};

}  // namespace

// A picture whose name has no dot does not count as written, though later blocks can still paste
// it.
bool ScreenArtItem::written() const { return kind == Kind::kVideo || name.find('.') != std::string::npos; }

const ScreenArtItem* ScreenArt::find(const std::string& name) const {
  for (const ScreenArtItem& item : items)
    if (item.name == name) return &item;
  return nullptr;
}

// Fonts and palette have to be in art beforehand, as labels and faces use them while the text is
// read.
bool screen_art_from_text(std::string_view text, ScreenArt* art, std::string* error) {
  return Parser(art, error).run(text);
}

bool check_launch_pictures(const ScreenArt& art, std::string* error) {
  for (const char* name : {"lamenu0.pcx", "lamenu1.pcx"}) {
    const ScreenArtItem* strip = art.find(name);
    if (strip && (strip->picture.height != 12 * 23 || strip->picture.width > 320)) {
      *error = std::string(name) + ": twelve entries of 23 rows, at most 320 wide, expected";
      return false;
    }
  }
  const ScreenArtItem* sheet = art.find("pilots.pcx");
  if (!sheet) return true;
  const PcxPicture& p = sheet->picture;
  // The far corner of the last portrait: column 3 ends at 72 * 3 + 1 + 70 = 287, row 1 at 84 + 1 +
  // 74 = 159.
  if (p.width < 72 * 3 + 1 + 70 || p.height < 84 + 1 + 74) {
    *error = "pilots.pcx: eight 70 x 74 portraits at x 72 (i mod 4) + 1, y 84 (i div 4) + 1 expected";
    return false;
  }
  auto cell = [&p](int i) {
    std::vector<uint8_t> v;
    for (int y = 0; y < 74; ++y) {
      const size_t row = size_t(84 * (i / 4) + 1 + y) * size_t(p.width) + size_t(72 * (i % 4) + 1);
      v.insert(v.end(), p.pixels.begin() + long(row), p.pixels.begin() + long(row) + 70);
    }
    return v;
  };
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < i; ++j)
      if (cell(i) == cell(j)) {
        *error = "pilots.pcx: portraits " + std::to_string(j) + " and " + std::to_string(i) + " are alike";
        return false;
      }
  return true;
}

bool screens_palette_check(const PaletteImage& p, std::string* error) {
  auto rgb = [&p](int e) { return std::array<int, 3>{p[size_t(e) * 3], p[size_t(e) * 3 + 1], p[size_t(e) * 3 + 2]}; };
  auto refuse = [error](int e, const std::string& rule) {
    *error = "entry " + std::to_string(e) + ": " + rule;
    return false;
  };
  if (rgb(0) != std::array<int, 3>{0, 0, 0}) return refuse(0, "black");
  // White is 63 in each component here, not 255.
  if (rgb(255) != std::array<int, 3>{63, 63, 63}) return refuse(255, "white");
  return true;
}
