#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/common/result.h"
#include "platform/linux/webview_scheme.h"

typedef struct _GtkWindow GtkWindow;

namespace zem::platform {

// Answers a message the page posted; callable once, from any thread.
using MessageReply = std::function<void(std::string answer_json)>;

struct WindowOptions {
  std::string title = "Zem Mail";
  int width = 1280;
  int height = 820;
  int min_width = 900;
  int min_height = 560;
  bool devtools = false;
  EmbeddedFiles files;
  // Content-Security-Policy sent with every file of the interface.
  std::string page_policy;
  // A message the page posted to the "zem" handler, as JSON text. Runs on the main thread.
  std::function<void(std::string message_json, MessageReply reply)> on_message;
  // Files dropped on the page: the id of the drop target under the pointer ("" when none) and the
  // dropped URIs. Runs on the main thread.
  std::function<void(std::string target, std::vector<std::string> uris)> on_drop;
  std::function<void()> on_focus;
  // A link the page may not follow itself, for the system's browser.
  std::function<void(std::string uri)> open_outside;
};

// The one main window: a GTK window around a web view showing the embedded interface from
// zem://app/. Made and run on the main thread after GTK has started; Evaluate, Show, Focus and
// Focused may be called from any thread.
class DesktopWindow {
 public:
  // Builds the window, hidden, and starts loading the interface.
  static Result<std::unique_ptr<DesktopWindow>> Create(WindowOptions options);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Runs the script in the page; nothing happens once the window is closed.
  void Evaluate(std::string script);
  void Show();
  void Focus();
  bool Focused() const;
  // Runs `body` in the page as the body of an async function; its awaited result as JSON text
  // ("null" for none), or the script's error. Only on GTK's thread.
  void Ask(const std::string& body, std::function<void(Result<std::string>)> done);
  // The GTK window, for dialogs that belong to it; null once closed. Only on GTK's thread.
  GtkWindow* NativeWindow() const;
  // Moves the window with the pointer, from the button press the page just saw.
  void BeginMoveDrag();

  // Shows the window and runs the main loop until it is closed or SIGINT or SIGTERM arrives.
  void Run();

  struct Impl;

 private:
  explicit DesktopWindow(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
};

// Starts GTK on the display the environment names; false when there is none to open.
bool StartGtk();

// `window.__zemBridge.event(NAME, DATA)`, guarded for a page that has not started its bridge yet.
std::string EventScript(std::string_view name, std::string_view data_json);

}  // namespace zem::platform
