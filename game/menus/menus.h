// What the world uses of the in-flight menus and the tactical map: the object lists they keep,
// which object_detach clears.
#pragma once

struct SpaceObject;

constexpr int kCategoryObjects = 25;

// The target-category menu's object list.
extern SpaceObject* g_category_objects[kCategoryObjects];

// The recently ordered and recently observed objects and the priority list forget an object
// that goes away.
void recent_lists_forget_object(const SpaceObject* object);
// The tactical map forgets an object that goes away (selections, zoom history).
void tacops_forget_object(const SpaceObject* object);
