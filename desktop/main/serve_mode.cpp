#include "main/serve_mode.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>

#include "bridge/event_hub.h"
#include "bridge/http_server.h"
#include "bridge/operation_table.h"
#include "bridge/service_operations.h"
#include "bridge/token.h"
#include "core/common/log.h"
#include "frontend/page_policy.h"
#include "mailservice/mail_service.h"
#include "main/embedded_files.h"
#include "platform/linux/notifier_libnotify.h"
#include "platform/linux/secret_fallback_backend.h"
#include "platform/linux/secret_service_backend.h"
#include "platform/linux/shell_serve.h"

namespace zem::app {

namespace {

std::atomic<pthread_t> stop_waiter{};

// Threads that the window's libraries start before main do not block the stop signals, so a signal
// may land on one of them; it is passed on to the waiter.
void forwardStop(int sig) {
  pthread_kill(stop_waiter.load(), sig);
}

}  // namespace

int RunServe(const CommandLine& cl) {
  // Blocked before any thread starts, so only the waiter below ever takes them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  bridge::EventHub events;
  bridge::OperationTable operations;
  platform::ServeShell shell(
      [&events](std::string_view name, const bridge::JSON& payload) { events.Emit(name, payload); });

  bridge::ServerOptions options;
  options.host = cl.host;
  options.port = cl.port;
  options.token = bridge::TokenFromEnvironment();
  options.assets = [](std::string_view path) -> std::optional<bridge::Asset> {
    auto file = FindEmbeddedFile(path);
    if (!file) return std::nullopt;
    return bridge::Asset{file->data, file->content_type};
  };
  options.page_policy = std::string(frontend::PagePolicy());
  options.files.downloadable = [&shell](std::string_view path) { return shell.Offered(path); };

  mailservice::Platform services;
  services.shell = std::shared_ptr<platform::Shell>(&shell, [](platform::Shell*) {});
  services.secrets =
      std::make_shared<platform::FallbackSecretBackend>(std::make_shared<platform::SecretServiceBackend>());
  services.notifier = std::make_shared<platform::LibnotifyNotifier>();
  auto service = mailservice::NewMailService(std::move(services));
  if (!service.ok()) {
    LogLine(service.error().message);
    return 1;
  }
  bridge::AddServiceOperations(operations, **service);
  options.files.pick = [svc = service->get()](const std::vector<std::string>& paths) {
    return bridge::PickUploaded(*svc, paths);
  };

  bridge::HttpServer server(operations, events, options);
  auto port = server.Bind();
  if (!port.ok()) {
    LogLine(port.error().message);
    return 1;
  }
  Context app;
  (*service)->ServiceStartup(app);

  std::thread waiter([&server, stop_signals] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    server.Stop();
  });
  stop_waiter = waiter.native_handle();
  struct sigaction forward = {};
  forward.sa_handler = forwardStop;
  sigemptyset(&forward.sa_mask);
  sigaction(SIGINT, &forward, nullptr);
  sigaction(SIGTERM, &forward, nullptr);
  // Only now may a signal stop the server.
  std::cout << "Zem Mail is serving at " << server.URL() << std::endl;

  Status served = server.Serve();
  // The waiter is about to end: a further signal ends the program at once, as before start.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  // The waiter may still be inside Stop: the server must outlive it. Without a signal it is woken here.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  app.Cancel();
  (*service)->ServiceShutdown();
  if (!served.ok()) {
    LogLine(served.error().message);
    return 1;
  }
  return 0;
}

}  // namespace zem::app
