// Interim mission texts until the mission scripts are in: there are none to free.
#include "mainloop.h"

void mission_texts_free() {}
