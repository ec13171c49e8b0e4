#include "main/serve_mode.h"

#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <string>
#include <thread>

#include "bridge/event_hub.h"
#include "bridge/http_server.h"
#include "bridge/operation_table.h"
#include "bridge/service_operations.h"
#include "bridge/token.h"
#include "core/common/log.h"
#include "mailservice/mail_service.h"
#include "platform/linux/notifier_libnotify.h"
#include "platform/linux/secret_fallback_backend.h"
#include "platform/linux/secret_service_backend.h"
#include "platform/linux/shell_serve.h"
#ifdef ZEM_HAVE_FRONTEND_ASSETS
#include "frontend/assets.h"
#endif

namespace zem::app {

namespace {

bridge::AssetLookup embeddedAssets() {
#ifdef ZEM_HAVE_FRONTEND_ASSETS
  return [](std::string_view path) -> std::optional<bridge::Asset> {
    const frontend::Asset* a = frontend::FindAsset(std::string("/").append(path));
    if (!a) return std::nullopt;
    return bridge::Asset{a->data, a->content_type};
  };
#else
  return nullptr;
#endif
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
  options.assets = embeddedAssets();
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
  std::cout << "Zem Mail is serving at " << server.URL() << std::endl;

  std::thread waiter([&server, stop_signals] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    server.Stop();
  });

  Status served = server.Serve();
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
