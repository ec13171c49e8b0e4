#pragma once

#include <string>

typedef struct _GtkWindow GtkWindow;

namespace zem::platform {

// Raises and focuses `window`, on the main thread. Without a token GTK presents it with the time of the
// last input this program saw, which the X server ignores once another window took the focus later. An
// activation token (see activation_token.h) vouches for the user's own click elsewhere: under X11 its time,
// or the server's time when it carries none, under Wayland the token itself.
void PresentWindow(GtkWindow* window, const std::string& activation_token);

}  // namespace zem::platform
