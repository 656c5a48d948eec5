// Interim mission texts until the mission scripts are in: there are none to free.
#include "shell/mainloop.h"

void mission_texts_free() {}
