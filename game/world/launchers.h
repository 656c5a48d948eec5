// Launcher slots, the readiness of the capital ship's special devices and fleet status.
#pragma once

struct CraftRecord;

// 1 when the craft's cloak detection (TMCD) can be used now.
int tmcd_ready(const CraftRecord* craft);
