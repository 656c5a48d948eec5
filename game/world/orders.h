// Order helpers of the world that the AI, the scripts and the destruction aftermath share.
#pragma once

struct DynamicObject;

// The object heads back to its owner (its base or carrier) with the order RTB.
void object_return_to_base(DynamicObject* object);
