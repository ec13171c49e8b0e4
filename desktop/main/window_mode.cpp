#include "main/window_mode.h"

#include <cstdlib>
#include <string>
#include <thread>

#include "bridge/operation_table.h"
#include "bridge/service_operations.h"
#include "core/common/log.h"
#include "frontend/page_policy.h"
#include "mailservice/mail_service.h"
#include "main/embedded_files.h"
#include "main/window_bridge.h"
#include "main/window_events.h"
#include "platform/linux/badge_launcher.h"
#include "platform/linux/color_scheme.h"
#include "platform/linux/notifier_libnotify.h"
#include "platform/linux/secret_service_backend.h"
#include "platform/linux/window_gtk.h"
#include "platform/linux/window_shell.h"
#include "platform/secret_fallback_backend.h"

namespace zem::app {

namespace {

bool devtoolsWanted() {
  const char* v = std::getenv("ZEM_DEVTOOLS");
  return v && std::string(v) == "1";
}

}  // namespace

int RunWindow(const CommandLine& cl, const std::function<void(platform::DesktopWindow&)>& opened) {
  auto shell = std::make_shared<platform::WindowShell>();
  mailservice::Platform services;
  services.shell = shell;
  services.secrets =
      std::make_shared<platform::FallbackSecretBackend>(std::make_shared<platform::SecretServiceBackend>());
  services.notifier = std::make_shared<platform::LibnotifyNotifier>();
  services.badge = std::make_shared<platform::LauncherBadge>();
  // The data folder is read before anything is shown: a registry that cannot be read ends here.
  auto created = mailservice::NewMailService(std::move(services));
  if (!created.ok()) {
    LogLine(created.error().message);
    return 1;
  }
  mailservice::MailService& service = **created;

  if (!platform::StartGtk()) {
    LogLine("there is no display to open the window on; run zem-mail --serve to use Zem Mail in a browser.");
    return 1;
  }

  // The service starts (opening the current account's session) while the window is built and its web
  // process starts up. The window is shown and the page served only once it has, as the main loop does both.
  Context app;
  std::thread starting([&service, &app] { service.ServiceStartup(app); });

  // Before the window exists, so that a dark desktop's theme is loaded once, not loaded and then restyled.
  platform::ColorSchemeWatcher scheme([](platform::ColorScheme s) { platform::ApplyToGtk(s); });
  platform::ApplyToGtk(scheme.Current());

  bridge::OperationTable operations;
  bridge::AddServiceOperations(operations, service);
  std::shared_ptr<platform::DesktopWindow> window;
  auto calls = std::make_unique<WindowBridge>(operations, [&window] {
    if (window) window->BeginMoveDrag();
  });

  platform::WindowOptions options;
  options.devtools = devtoolsWanted();
  if (cl.width > 0) {
    options.width = cl.width;
    options.height = cl.height;
  }
  options.page_policy = std::string(frontend::PagePolicy());
  options.files = [](std::string_view path) -> std::optional<platform::EmbeddedFile> {
    auto file = FindEmbeddedFile(path);
    if (!file) return std::nullopt;
    return platform::EmbeddedFile{file->data, file->content_type};
  };
  options.on_message = [&calls](std::string message, platform::MessageReply reply) {
    calls->Handle(message, std::move(reply));
  };
  options.on_drop = [&service](std::string target, std::vector<std::string> uris) {
    OnFilesDropped(service, target, uris);
  };
  options.on_focus = [&service] { OnWindowFocused(service); };
  // Through the service, so that a followed link meets the same checks as one the page hands over.
  options.open_outside = [&service](std::string uri) {
    if (auto launched = service.OpenURL(uri); !launched.ok()) LogLine(launched.error().message);
  };
  auto made = platform::DesktopWindow::Create(std::move(options));
  starting.join();
  if (!made.ok()) {
    LogLine(made.error().message);
    app.Cancel();
    service.ServiceShutdown();
    return 1;
  }
  window = std::move(*made);
  shell->SetWindow(window);

  if (opened) opened(*window);
  window->Run();
  // A call waiting on a file dialog would otherwise wait for a loop that no longer runs.
  shell->CloseDialogs();
  // Calls still running end before the service they call into.
  calls.reset();
  app.Cancel();
  service.ServiceShutdown();
  shell->SetWindow(nullptr);
  return 0;
}

}  // namespace zem::app
