// Rates scaled by the frame time. Whatever is cut off in one frame is kept for the next, so a
// second of 10-ms frames comes out as a second of 100-ms frames: a rate whose share of a short
// frame is below a unit still runs, and a per-frame "+1" counts once for each 100 ms.
#pragma once
#include <cstdint>

// The frame the formulas that step once a frame give their result for: the game's first frame.
constexpr int32_t kRateStepMs = 100;

// Each rate keeps one rule and a leftover of its own, which no other rate adds to or takes from:
// - the part of a unit cut (rate_carry, rate_frame): the capital ship's radiation, shield
//   reserve and drive use (radiation_rest, reserve_rest, drive_use_rest); a gun's and its
//   turrets' recharge (recharge_rest); the jump charge under either of its two rules, which
//   count in parts of one size (jump_rest); a scan (scan_rest); the beam's damage
//   (g_beam_damage_rest: the beam holds one target at a time, and what a change of target
//   carries over is below a unit of damage); an object's move by its velocity, its jinks'
//   included (travel_rest);
// - the part of a decay's unit cut (rate_decay_loss), started again when the value changes its
//   sign: a tumble (tumble_rest), the brake of an object backing (brake_rest) and the brake of
//   one coming in to land (landing_brake_rest);
// - the time short of the next step (rate_steps): a scan's pulse (pulse_ms), the energy steps of
//   a small craft and of the capital ship (energy_step_ms), the velocity's swing toward the nose
//   while the craft lands (nose_follow_ms), keypad 5's levelling (g_level_ms, from each
//   press's start, which levels a step of its own: a step is 100 ms of one press), a jumping
//   object's brake and turn to the entry glow (hyperspace_ms) and a hyperspace window's opening
//   and closing (the anomaly's step_ms).
// One rate keeps a rule of its own: outside a landing the velocity swings toward the nose once a
// frame (ai/maneuver.cpp). The craft's steering turns the nose each frame and reads the velocity
// each frame; swung only each 100 ms, the velocity lags the nose by up to a step in short frames,
// and the steering overshoots: an escort flown in frames of 10 to 500 ms strayed hundreds of
// millions from its place and an attacker broke away half as often (the golden flight), and a
// craft over a planet sank by gravity's bend of the velocity through a whole step. A frame's swing
// turns the velocity most of the way to the nose in any frame time; what differs is how soon
// within the first second (a velocity 27 degrees off keeps 0.4 % of its side in 10-ms frames, 0.6 %
// in 100-ms ones).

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
// rate_carry does, so that a small v still decays in short frames; the rest is kept with v's
// sign, and a v whose sign changed since starts again from none. A frame of kRateStepMs
// takes v x (keep_den - keep_num) / keep_den and the rest.
int32_t rate_decay_loss(int32_t v, int keep_num, int keep_den, int32_t ms, int64_t* rest);
