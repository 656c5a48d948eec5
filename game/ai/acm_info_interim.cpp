// Interim view of the scenario steps until they are loaded: no step is, so there is nothing
// to show of one.
#include "ai/ai.h"

bool acm_step_info(int, AcmStepInfo*) { return false; }
