// Rates scaled by the frame time. Whatever is cut off in one frame is kept for the next, so a
// second of 10-ms frames comes out as a second of 100-ms frames: a rate whose share of a short
// frame is below a unit still runs, and a per-frame "+1" counts once for each 100 ms.
#pragma once
#include <cstdint>

// The frame the formulas that step once a frame give their result for: the game's first frame.
constexpr int32_t kRateStepMs = 100;

// The whole units of numerator / denominator (denominator above 0), rounded down, with what is
// left below a unit added back from *rest and kept there for the next call: over any run of
// calls the sum is the quotient of the summed numerators. A rest that does not fit the
// denominator (it changed since) starts again from 0. The numerator is wide enough for a product
// of three 32-bit factors and a frame time; the result is held to 64 bits.
int64_t rate_carry(__int128 numerator, int64_t denominator, int64_t* rest);

// The whole units a frame of ms takes of a rate of per_ms_num / per_ms_den units a millisecond
// and units_per_step more each kRateStepMs (the "+ 1" of a formula written for one frame of that
// step), with what is below a unit carried in *rest as rate_carry does.
int64_t rate_frame(int64_t per_ms_num, int64_t per_ms_den, int64_t units_per_step, int32_t ms, int64_t* rest);

// The number of whole kRateStepMs steps that the time kept in *leftover_ms and a frame of ms
// complete; the time short of the next step stays in *leftover_ms.
int rate_steps(int32_t ms, int32_t* leftover_ms);

// What a decay that leaves keep_num / keep_den (0 < keep_num < keep_den) of v every
// kRateStepMs takes from v over a frame of ms: the same share of a second in every cut of it.
// The loss is cut toward zero and what it leaves below a unit is carried in *rest, as
// rate_carry does, so that a small v still decays in short frames. A frame of kRateStepMs
// takes v x (keep_den - keep_num) / keep_den and the rest.
int32_t rate_decay_loss(int32_t v, int keep_num, int keep_den, int32_t ms, int64_t* rest);
