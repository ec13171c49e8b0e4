#include "platform/linux/window_gtk.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/linux/activation_token.h"
#include "platform/linux/window_drop.h"
#include "platform/linux/window_present.h"

namespace zem::platform {

namespace {

// Runs `fn` on the main loop; at once when the caller is already there.
void onMain(std::function<void()> fn) {
  // The function moves to the heap because it may run after the caller has returned. The last
  // callback deletes it once the source is done.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(fn)),
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// The schemes that may leave the window for the system's handlers; a "file:" or "javascript:"
// address gives false.
bool opensOutside(std::string_view uri) {
  return uri.starts_with("https://") || uri.starts_with("http://") || uri.starts_with("mailto:");
}

// Builds the JSON through the library so that quotes in the text are escaped: "no" becomes
// {"error":"no"}.
std::string errorAnswer(std::string_view text) {
  return nlohmann::json{{"error", text}}.dump();
}

}  // namespace

// What the callbacks share. window and view are set in Create and become null together in
// destroyed, so work that runs later must test them first.
struct DesktopWindow::Impl {
  WindowOptions options;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // Atomic because Focused reads it without going through the main loop, while the focus handlers
  // write it there.
  std::atomic<bool> focused{false};
  // Lets deliverDrop obtain an owning pointer from a plain one; a shared pointer here would make
  // Impl keep itself alive.
  std::weak_ptr<Impl> self;

  // The drag's data and its drop, paired whichever comes first.
  DropPairing drops;

  // Asks the page which element lies at the drop point, then hands that answer and the URIs to
  // on_drop. For (10, 20) the script calls dropTargetAt(10, 20). If the bridge is missing, the
  // script fails or the answer is not a string, the target is empty and on_drop is still called.
  void deliverDrop(int x, int y, std::vector<std::string> uris) {
    if (uris.empty() || !view || !options.on_drop) return;
    std::string script = "(window.__zemBridge && window.__zemBridge.dropTargetAt(" + std::to_string(x) +
                         ", " + std::to_string(y) + ")) || \"\"";
    // Keeps Impl and the URIs alive until the page answers, which may be after the window has
    // closed; the callback takes ownership and frees it.
    struct Pending {
      std::shared_ptr<Impl> impl;
      std::vector<std::string> uris;
    };
    auto* pending = new Pending{self.lock(), std::move(uris)};
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Pending> p(static_cast<Pending*>(data));
          JSCValue* value =
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          std::string target;
          if (value) {
            if (jsc_value_is_string(value)) {
              gchar* text = jsc_value_to_string(value);
              target = text;
              g_free(text);
            }
            g_object_unref(value);
          }
          p->impl->options.on_drop(std::move(target), std::move(p->uris));
        },
        pending);
  }
};

namespace {

using Impl = DesktopWindow::Impl;

// Answers each zem: request of the view with an embedded file, or with status 404 and a short text
// when FindAppFile finds none.
void serveScheme(WebKitURISchemeRequest* request, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  // Static because the stream below reads the bytes in place without copying them, so they must
  // outlive this function. An embedded file's data lives as long as the program.
  static constexpr std::string_view kNotFound = "Not found";
  auto file = FindAppFile(webkit_uri_scheme_request_get_uri(request), impl->options.files);
  std::string_view body = file ? file->data : kNotFound;
  std::string type(file ? file->content_type : "text/plain; charset=utf-8");
  GInputStream* stream =
      g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, file ? 200 : 404, nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // fetch() sees only what the headers say, not the content type set above.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", impl->options.page_policy.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Referrer-Policy", "no-referrer");
  // The response takes over the headers, so they are not released here, unlike the stream and the
  // response.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

// Takes a message from the page and passes its JSON text to on_message with a function for the
// reply. Returning TRUE tells WebKit that the reply is handled here, possibly later.
gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                   gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  const char* page = impl->view ? webkit_web_view_get_uri(impl->view) : nullptr;
  // The context and the reply are needed after this handler returns, so each gets a reference of
  // its own.
  JSCContext* js = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  webkit_script_message_reply_ref(reply);
  // Must be called exactly once: the posted work gives back both references, so no call would leak
  // them and a second would release what is no longer held. It may be called from another thread,
  // since the script objects are touched only in the posted part.
  auto answer = [js, reply](std::string text) {
    onMain([js, reply, text = std::move(text)] {
      JSCValue* v = jsc_value_new_string(js, text.c_str());
      webkit_script_message_reply_return_value(reply, v);
      g_object_unref(v);
      webkit_script_message_reply_unref(reply);
      g_object_unref(js);
    });
  };
  // Only the interface itself may reach the back end.
  if (!page || !IsAppURI(page) || !impl->options.on_message) {
    answer(errorAnswer("This page may not use Zem Mail."));
    return TRUE;
  }
  gchar* json = jsc_value_to_json(value, 0);
  // A value with no JSON form arrives as an empty string.
  std::string message = json ? json : "";
  g_free(json);
  impl->options.on_message(std::move(message), std::move(answer));
  return TRUE;
}

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* impl = static_cast<Impl*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // Applies to navigation within the view only; a request for a new window is cancelled even for
  // the interface's own address.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && IsAppURI(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  // A link the user followed goes to the system's browser; anything else is simply refused.
  if (webkit_navigation_action_is_user_gesture(action) && opensOutside(uri) && impl->options.open_outside)
    impl->options.open_outside(uri);
  return TRUE;
}

// Returning null means no view is made for a page that asks for a second window.
GtkWidget* refuseNewWindow(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  return nullptr;
}

// Stores the drag's URIs under its context, and delivers them if the drop came first. The point
// passed here is ignored, because the one recorded with the drop is used.
void dragDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
                      guint, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  gchar** uris = gtk_selection_data_get_uris(selection);
  // Data that is not a URI list, such as dragged text, leaves the pairing as it was.
  if (!uris) return;
  std::vector<std::string> list;
  for (gchar** u = uris; *u; ++u) list.emplace_back(*u);
  g_strfreev(uris);
  if (auto drop = impl->drops.Data(context, std::move(list))) {
    impl->deliverDrop(drop->x, drop->y, std::move(drop->uris));
  }
}

gboolean dragDrop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  // The view may ask for the data only now; the drop is then delivered when it arrives.
  if (auto drop = impl->drops.Dropped(context, x, y)) {
    impl->deliverDrop(drop->x, drop->y, std::move(drop->uris));
  }
  return FALSE;  // the page sees the drop too, to clear its highlight
}

gboolean focusIn(GtkWidget*, GdkEventFocus*, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  impl->focused = true;
  if (impl->options.on_focus) impl->options.on_focus();
  // FALSE lets GTK's own focus handling go on; the same holds for focusOut.
  return FALSE;
}

gboolean focusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
  static_cast<Impl*>(data)->focused = false;
  return FALSE;
}

// Runs however the window goes away: by the close button, a signal or the destructor. Clearing
// both pointers turns posted work that comes later into a no-op.
void destroyed(GtkWidget*, gpointer data) {
  auto* impl = static_cast<Impl*>(data);
  impl->window = nullptr;
  impl->view = nullptr;
  // The destructor may destroy the window while no loop is running, and then there is nothing to
  // quit.
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace

bool StartGtk() {
  g_set_application_name("Zem Mail");
  // Gives false when no display can be opened, where plain gtk_init would end the process.
  return gtk_init_check(nullptr, nullptr);
}

// Builds the script that hands an event to the page; it does nothing while the bridge does not
// exist. The name is quoted as JSON, but data_json goes in as it stands and so must be valid JSON.
// Name "sync" with empty data gives event("sync", null).
std::string EventScript(std::string_view name, std::string_view data_json) {
  std::string quoted = nlohmann::json(std::string(name)).dump();
  std::string data = data_json.empty() ? "null" : std::string(data_json);
  return "window.__zemBridge && window.__zemBridge.event(" + quoted + ", " + data + ")";
}

DesktopWindow::DesktopWindow(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

DesktopWindow::~DesktopWindow() {
  // After a close, destroyed has already cleared the pointer, so the window is not destroyed
  // twice.
  if (impl_->window) gtk_widget_destroy(impl_->window);
}

// Builds the hidden window and starts loading the page. StartGtk must have succeeded before, and a
// second call in the same process fails.
Result<std::unique_ptr<DesktopWindow>> DesktopWindow::Create(WindowOptions options) {
  auto impl = std::make_shared<Impl>();
  impl->options = std::move(options);
  impl->self = impl;
  // The handlers below receive this plain pointer and keep nothing alive; the returned
  // DesktopWindow owns the Impl.
  Impl* raw = impl.get();

  WebKitWebContext* context = webkit_web_context_get_default();
  static std::once_flag scheme_once;
  bool registered = false;
  std::call_once(scheme_once, [&] {
    // The scheme's handler lives as long as the process: there is one window.
    webkit_web_context_register_uri_scheme(context, std::string(kAppScheme).c_str(), serveScheme, raw,
                                           nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          std::string(kAppScheme).c_str());
    registered = true;
  });
  // On a later call call_once skips its body, so registered stays false and no second view is
  // built.
  if (!registered) return Error::Failed("the window can be opened once per process");
  // The interface keeps nothing in cookies; refusing them all leaves a remote image nothing to identify the
  // user by beyond the request itself.
  webkit_cookie_manager_set_accept_policy(
      webkit_website_data_manager_get_cookie_manager(webkit_web_context_get_website_data_manager(context)),
      WEBKIT_COOKIE_POLICY_ACCEPT_NEVER);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Connected before the handler is registered, so no message can arrive without a receiver. The
  // detail after "::" must equal the registered name, "zem".
  g_signal_connect(content, "script-message-with-reply-received::zem", G_CALLBACK(onMessage), raw);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "zem", nullptr);

  // Both properties can be given only at construction, hence g_object_new with the shared context
  // that has the scheme.
  impl->view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  // The view holds its own reference by now.
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(impl->view);
  webkit_settings_set_enable_developer_extras(settings, impl->options.devtools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  // Compositing in software costs the page nothing visible and saves about 80 MB.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The view and, through the style below, the window are both white until the page paints.
  GdkRGBA white = {1.0, 1.0, 1.0, 1.0};
  webkit_web_view_set_background_color(impl->view, &white);
  g_signal_connect(impl->view, "decide-policy", G_CALLBACK(decidePolicy), raw);
  g_signal_connect(impl->view, "create", G_CALLBACK(refuseNewWindow), raw);
  g_signal_connect(impl->view, "drag-data-received", G_CALLBACK(dragDataReceived), raw);
  g_signal_connect(impl->view, "drag-drop", G_CALLBACK(dragDrop), raw);

  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  impl->window = GTK_WIDGET(window);
  gtk_window_set_title(window, impl->options.title.c_str());
  gtk_window_set_default_size(window, impl->options.width, impl->options.height);
  GdkGeometry geometry = {};
  geometry.min_width = impl->options.min_width;
  geometry.min_height = impl->options.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(window, TRUE);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "window { background-color: #ffffff; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(impl->window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  // The window now owns the view and destroys it along with itself, which is why destroyed clears
  // both pointers.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(impl->view));
  g_signal_connect(window, "focus-in-event", G_CALLBACK(focusIn), raw);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(focusOut), raw);
  g_signal_connect(window, "destroy", G_CALLBACK(destroyed), raw);
  // Loading starts the web process now, so it starts up while the service does. The page's first request
  // is answered only once the main loop runs, after the service has started.
  webkit_web_view_load_uri(impl->view, std::string(kAppStart).c_str());
  return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(impl)));
}

// Runs a script without waiting for it or reporting its result; once the window is closed it does
// nothing. The script is moved into the posted work, so the caller's text need not last.
void DesktopWindow::Evaluate(std::string script) {
  onMain([impl = impl_, script = std::move(script)] {
    if (impl->view)
      webkit_web_view_evaluate_javascript(impl->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
  });
}

void DesktopWindow::Show() {
  onMain([impl = impl_] {
    if (!impl->window) return;
    gtk_widget_show_all(impl->window);
    // The token is taken when the window is actually presented, not when Show is called.
    PresentWindow(GTK_WINDOW(impl->window), TakeActivationToken());
  });
}

void DesktopWindow::Focus() {
  // A window not yet shown is therefore shown as well.
  Show();
}

bool DesktopWindow::Focused() const {
  return impl_->focused;
}

// Runs body as the body of an async function and passes its result to done as JSON text. The body
// must use return: "return 1 + 1" yields "2". When the window is closed, done is called before Ask
// returns, otherwise later from the main loop.
void DesktopWindow::Ask(const std::string& body, std::function<void(Result<std::string>)> done) {
  if (!impl_->view) {
    done(Error::Failed("the window is closed"));
    return;
  }
  using Done = std::function<void(Result<std::string>)>;
  webkit_web_view_call_async_javascript_function(
      impl_->view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        // Takes back the copy of done made below, so it is freed on both the failing and the
        // successful path.
        std::unique_ptr<Done> finish(static_cast<Done*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
          std::string text = error ? error->message : "the script failed";
          g_clear_error(&error);
          (*finish)(Error::Failed(text));
          return;
        }
        gchar* json = jsc_value_to_json(value, 0);
        // A result with no JSON form becomes "null", so a success always carries text.
        std::string text = json ? json : "null";
        g_free(json);
        g_object_unref(value);
        (*finish)(std::move(text));
      },
      new Done(std::move(done)));
}

// The pointer is borrowed and becomes invalid when the window closes; null after that.
GtkWindow* DesktopWindow::NativeWindow() const {
  return impl_->window ? GTK_WINDOW(impl_->window) : nullptr;
}

// Lets the page start moving the window. No button event is at hand here, so the pointer's present
// position on the screen, button 1 and the current time stand in for one.
void DesktopWindow::BeginMoveDrag() {
  onMain([impl = impl_] {
    if (!impl->window) return;
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(impl->window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return;
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(GTK_WINDOW(impl->window), 1, x, y, GDK_CURRENT_TIME);
  });
}

void DesktopWindow::Run() {
  // Without a window nothing would ever quit the loop, so a window closed before Run makes it
  // return at once.
  if (!impl_->window) return;
  gtk_widget_show_all(impl_->window);
  // Closing the window on a signal lets the service shut down as after a click on the close button.
  auto close = [](gpointer data) -> gboolean {
    auto* impl = static_cast<Impl*>(data);
    // GLib calls this from the main loop rather than inside the signal handler, so GTK functions
    // may be used. The destroy handler then ends gtk_main.
    if (impl->window) gtk_widget_destroy(impl->window);
    // Keeps the source in place, so the removals after the loop still find it; a repeated signal
    // sees a null window and does nothing.
    return G_SOURCE_CONTINUE;
  };
  guint on_int = g_unix_signal_add(SIGINT, close, impl_.get());
  guint on_term = g_unix_signal_add(SIGTERM, close, impl_.get());
  gtk_main();
  // The sources hold a plain pointer to the Impl, so they must not outlast this call.
  g_source_remove(on_int);
  g_source_remove(on_term);
}

}  // namespace zem::platform
