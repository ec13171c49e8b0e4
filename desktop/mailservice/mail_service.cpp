/*
 * Builds the mail service, starts it and takes it down. NewMailService opens the account registry
 * in the data directory, fills in what the platform left out and passes both to the constructor,
 * which wires the parts together. ServiceStartup then opens the current account's session and
 * leaves the slower work to tasks run by the sessions object. Those tasks use the service itself,
 * so the destructor ends them before any member is destroyed.
 */
#include "mailservice/mail_service.h"

#include <filesystem>
#include <utility>

#include "core/accounts/memory_secret_backend.h"
#include "core/accounts/registry.h"
#include "mailservice/configuration.h"
#include "mailservice/file_transfer.h"
#include "mailservice/sessions.h"
#include "notify/dock_badge.h"
#include "notify/notification_clicked.h"
#include "notify/notifier_slot.h"
#include "notify/start_notifications.h"

namespace zem::mailservice {

Result<std::unique_ptr<MailService>> NewMailService(Platform platform) {
  auto dir = Configuration::dataDir();
  if (!dir.ok()) return std::move(dir).error();
  auto registry = accounts::OpenRegistry(*dir + "/accounts.json");
  if (!registry.ok()) return std::move(registry).error();
  // Defaults are set before construction, because the constructor passes platform_ on to the
  // sessions.
  if (!platform.secrets) platform.secrets = std::make_shared<accounts::MemorySecretBackend>();
  if (!platform.http) platform.http = client::TransferEngine::Process();
  // The constructor is private, so std::make_unique can't call it; this function can, as a friend.
  return std::unique_ptr<MailService>(new MailService(std::move(registry).value(), std::move(platform)));
}

// Members are initialised in the order the class declares them, and later ones use earlier ones:
// remoteImages_ reads the registry's path, and files_ needs sessions_. With the registry at
// /data/accounts.json, the images go to /data/remote-images. Reordering the declarations could
// break this.
MailService::MailService(std::unique_ptr<accounts::Registry> registry, Platform platform)
    : registry_(std::move(registry)),
      remoteImages_(std::filesystem::path(registry_->path()).parent_path().string() + "/remote-images"),
      platform_(std::move(platform)),
      config_(std::make_unique<Configuration>(platform_.hostName)),
      notifier_(std::make_shared<notify::NotifierSlot>()),
      badge_(std::make_shared<notify::DockBadge>(platform_.badge)),
      sessions_(std::make_unique<Sessions>(*registry_, platform_, badge_, notifier_)),
      files_(std::make_unique<FileTransfer>(*sessions_, platform_.shell)) {}

MailService::~MailService() {
  // The development sign-in and every task that outlives a call end before any part goes.
  lifetime_.Cancel();
  sessions_->close();
}

absl::Time MailService::now() const {
  return platform_.now ? platform_.now() : absl::Now();
}

absl::TimeZone MailService::zone() const {
  return platform_.zone ? platform_.zone() : absl::LocalTimeZone();
}

void MailService::ServiceStartup(const Context& app) {
  // Without a current account no session is opened, and start-up carries on.
  if (auto account = registry_->Current()) sessions_->open(*account);
  sessions_->startTask([this] { devLogin(); });
  if (!platform_.notifier) return;
  // A click brings the user to what the notification announced, in its account.
  notify::ClickHooks hooks;
  hooks.currentAccount = [this]() -> std::optional<std::string> {
    auto session = sessions_->current();
    if (!session.ok()) return std::nullopt;
    return (*session)->account.ID;
  };
  hooks.switchAccount = [this](const std::string& id) { return SwitchAccount(id); };
  // Without a shell the showWindow hook stays unset.
  if (platform_.shell) {
    hooks.showWindow = [shell = platform_.shell] {
      shell->ShowWindow();
      shell->FocusWindow();
    };
  }
  hooks.emit = [this](std::string_view name, const nlohmann::ordered_json& payload) {
    sessions_->emit(name, payload);
  };
  // The context and hooks are captured by copy, since the task may still run after this function
  // has returned.
  sessions_->startTask([this, app, hooks] {
    notify::startNotifications(
        app, platform_.notifier, *notifier_,
        [hooks](const Result<platform::NotificationData>& r) { notify::notificationClicked(r, hooks); });
  });
}

void MailService::ServiceShutdown() {
  sessions_->stop();
}

}  // namespace zem::mailservice
