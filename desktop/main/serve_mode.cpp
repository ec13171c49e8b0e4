#include "main/serve_mode.h"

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
#include "platform/notifier.h"
#include "platform/secret_fallback_backend.h"
#include "platform/shell_serve.h"
#include "platform/stop_requests.h"

namespace zem::app {

int RunServe(const CommandLine& cl) {
  // Held back before any thread starts, so only the waiter below ever takes them.
  platform::StopRequests stops;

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
  services.secrets = platform::NewSystemSecretBackend();
  services.notifier = platform::NewSystemNotifier();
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

  std::thread waiter([&server, &stops] {
    stops.Wait();
    server.Stop();
  });
  stops.ForwardTo(waiter);
  // Only now may a signal stop the server.
  std::cout << "Zem Mail is serving at " << server.URL() << std::endl;

  Status served = server.Serve();
  // The waiter is about to end: a further request ends the program at once, as before start.
  // The waiter may still be inside Stop: the server must outlive it. Without a request it is woken here.
  stops.Release(waiter);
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
