// The engineering page's part images against its plan outlines: every part image of a deck or
// craft plan must exist and lie inside its plan picture at its place in the shared part table,
// so that the parts the page draws and the hotspots it puts over them coincide.
#pragma once
#include <string>

#include "screen_art.h"

// false with "pXYpNN.pcx ..." naming the first part image missing or outside its plan.
bool check_plan_parts(const ScreenArt& art, std::string* error);
