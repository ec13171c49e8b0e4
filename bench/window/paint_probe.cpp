// A GTK module the window bench loads into both windows it compares (GTK_MODULES), so the zem-mail under
// test is the shipped binary and both are timed by the same code. Each web view gets, before its first load,
// a script that waits for ZEM_PROBE_READY to hold in the page, then for the next frame and a task after it;
// the module then writes "painted <CLOCK_MONOTONIC ns> ..." to the descriptor named by ZEM_PROBE_FD. With
// ZEM_PROBE_INTERACT set, the page then times the keys the bench presses and the lines "page ..." follow.
#include <fcntl.h>
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

namespace {

constexpr char kHandler[] = "zemPaintProbe";  // the page's scripts below post to it by this name

// Once the ready element is in the page: the next frame, a task after it, then the report. The scripts are
// those the page ran: the ones it holds with a source, less those for engines without modules.
constexpr char kReport[] = R"js(
  const post = (text) => window.webkit.messageHandlers.zemPaintProbe.postMessage(text);
  const report = () => {
    const ready = performance.now();
    requestAnimationFrame(() => setTimeout(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      const at = (v) => Math.round(v || 0);
      const scripts = Array.prototype.filter.call(document.querySelectorAll('script[src]'), (s) => !s.noModule)
        .map((s) => new URL(s.src).pathname).join(',');
      post(`paint sent=${at(performance.now())} loaded=${at(nav && nav.domContentLoadedEventEnd)} ` +
        `ready=${at(ready)}` + performance.getEntriesByType('mark')
          .filter((m) => m.name.startsWith('zem:')).map((m) => ` ${m.name}=${at(m.startTime)}`).join('') +
        ` scripts=${scripts}`);
      if (window.zemInteract) window.zemInteract();
    }, 0));
  };
)js";

// The mail list's keys, pressed by the bench through the display's own input: once the inbox has rows and
// the page has settled, "page keys"; then, for each trusted key, the page's own time from its key event to
// the frame painted once its effect holds, then a task ("page move MS" for j/k, "page open MS" for Enter: the
// reader with the latest message's body; "page back MS" for Escape). The event's own timeStamp is not used:
// WebKitGTK takes it from the display server's clock.
constexpr char kInteractions[] = R"js(
  window.zemInteract = async () => {
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    while (!document.querySelector('[role="row"]')) await sleep(50);
    await sleep(4000);
    const selected = () => document.querySelector('[role="row"][aria-selected="true"]')?.dataset.conversation;
    const reader = () => document.querySelector('section[aria-label="Conversation"]');
    const opened = () => {
      const articles = reader()?.querySelectorAll('article') ?? [];
      const last = articles[articles.length - 1];
      if (!last || last.querySelector('.animate-spin')) return false;
      const frame = last.querySelector('iframe');
      return !frame || (frame.contentDocument?.body?.textContent ?? '').length > 0;
    };
    window.addEventListener('keydown', (e) => {
      if (!e.isTrusted) return;
      const seen = performance.now();
      const before = selected();
      const [what, holds] = e.key === 'Enter' ? ['open', opened]
        : e.key === 'Escape' ? ['back', () => !reader()]
        : ['move', () => selected() !== undefined && selected() !== before];
      const tick = () => {
        if (!holds()) return requestAnimationFrame(tick);
        setTimeout(() => post(`page ${what} ${(performance.now() - seen).toFixed(1)}`), 0);
      };
      requestAnimationFrame(tick);
    }, true);
    post('page keys');
  };
)js";

constexpr char kWatch[] = R"js(
  if (ready()) return report();
  const observer = new MutationObserver(() => {
    if (!ready()) return;
    observer.disconnect();
    report();
  });
  observer.observe(document, { childList: true, subtree: true, attributes: true });
})();)js";

int report_fd = -1;
std::string script;
bool reported = false;

// The page sends "paint " with its milestones in milliseconds since its navigation began, the time it sent
// them, the page's own marks named "zem:…" and the scripts it ran; then, when asked to, "page " lines from
// the interactions (see kInteractions), which are passed on as they are. "page keys" gains the window's
// place on the screen, where the bench points to give it the keyboard.
void painted(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long now_ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_to_string(value);
  std::string said = text ? text : "";
  g_free(text);
  std::string line;
  if (said.rfind("paint ", 0) == 0) {
    if (reported) return;
    reported = true;
    line = "painted " + std::to_string(now_ns) + " " + said.substr(6) + "\n";
  } else {
    // The time it arrived, for the bench to time the key from its press.
    line = said + " at=" + std::to_string(now_ns);
    if (said == "page keys") {
      int x = 0, y = 0;
      GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(GTK_WIDGET(view)));
      if (window) gdk_window_get_origin(window, &x, &y);
      line += " " + std::to_string(x) + " " + std::to_string(y);
    }
    line += "\n";
  }
  (void)!write(report_fd, line.data(), line.size());
}

// Placing a view in its window comes before its first load in both programs.
gboolean parentSet(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  if (count < 1) return TRUE;
  auto* widget = static_cast<GObject*>(g_value_get_object(&values[0]));
  if (!WEBKIT_IS_WEB_VIEW(widget) || g_object_get_data(widget, kHandler)) return TRUE;
  g_object_set_data(widget, kHandler, GINT_TO_POINTER(1));
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(widget));
  g_signal_connect(content, (std::string("script-message-received::") + kHandler).c_str(),
                   G_CALLBACK(painted), widget);
  webkit_user_content_manager_register_script_message_handler(content, kHandler);
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);
  return TRUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
  const char* fd = std::getenv("ZEM_PROBE_FD");
  const char* ready = std::getenv("ZEM_PROBE_READY");
  if (!fd || !ready) return;
  report_fd = std::atoi(fd);
  fcntl(report_fd, F_SETFD, FD_CLOEXEC);
  script = std::string("(() => {\n  const ready = () => { try { return Boolean(") + ready +
           "); } catch { return false; } };\n" + kReport +
           (std::getenv("ZEM_PROBE_INTERACT") ? kInteractions : "") + kWatch;
  // WebKit's helper processes start GTK too: they must not load the probe nor write to a descriptor of
  // theirs.
  g_unsetenv("GTK_MODULES");
  g_unsetenv("ZEM_PROBE_FD");
  g_unsetenv("ZEM_PROBE_READY");
  g_unsetenv("ZEM_PROBE_INTERACT");
  g_type_class_ref(GTK_TYPE_WIDGET);  // its signals exist once its class does
  g_signal_add_emission_hook(g_signal_lookup("parent-set", GTK_TYPE_WIDGET), 0, parentSet, nullptr, nullptr);
}
