// Fixture of the drawing tests: an open frame buffer, cleared, with the full clip window.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/framebuffer.h"

class ClearFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gl_open();
    std::memset(g_frame_buffer, 0, kFrameBufferBytes);
    clip_reset();
  }
  void TearDown() override { gl_close(); }
};
