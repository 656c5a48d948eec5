// A modal message box with an OK button over the window. Headless (the dummy video driver)
// or when no box can be shown, the caption and text go to the standard error stream instead.
#pragma once

void host_message_box(const char* caption, const char* text);
// The box alone: false (and nothing written) when it cannot be shown, headless among others.
bool host_show_message_box(const char* caption, const char* text);
