// The animation code's scratch block: 0x80500 bytes allocated once at start-up, which other
// drawing code may borrow between two calls of the animation code.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kAnimWorkBufferBytes = 0x80500;

extern uint8_t* g_anim_work_buffer;

// Start-up of the animation system: allocates the scratch block (once).
void animate_init();
