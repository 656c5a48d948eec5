// Video modes and drawing surfaces of the platform layer: what the window, the console and
// the fatal exit need of it so far.
#pragma once

// Filled rectangle of a palette colour on the display, both ends inclusive; the corners are
// clamped to the display and swapped when reversed.
void v_RectSolid(int left, int top, int right, int bottom, int colour);

// Gives the display back before a fatal message and at the end.
void win_ReleaseDirectDrawObjects();
void v_ReleaseAllSurfaces();

// 1 when exclusive full-screen modes can be offered (probed once when the window opens).
int v_ProbeFullscreen();
