// The real window against a running zem-devserver, on a display of its own (see window_smoke.sh).
#include <gtk/gtk.h>
#include <httplib.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <functional>
#include <string>

#include <gmock/gmock.h>

#include "main/window_mode.h"

namespace zem::app {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Drives the window through its checks one step at a time on GTK's loop. A step that waits for the
// page asks again every 100 ms, up to a limit far above what any of them needs.
class SmokeRun {
 public:
  explicit SmokeRun(platform::DesktopWindow& window) : window_(window) {}

  void Start() { next(); }

 private:
  using Step = std::function<void()>;

  GtkWindow* gtk() { return window_.NativeWindow(); }
  WebKitWebView* view() { return WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(gtk()))); }

  void fail(const std::string& why) {
    ADD_FAILURE() << why;
    finish();
  }
  void finish() {
    if (gtk()) gtk_widget_destroy(GTK_WIDGET(gtk()));
  }
  void later(Step step, guint ms = 100) {
    auto* held = new Step(std::move(step));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, ms,
        [](gpointer data) -> gboolean {
          (*static_cast<Step*>(data))();
          return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<Step*>(data); });
  }
  // Asks the page until `body` answers "true".
  void waitFor(const std::string& what, const std::string& body, Step then, int tries = 600) {
    window_.Ask(body, [this, what, body, then, tries](Result<std::string> r) {
      if (r.ok() && *r == "true") return then();
      if (tries == 0) return fail("the page never showed " + what + (r.ok() ? "" : ": " + r.error().message));
      later([this, what, body, then, tries] { waitFor(what, body, then, tries - 1); });
    });
  }

  void next() {
    // The sidebar's account comes from the page's own State call over the bridge.
    waitFor("the signed-in account", "return document.body.innerText.includes('mara@zem.example');",
            [this] { listen(); });
  }

  void listen() {
    waitFor("its event dispatcher",
            "const b = window.__zemBridge; if (!b) return false; window.smokeHeard = [];"
            "const event = b.event; b.event = (n, d) => { window.smokeHeard.push(n); return event(n, d); };"
            "return true;",
            [this] { deliver(); });
  }

  void deliver() {
    httplib::Client server(env("ZEM_SMOKE_SERVER"));
    auto r = server.Post("/admin/deliver", {{"X-Admin-Token", env("ZEM_SMOKE_ADMIN_TOKEN")}},
                         R"({"to":"mara@zem.example","from":"Lena <lena@northwind.example>",)"
                         R"("subject":"Smoke","body_text":"Hello from the smoke test"})",
                         "application/json");
    if (!r || r->status != 200) return fail("the devserver did not deliver");
    waitFor("\"mail:changed\"", "return window.smokeHeard.includes('mail:changed');",
            [this] { screenshot(); });
  }

  void screenshot() {
    GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(gtk()));
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(gdk_pixbuf_save(shot, env("ZEM_SMOKE_SCREENSHOT").c_str(), "png", nullptr, nullptr));
    g_object_unref(shot);
    gtk_window_get_size(gtk(), &width_, &height_);
    gtk_window_resize(gtk(), 300, 200);
    shrink(100);
  }

  void shrink(int tries) {
    int w = 0;
    int h = 0;
    gtk_window_get_size(gtk(), &w, &h);
    if ((w == width_ && h == height_) && tries > 0) return later([this, tries] { shrink(tries - 1); });
    EXPECT_GE(w, 900);
    EXPECT_GE(h, 560);
    EXPECT_LT(w, width_) << "the window never took a new size";
    navigate();
  }

  void navigate() {
    g_signal_connect(view(), "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gpointer) {
                       if (e == WEBKIT_LOAD_COMMITTED)
                         ADD_FAILURE() << "a page was committed: " << webkit_web_view_get_uri(v);
                     }),
                     nullptr);
    window_.Ask("location.href = 'https://example.com/'; return true;", [this](Result<std::string>) {
      // The page is still there and still answers after the refusal: the bridge replies to it.
      later(
          [this] {
            waitFor("its own address", "return location.origin === 'zem://app';", [this] { done(); });
          },
          1000);
    });
  }

  void done() {
    EXPECT_EQ(std::string(webkit_web_view_get_uri(view())).rfind("zem://app/", 0), 0u);
    finish();
  }

  platform::DesktopWindow& window_;
  int width_ = 0;
  int height_ = 0;
};

TEST(WindowSmokeTest, TheRealWindowAgainstTheDevserver) {
  ASSERT_FALSE(env("ZEM_SMOKE_SERVER").empty()) << "run through window_smoke.sh";
  std::unique_ptr<SmokeRun> run;
  int status = RunWindow(CommandLine{}, [&run](platform::DesktopWindow& window) {
    run = std::make_unique<SmokeRun>(window);
    run->Start();
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace zem::app
