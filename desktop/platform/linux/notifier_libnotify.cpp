#include "platform/linux/notifier_libnotify.h"

#include <libnotify/notify.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "platform/linux/activation_token.h"

namespace zem::platform {

bool SessionBusAvailable() {
  if (const char* addr = std::getenv("DBUS_SESSION_BUS_ADDRESS"); addr && *addr) return true;
  // GLib would otherwise try to autolaunch a bus daemon that outlives the program.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

struct LibnotifyNotifier::Impl {
  std::string app_name;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  std::thread thread;
  std::mutex start_mu;  // never held by the loop thread
  std::atomic<bool> started{false};

  std::mutex mu;
  NotificationClickHandler handler;
  std::set<NotifyNotification*> live;  // loop thread only

  // Runs `fn` on the loop thread and waits for it.
  void run(std::function<void()> fn) {
    auto task = std::make_unique<std::packaged_task<void()>>(std::move(fn));
    auto done = task->get_future();
    g_main_context_invoke_full(
        context, G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
          (*static_cast<std::packaged_task<void()>*>(p))();
          return G_SOURCE_REMOVE;
        },
        task.release(), [](gpointer p) { delete static_cast<std::packaged_task<void()>*>(p); });
    done.wait();
  }

  static void onAction(NotifyNotification* n, char*, gpointer user_data) {
    auto* entry = static_cast<std::pair<Impl*, NotificationData>*>(user_data);
    // Only readable while the click is being handled.
    if (const char* token = notify_notification_get_activation_token(n)) OfferActivationToken(token);
    NotificationClickHandler h;
    {
      std::lock_guard lock(entry->first->mu);
      h = entry->first->handler;
    }
    if (h) h(entry->second);
  }

  static void onClosed(NotifyNotification* n, gpointer user_data) {
    auto* self = static_cast<Impl*>(user_data);
    if (self->live.erase(n) > 0) g_object_unref(n);
  }
};

LibnotifyNotifier::LibnotifyNotifier(std::string app_name) : impl_(std::make_unique<Impl>()) {
  impl_->app_name = std::move(app_name);
}

LibnotifyNotifier::~LibnotifyNotifier() {
  if (!impl_->thread.joinable()) return;
  impl_->run([this] {
    for (NotifyNotification* n : impl_->live) g_object_unref(n);
    impl_->live.clear();
    notify_uninit();
  });
  g_main_loop_quit(impl_->loop);
  impl_->thread.join();
  g_main_loop_unref(impl_->loop);
  g_main_context_unref(impl_->context);
}

Status LibnotifyNotifier::Start() {
  std::lock_guard lock(impl_->start_mu);
  if (impl_->started) return OkStatus();
  if (!SessionBusAvailable()) return Error::Failed("no session bus");
  if (!impl_->thread.joinable()) {
    impl_->context = g_main_context_new();
    impl_->loop = g_main_loop_new(impl_->context, FALSE);
    impl_->thread = std::thread([impl = impl_.get()] {
      g_main_context_push_thread_default(impl->context);
      g_main_loop_run(impl->loop);
      g_main_context_pop_thread_default(impl->context);
    });
  }
  Status result;
  impl_->run([&] {
    if (!notify_is_initted() && !notify_init(impl_->app_name.c_str())) {
      result = Error::Failed("cannot start libnotify");
      return;
    }
    // Asking the server for its name proves one answers, and binds libnotify's proxy (and so
    // its click signals) to this thread's main context.
    char* name = nullptr;
    if (!notify_get_server_info(&name, nullptr, nullptr, nullptr)) {
      result = Error::Failed("no notification server answers on the session bus");
      return;
    }
    g_free(name);
  });
  if (result.ok()) impl_->started = true;
  return result;
}

Result<bool> LibnotifyNotifier::RequestAuthorisation() {
  return impl_->started.load();
}

void LibnotifyNotifier::SetClickHandler(NotificationClickHandler handler) {
  std::lock_guard lock(impl_->mu);
  impl_->handler = std::move(handler);
}

Status LibnotifyNotifier::Send(const Notification& notification) {
  if (!impl_->started) return Error::Failed("notifications are not started");
  // The desktop's notifications have no subtitle line; it leads the body instead.
  std::string body = notification.body;
  if (!notification.subtitle.empty()) body = notification.subtitle + "\n" + body;
  Status result;
  impl_->run([&] {
    // The icon the install puts in the theme; desktops fall back to a generic one without it.
    NotifyNotification* n = notify_notification_new(notification.title.c_str(), body.c_str(), "zem-mail");
    notify_notification_set_hint(n, "desktop-entry", g_variant_new_string("zem-mail"));
    if (!notification.thread_id.empty()) {
      notify_notification_set_hint(n, "x-zem-thread", g_variant_new_string(notification.thread_id.c_str()));
    }
    auto* entry = new std::pair<Impl*, NotificationData>(impl_.get(), notification.data);
    notify_notification_add_action(n, "default", "Open", &Impl::onAction, entry, [](gpointer p) {
      delete static_cast<std::pair<Impl*, NotificationData>*>(p);
    });
    g_signal_connect(n, "closed", G_CALLBACK(&Impl::onClosed), impl_.get());
    GError* err = nullptr;
    if (!notify_notification_show(n, &err)) {
      result = Error::Failed(err ? err->message : "the notification could not be shown");
      if (err) g_error_free(err);
      g_object_unref(n);
      return;
    }
    // Kept alive until closed, or the click would find nothing to call.
    impl_->live.insert(n);
  });
  return result;
}

}  // namespace zem::platform

namespace zem::platform {

std::shared_ptr<Notifier> NewSystemNotifier() {
  return std::make_shared<LibnotifyNotifier>();
}

}  // namespace zem::platform
