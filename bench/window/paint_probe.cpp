// A GTK module the window bench loads into both windows it compares (GTK_MODULES), so the zem-mail under
// test is the shipped binary and both are timed by the same code. Each web view gets, before its first load,
// a script that waits for ZEM_PROBE_READY to hold in the page, then for the next frame and a task after it;
// the module then writes "painted <CLOCK_MONOTONIC ns>" to the descriptor named by ZEM_PROBE_FD.
#include <fcntl.h>
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

namespace {

constexpr char kHandler[] = "zemPaintProbe";

int report_fd = -1;
std::string script;
bool reported = false;

// The page sends its milestones in milliseconds since its navigation began, and the time it sent them, with
// the page's own marks named "zem:…".
void painted(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (reported) return;
  reported = true;
  const long long now_ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_to_string(value);
  std::string line = "painted " + std::to_string(now_ns) + " " + (text ? text : "") + "\n";
  g_free(text);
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
                   G_CALLBACK(painted), nullptr);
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
  script =
      std::string("(() => {\n  const ready = () => { try { return Boolean(") + ready +
      "); } catch { return false; } };\n"
      "  const report = () => {\n"
      "    const ready = performance.now();\n"
      "    requestAnimationFrame(() => setTimeout(() => {\n"
      "      const nav = performance.getEntriesByType('navigation')[0];\n"
      "      const at = (v) => Math.round(v || 0);\n"
      "      window.webkit.messageHandlers." +
      kHandler +
      ".postMessage(`sent=${at(performance.now())} loaded=${at(nav && nav.domContentLoadedEventEnd)} ` +\n"
      "        `ready=${at(ready)}` + performance.getEntriesByType('mark')\n"
      "          .filter((m) => m.name.startsWith('zem:')).map((m) => ` "
      "${m.name}=${at(m.startTime)}`).join(''));\n"
      "    }, 0));\n"
      "  };\n"
      "  if (ready()) return report();\n"
      "  const observer = new MutationObserver(() => {\n"
      "    if (!ready()) return;\n"
      "    observer.disconnect();\n"
      "    report();\n"
      "  });\n"
      "  observer.observe(document, { childList: true, subtree: true, attributes: true });\n"
      "})();";
  // WebKit's helper processes start GTK too: they must not load the probe nor write to a descriptor of
  // theirs.
  g_unsetenv("GTK_MODULES");
  g_unsetenv("ZEM_PROBE_FD");
  g_unsetenv("ZEM_PROBE_READY");
  g_type_class_ref(GTK_TYPE_WIDGET);  // its signals exist once its class does
  g_signal_add_emission_hook(g_signal_lookup("parent-set", GTK_TYPE_WIDGET), 0, parentSet, nullptr, nullptr);
}
