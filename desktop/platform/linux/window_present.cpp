/*
 * Presents a window with whatever proof of user input the caller has: none, a token on Wayland, or
 * a time on X11. The display in use at run time, not just the build, decides the path.
 */
#include "platform/linux/window_present.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include "platform/linux/activation_token.h"

namespace zem::platform {

void PresentWindow(GtkWindow* window, const std::string& token) {
  if (token.empty()) {
    gtk_window_present(window);
    return;
  }
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) {
    // Set before presenting, because GTK takes the token from the display when it asks for
    // activation.
    gdk_wayland_display_set_startup_notification_id(display, token.c_str());
    gtk_window_present(window);
    return;
  }
#endif
#ifdef GDK_WINDOWING_X11
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window));
  // The GDK window is null until the widget is realized; the plain present at the end then serves.
  if (GDK_IS_X11_DISPLAY(display) && gdkWindow) {
    // A server that hands over a bare token, not a startup identifier, still vouches for this moment.
    auto carried = StartupIdTime(token);
    // "zem-fake-1_TIME5000" gives 5000; "3f2a9c-token" gives no time, so the server is asked.
    guint32 time = carried ? *carried : gdk_x11_get_server_time(gdkWindow);
    gdk_x11_window_set_user_time(gdkWindow, time);
    gtk_window_present_with_time(window, time);
    return;
  }
#endif
  (void)display;
  gtk_window_present(window);
}

}  // namespace zem::platform
