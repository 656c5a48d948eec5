// Destruction and its aftermath: what the regions' ageing uses of it.
#pragma once

struct DynamicObject;

// The shockwave and the flying fragments of a destroyed object, made when its explosion
// begins (state byte 0).
void object_blast(DynamicObject* object);
