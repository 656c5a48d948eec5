// Regions and their object lists.
#pragma once

struct SpaceObject;

// The object lies in a region whose closed byte is 0.
bool object_region_open(const SpaceObject* object);
