// Interim hyperspace jumps until the anomalies are in: no object may jump, so none opens an
// anomaly.
#include "render/renderer.h"

int hyperjump_check(DynamicObject*) { return 0; }
Anomaly* anomaly_new(DynamicObject*, int32_t) { return nullptr; }
