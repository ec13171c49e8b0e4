#include "platform/linux/window_present.h"

#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would otherwise rewrite gtest's own names.
#include <gdk/gdkx.h>
#include <glib.h>
#include <gtk/gtk.h>

namespace zem::platform {
namespace {

// The X window that has the input focus once the server has handled every request so far.
Window focusedWindow(GdkDisplay* display) {
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  XSync(x, False);
  Window window = 0;
  int revert = 0;
  XGetInputFocus(x, &window, &revert);
  return window;
}

GtkWidget* shownWindow(GdkDisplay* display) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 100);
  gtk_widget_show(window);
  // Without a window manager the window is mapped, and so can take the focus, once the server has the
  // request.
  gdk_display_sync(display);
  return window;
}

// A server time later than `after`: X times are milliseconds, so one may have to wait for the next.
guint32 timeAfter(GdkWindow* window, guint32 after) {
  guint32 now = gdk_x11_get_server_time(window);
  while (now <= after) {
    g_usleep(1000);
    now = gdk_x11_get_server_time(window);
  }
  return now;
}

// Runs under xvfb-run, a display of its own with no window manager, where the X server alone decides the
// focus.
TEST(WindowPresentTest, AClickOnANotificationBringsTheWindowForward) {
  const char* own = getenv("ZEM_TEST_OWN_DISPLAY");
  if (!own || std::string(own) != "1" || !gtk_init_check(nullptr, nullptr)) {
    GTEST_SKIP() << "needs an X display of its own";
  }
  GdkDisplay* display = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(display)) GTEST_SKIP() << "needs an X display";
  GtkWidget* ours = shownWindow(display);
  GtkWidget* other = shownWindow(display);
  GdkWindow* ourWindow = gtk_widget_get_window(ours);
  GdkWindow* otherWindow = gtk_widget_get_window(other);

  // The user last typed in our window, then moved to another program's.
  guint32 typed = gdk_x11_get_server_time(ourWindow);
  gdk_x11_window_set_user_time(ourWindow, typed);
  auto moveToOther = [&](guint32 after) {
    guint32 when = timeAfter(otherWindow, after);
    gdk_window_focus(otherWindow, when);
    EXPECT_EQ(focusedWindow(display), GDK_WINDOW_XID(otherWindow));
    return when;
  };
  guint32 moved = moveToOther(typed);

  // Presented as GTK does by itself, with the time of our last input: the server keeps the later focus.
  PresentWindow(GTK_WINDOW(ours), "");
  EXPECT_EQ(focusedWindow(display), GDK_WINDOW_XID(otherWindow));

  // A startup identifier from the notification server carries the time of the click.
  guint32 clicked = timeAfter(ourWindow, moved);
  PresentWindow(GTK_WINDOW(ours), "zem-fake-1_TIME" + std::to_string(clicked));
  EXPECT_EQ(focusedWindow(display), GDK_WINDOW_XID(ourWindow));

  // A token without a time stands for the moment it is used.
  moved = moveToOther(clicked);
  PresentWindow(GTK_WINDOW(ours), "3f2a9c-token");
  EXPECT_EQ(focusedWindow(display), GDK_WINDOW_XID(ourWindow));

  gtk_widget_destroy(other);
  gtk_widget_destroy(ours);
}

}  // namespace
}  // namespace zem::platform
