#include "mailservice/mail_service.h"

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "core/accounts/memory_secret_backend.h"
#include "core/client/api_error.h"
#include "core/common/env.h"
#include "core/common/thread_scheduler.h"
#include "core/common/unicode.h"
#include "notify/notification_clicked.h"
#include "notify/start_notifications.h"
#include "platform/user_dirs.h"
#include "zem/build_settings.h"

namespace zem::mailservice {

Result<std::unique_ptr<MailService>> NewMailService(Platform platform) {
  auto dir = MailService::dataDir();
  if (!dir.ok()) return std::move(dir).error();
  auto registry = accounts::OpenRegistry(*dir + "/accounts.json");
  if (!registry.ok()) return std::move(registry).error();
  if (!platform.secrets) platform.secrets = std::make_shared<accounts::MemorySecretBackend>();
  if (!platform.http) platform.http = client::TransferEngine::Process();
  return std::unique_ptr<MailService>(new MailService(std::move(registry).value(), std::move(platform)));
}

MailService::MailService(std::unique_ptr<accounts::Registry> registry, Platform platform)
    : registry_(std::move(registry)),
      remoteImages_(std::filesystem::path(registry_->path()).parent_path().string() + "/remote-images"),
      platform_(std::move(platform)),
      badge_(std::make_shared<notify::DockBadge>(platform_.badge)),
      timers_(platform_.timers ? platform_.timers : std::make_shared<ThreadScheduler>()) {}

MailService::~MailService() {
  {
    std::lock_guard lk(tasks_mu_);
    closing_ = true;
  }
  lifetime_.Cancel();
  ServiceShutdown();
  // Tasks may start others until they see closing_; join until none is left.
  for (;;) {
    std::vector<std::thread> tasks;
    {
      std::lock_guard lk(tasks_mu_);
      tasks.swap(tasks_);
    }
    if (tasks.empty()) break;
    for (auto& t : tasks) t.join();
  }
  // The watchers go with the session; then the timer threads, which may still be calling back into
  // the service, are joined while every member is alive. No lock is held for either.
  std::shared_ptr<Session> last;
  {
    std::lock_guard lk(mu_);
    last.swap(session_);
  }
  last.reset();
  timers_.reset();
}

Result<std::string> MailService::dataDir() {
  if (std::string dir = EnvText("ZEM_MAIL_DATA_DIR"); !dir.empty()) return dir;
  auto config = platform::UserConfigDir();
  if (!config.ok()) return std::move(config).error();
  return *config + "/Zem Mail";
}

std::string MailService::serverURL() {
  std::string url(text::TrimSpace(EnvText("ZEM_API_URL")));
  if (!url.empty()) return url;
  // Signed in at start to a server of its own: a further account is most likely on that server too.
  std::string login = EnvText("ZEM_DEV_LOGIN");
  if (size_t at = login.find("@http"); at != std::string::npos) return login.substr(at + 1);
  return build::kDefaultServerURL;
}

absl::Time MailService::now() const {
  return platform_.now ? platform_.now() : absl::Now();
}

absl::TimeZone MailService::zone() const {
  return platform_.zone ? platform_.zone() : absl::LocalTimeZone();
}

void MailService::ServiceStartup(const Context& app) {
  if (auto account = registry_->Current()) open(*account);
  startTask([this] { devLogin(); });
  if (platform_.notifier) {
    startTask([this, app] {
      notify::startNotifications(
          app, platform_.notifier, *notifier_,
          [this](const Result<platform::NotificationData>& r) { notificationClicked(r); });
    });
  }
}

notify::WatcherHooks MailService::watcherHooks() const {
  notify::WatcherHooks hooks;
  hooks.ownAddress = [this] { return me(); };
  hooks.windowFocused = [this] { return windowFocused(); };
  hooks.severalAccounts = [this] { return registry_->Accounts().size() > 1; };
  hooks.notifier = notifier_;
  hooks.scheduler = timers_;
  return hooks;
}

void MailService::notificationClicked(const Result<platform::NotificationData>& result) {
  notify::ClickHooks hooks;
  hooks.currentAccount = [this]() -> std::optional<std::string> {
    auto id = withSession([](Session& session) -> Result<std::string> { return session.account.ID; });
    if (!id.ok()) return std::nullopt;
    return *id;
  };
  hooks.switchAccount = [this](const std::string& id) { return SwitchAccount(id); };
  if (platform_.shell) {
    hooks.showWindow = [this] {
      platform_.shell->ShowWindow();
      platform_.shell->FocusWindow();
    };
  }
  hooks.emit = [this](std::string_view name, const nlohmann::ordered_json& payload) { emit(name, payload); };
  notify::notificationClicked(result, hooks);
}

void MailService::ServiceShutdown() {
  std::lock_guard lk(mu_);
  if (session_) session_->stop();
}

Result<std::shared_ptr<Session>> MailService::current() const {
  std::lock_guard lk(mu_);
  if (!session_) return client::ErrSignedOut();
  return session_;
}

std::string MailService::me() const {
  std::lock_guard lk(mu_);
  return session_ ? session_->me : std::string();
}

bool MailService::windowFocused() const {
  return platform_.shell && platform_.shell->WindowFocused();
}

void MailService::emit(std::string_view name, const nlohmann::ordered_json& payload) const {
  if (platform_.shell) platform_.shell->Emit(name, payload);
}

void MailService::startTask(std::function<void()> fn) {
  std::lock_guard lk(tasks_mu_);
  if (closing_) return;
  tasks_.emplace_back(std::move(fn));
}

}  // namespace zem::mailservice
