// The real window against a running zem-devserver, on a display of its own (see window_smoke.sh).
#include <gtk/gtk.h>
#include <httplib.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "main/window_mode.h"
#include "platform/linux/window_gtk.h"

// Last: Xlib's macros (None, Status, Bool…) would break the headers above.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace zem::app {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A window of the test's own that offers files as a file manager does: a drag from it carries their
// file:// URIs as text/uri-list. It sits in the screen's top-left corner, where the main window is not.
class FileDragSource {
 public:
  static constexpr int kSize = 120;

  explicit FileDragSource(std::vector<std::string> uris) : uris_(std::move(uris)) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), "Files");
    gtk_window_set_default_size(GTK_WINDOW(window_), kSize, kSize);
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window_), area);
    GtkTargetEntry uri_list = {const_cast<gchar*>("text/uri-list"), 0, 0};
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, &uri_list, 1, GDK_ACTION_COPY);
    g_signal_connect(area, "drag-begin", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer self) {
                       static_cast<FileDragSource*>(self)->begun_ = true;
                     }),
                     this);
    g_signal_connect(area, "drag-data-get",
                     G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                                    gpointer self) { static_cast<FileDragSource*>(self)->offer(data); }),
                     this);
    g_signal_connect(area, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer self) {
                       static_cast<FileDragSource*>(self)->ended_ = true;
                     }),
                     this);
    gtk_widget_show_all(window_);
  }
  ~FileDragSource() { gtk_widget_destroy(window_); }
  FileDragSource(const FileDragSource&) = delete;
  FileDragSource& operator=(const FileDragSource&) = delete;

  // Mapped on the server, so that the pointer's press reaches it.
  bool Shown() const {
    GdkWindow* w = gtk_widget_get_window(window_);
    return w && !(gdk_window_get_state(w) & GDK_WINDOW_STATE_WITHDRAWN);
  }
  GdkRectangle Frame() const {
    GdkRectangle r = {};
    gdk_window_get_frame_extents(gtk_widget_get_window(window_), &r);
    return r;
  }
  bool Begun() const { return begun_; }
  bool Ended() const { return ended_; }

 private:
  void offer(GtkSelectionData* data) {
    std::vector<gchar*> list;
    for (auto& u : uris_) list.push_back(u.data());
    list.push_back(nullptr);
    gtk_selection_data_set_uris(data, list.data());
  }

  std::vector<std::string> uris_;
  GtkWidget* window_ = nullptr;
  bool begun_ = false;
  bool ended_ = false;
};

// The display's one pointer, moved and pressed through XTest as a hand on a mouse would: the X server
// sees real input, so grabs and drags behave as they do for a user.
class Pointer {
 public:
  Pointer() {
    GdkDisplay* d = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(d)) return;
    display_ = GDK_DISPLAY_XDISPLAY(d);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) display_ = nullptr;
  }
  bool Usable() const { return display_ != nullptr; }
  void MoveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XFlush(display_);
  }
  void Button(bool down) {
    XTestFakeButtonEvent(display_, 1, down, CurrentTime);
    XFlush(display_);
  }

 private:
  Display* display_ = nullptr;
};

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
  // Asks the page until `body` answers "true"; `retry` runs before each new question.
  void waitFor(const std::string& what, const std::string& body, Step then, Step retry = {},
               int tries = 600) {
    window_.Ask(body, [this, what, body, then, retry, tries](Result<std::string> r) {
      if (r.ok() && *r == "true") return then();
      if (tries == 0) return fail("the page never showed " + what + (r.ok() ? "" : ": " + r.error().message));
      later([this, what, body, then, retry, tries] {
        if (retry) retry();
        waitFor(what, body, then, retry, tries - 1);
      });
    });
  }
  // The same for state outside the page.
  void until(const std::string& what, std::function<bool()> check, Step then, int tries = 600) {
    if (check()) return then();
    if (tries == 0) return fail("never saw " + what);
    later([this, what, check, then, tries] { until(what, check, then, tries - 1); });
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
            waitFor("its own address", "return location.origin === 'zem://app';", [this] { dropFiles(); });
          },
          1000);
    });
  }

  // Two files and a folder dragged from another window onto the composer, with the real pointer.
  void dropFiles() {
    if (!pointer_.Usable()) return fail("the display offers no XTest to move the pointer with");
    std::string dir = env("HOME") + "/to-drop";
    std::filesystem::create_directories(dir + "/minutes");
    std::ofstream(dir + "/meeting notes.txt") << "Agenda for Thursday\n";
    std::ofstream(dir + "/budget.csv") << "item,cost\nroom,120\n";
    std::vector<std::string> uris;
    for (const char* name : {"meeting notes.txt", "minutes", "budget.csv"}) {
      gchar* uri = g_filename_to_uri((dir + "/" + name).c_str(), nullptr, nullptr);
      uris.emplace_back(uri);
      g_free(uri);
    }
    source_ = std::make_unique<FileDragSource>(std::move(uris));
    // The application menu's word, as the page's own "c" would.
    window_.Ask("window.__zemBridge.event('menu', 'compose'); return true;", [this](Result<std::string> r) {
      if (!r.ok()) return fail("the page did not take the menu's word: " + r.error().message);
      waitFor("the composer, settled",
              "const t = document.querySelector('[role=dialog][data-file-drop-target]');"
              "return !!t && t.id !== '' && !t.hasAttribute('data-starting-style') &&"
              " t.getAnimations().length === 0;",
              [this] { aim(); });
    });
  }

  // The screen point over the composer, checked with the page's own lookup of a drop point.
  void aim() {
    window_.Ask(
        "const t = document.querySelector('[role=dialog][data-file-drop-target]');"
        "const r = t.getBoundingClientRect();"
        "const x = Math.round(r.left + r.width / 2), y = Math.round(r.top + r.height / 2);"
        "return window.__zemBridge.dropTargetAt(x, y) === t.id ? {id: t.id, x, y} : null;",
        [this](Result<std::string> r) {
          auto at = nlohmann::json::parse(r.ok() ? *r : "", nullptr, false);
          if (!at.is_object()) return fail("the composer's middle is not its drop target");
          target_id_ = at.value("id", "");
          int x = 0;
          int y = 0;
          gtk_widget_translate_coordinates(GTK_WIDGET(view()), GTK_WIDGET(gtk()), at.value("x", 0),
                                           at.value("y", 0), &x, &y);
          int ox = 0;
          int oy = 0;
          gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(gtk())), &ox, &oy);
          target_x_ = ox + x;
          target_y_ = oy + y;
          until(
              "the file window on screen", [this] { return source_->Shown(); }, [this] { pickUp(); });
        });
  }

  void pickUp() {
    GdkRectangle from = source_->Frame();
    GdkRectangle main = {};
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(gtk())), &main);
    if (gdk_rectangle_intersect(&from, &main, nullptr))
      return fail("the file window lies over the main window");
    auto press = [this] {
      GdkRectangle at = source_->Frame();
      GdkPoint middle{at.x + at.width / 2, at.y + at.height / 2};
      pointer_.MoveTo(middle.x, middle.y);
      pointer_.Button(true);
      return middle;
    };
    auto held = std::make_shared<GdkPoint>(press());
    // Past GTK's drag threshold; each further look moves on a little, as a hand would. On a loaded machine
    // the press can come before the window is where its frame says, so after a while the file is picked up
    // again.
    auto step = std::make_shared<int>(0);
    until(
        "the drag begin",
        [this, held, step, press] {
          if (source_->Begun()) return true;
          if (++*step % 30 == 0) {
            pointer_.Button(false);
            *held = press();
          } else {
            pointer_.MoveTo(held->x + 10 + *step % 5, held->y + 10);
          }
          return false;
        },
        [this] { carry([this] { leave(); }); });
  }

  // Over the composer until the page marks it.
  void carry(Step then) {
    pointer_.MoveTo(target_x_, target_y_);
    auto step = std::make_shared<int>(0);
    waitFor("the composer marked as the drop target",
            "const on = document.querySelectorAll('.file-drop-target-active');"
            "return on.length === 1 && on[0].id === '" +
                target_id_ + "';",
            then, [this, step] { pointer_.MoveTo(target_x_ + ++*step % 2, target_y_); });
  }

  // Out of the window and back: the mark follows the files.
  void leave() {
    GdkRectangle away = source_->Frame();
    int x = away.x + away.width / 2;
    int y = away.y + away.height / 2;
    pointer_.MoveTo(x, y);
    auto step = std::make_shared<int>(0);
    waitFor(
        "the mark gone with the files out of the window",
        "return document.querySelector('.file-drop-target-active') === null;",
        [this] { carry([this] { drop(); }); }, [this, x, y, step] { pointer_.MoveTo(x + ++*step % 2, y); });
  }

  void drop() {
    pointer_.Button(false);
    waitFor("the two dropped files as the composer's attachments",
            "const list = document.querySelector('[role=dialog] [aria-label=\"Attachments and times\"]');"
            "if (!list) return false;"
            "const chips = [...list.querySelectorAll('li')].map((li) => li.textContent);"
            "return chips.length === 2 && chips[0].startsWith('meeting notes.txt') &&"
            " chips[1].startsWith('budget.csv');",
            [this] { dropped(); });
  }

  // One drop raises one event, and the page leaves the drop to the window: its own default would type
  // the first URI into the message.
  void dropped() {
    window_.Ask(
        "return [window.smokeHeard.filter((n) => n === 'attachments:dropped').length,"
        " document.querySelector('[role=dialog] textarea[aria-label=\"Message\"]').value];",
        [this](Result<std::string> r) {
          EXPECT_EQ(r.ok() ? *r : r.error().message, R"([1,""])");
          waitFor("the drop target without its mark",
                  "return document.querySelector('.file-drop-target-active') === null;", [this] { ended(); });
        });
  }

  void ended() {
    until(
        "the drag's end at its source", [this] { return source_->Ended(); },
        [this] {
          source_.reset();
          done();
        });
  }

  void done() {
    EXPECT_EQ(std::string(webkit_web_view_get_uri(view())).rfind("zem://app/", 0), 0u);
    finish();
  }

  platform::DesktopWindow& window_;
  int width_ = 0;
  int height_ = 0;
  Pointer pointer_;
  std::unique_ptr<FileDragSource> source_;
  std::string target_id_;
  int target_x_ = 0;
  int target_y_ = 0;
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
