// Fixture of the drawing tests: an open frame buffer, cleared, with the full clip window.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/framebuffer.h"

class ClearFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gl_open();
    // The whole block, spare bytes and second buffer included, starts clear so that stray
    // writes show.
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    std::memset(g_save_buffer, 0, kFrameBufferBytes);
    clip_reset();
  }
  void TearDown() override {
    clip_reset();
    gl_close();
  }
  // Nothing was written past the picture: the spare bytes and the second buffer stay clear.
  static void expect_nothing_past_picture() {
    const size_t picture = size_t(kScreenWidth) * kScreenHeight;
    for (size_t i = picture; i < kFrameBufferBytes; ++i) ASSERT_EQ(g_frame_buffer[i], 0) << i;
    for (size_t i = 0; i < kFrameBufferBytes; ++i) ASSERT_EQ(g_save_buffer[i], 0) << i;
  }
};
