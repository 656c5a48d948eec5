// The corner video: an animation file played frame by frame on the screen's tick, drawn
// opaque or composited over what lay under it.
#include <cstdlib>
#include <cstring>

#include "anim.h"
#include "i32/fgemu.h"
#include "screenui.h"

namespace {

// Moves the fg cursor to the video's lower-left corner and back on leaving.
class AtVideo {
 public:
  // The cursor position is read before the move, and that pair is what the destructor puts back.
  // The left edge is the right edge less the width: right_x 600 with a video 100 wide puts x at
  // 500. The video must already be open, since its size is read here.
  explicit AtVideo(const VideoPlayback* v) : x_(fg_getxpos()), y_(fg_getypos()) {
    fg_move(v->right_x - v->video->width, v->reference_y + v->video->height);
  }
  ~AtVideo() { fg_move(x_, y_); }
  AtVideo(const AtVideo&) = delete;
  AtVideo& operator=(const AtVideo&) = delete;

 private:
  int x_, y_;
};

}  // namespace

int open_video(const char* path, VideoPlayback* playback, int reference_y, int right_x, int composite,
               int interval) {
  *playback = VideoPlayback{};
  playback->video = anim_open(path);
  if (!playback->video) return 0;
  playback->right_x = right_x;
  playback->reference_y = reference_y;
  playback->interval = interval;
  playback->frame_size = playback->video->width * playback->video->height;
  const size_t n = size_t(playback->frame_size);
  playback->frame_buffer = static_cast<uint8_t*>(std::calloc(n, 1));
  if (!playback->frame_buffer) {
    // close_video copes with a half-filled record: buffers not yet allocated are null, which free
    // accepts. The caller gets 0 and a cleared record.
    close_video(playback);
    return 0;
  }
  if (composite) {
    playback->saved_background = static_cast<uint8_t*>(std::calloc(n, 1));
    playback->composed_frame = static_cast<uint8_t*>(std::calloc(n, 1));
    if (!playback->saved_background || !playback->composed_frame) {
      close_video(playback);
      return 0;
    }
    video_grab_background(playback);
    // The grab above gives video_restore_background something to put back before the first step.
    // The flag makes that step grab again, so that anything drawn in between becomes part of the
    // background.
    playback->regrab = 1;
  }
  anim_to_buffer(playback->video, playback->frame_buffer);
  return 1;
}

void video_step(VideoPlayback* playback) {
  if (!playback->video || playback->paused) return;
  const int now = tick_count();
  // The distance is taken without its sign, so a tick count that jumped far back does not stall
  // the video until it catches up.
  if (std::abs(now - playback->last_frame) < playback->interval) return;
  playback->last_frame = now;
  if (playback->regrab) {
    video_grab_background(playback);
    playback->regrab = 0;
  }
  AnimFile* video = playback->video;
  anim_do_frame(video);
  {
    AtVideo at(playback);
    if (playback->saved_background) {
      const size_t n = size_t(playback->frame_size);
      // Each composition starts afresh from the background, or pixels of the frame before would
      // stay where this one is 0. Pixel value 0 is see-through, and other values cover the
      // background.
      std::memcpy(playback->composed_frame, playback->saved_background, n);
      for (size_t i = 0; i < n; ++i)
        if (playback->frame_buffer[i]) playback->composed_frame[i] = playback->frame_buffer[i];
      fg_putimage(playback->composed_frame, video->width, video->height);
    } else {
      hide_mouse();
      fg_putimage(playback->frame_buffer, video->width, video->height);
      show_mouse();
    }
  }
  anim_next_frame(video);
}

void close_video(VideoPlayback* playback) {
  std::free(playback->saved_background);
  std::free(playback->composed_frame);
  std::free(playback->frame_buffer);
  anim_close(playback->video);
  *playback = VideoPlayback{};
}

// Returns the state before the call so that a caller can put it back afterwards, as play_video
// does with the logo video.
int pause_video(VideoPlayback* playback, int paused) {
  const int before = playback->paused;
  playback->paused = paused;
  return before;
}

void video_grab_background(VideoPlayback* playback) {
  if (!playback->video || !playback->saved_background) return;
  AtVideo at(playback);
  fg_getimage(playback->saved_background, playback->video->width, playback->video->height);
}

void video_restore_background(VideoPlayback* playback) {
  if (!playback->video || !playback->saved_background) return;
  {
    AtVideo at(playback);
    fg_putimage(playback->saved_background, playback->video->width, playback->video->height);
  }
  // The screen under the video may change before it is drawn again, so the next step takes a new
  // background instead of reusing this one.
  playback->regrab = 1;
}
