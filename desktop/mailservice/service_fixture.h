#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devserver/server.h"
#include "mailservice/mail_service.h"
#include "platform/fake/fake_badge.h"
#include "platform/fake/fake_notifier.h"
#include "platform/fake/fake_shell.h"
#include "testsupport/fake_secret_backend.h"
#include "testsupport/manual_scheduler.h"

namespace zem::mailservice::testing {

// A zem-devserver on a free loopback port with an in-memory database, a data directory of the
// test's own, and a MailService over fake platform parts.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The fixture's platform parts, for a service built with one of them replaced.
  Platform fixturePlatform();
  // A new service over the same data directory, shell and secrets (a program restart).
  std::unique_ptr<MailService> makeService();
  // A second program run by someone else: its own data directory, secrets and shell, signed in as
  // NAME (created here).
  std::unique_ptr<MailService> colleague(const std::string& name);
  // Creates a user NAME@zem.example with password "pw-NAME".
  devserver::CreatedUser addUser(const std::string& name, bool totp = false);
  // Creates the user and signs the service in to it; the account's ID.
  std::string signUp(const std::string& name);
  std::string serverURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Names of the events raised so far, in order.
  std::vector<std::string> eventNames() const;
  // Polls until `cond` holds, for at most a few seconds.
  static bool eventually(const std::function<bool()>& cond);

  std::string dir_;
  std::unique_ptr<devserver::Server> server_;
  int port_ = 0;
  std::shared_ptr<platform::FakeShell> shell_;
  std::shared_ptr<zem::testing::FakeSecretBackend> secrets_;
  std::shared_ptr<client::TransferEngine> http_;
  std::shared_ptr<platform::FakeNotifier> notifier_;
  std::shared_ptr<platform::FakeBadge> badge_;
  // The watchers' timers fire only when a test says so.
  std::shared_ptr<zem::testing::ManualScheduler> timers_;
  absl::Time now_ = absl::FromUnixSeconds(1772442000);  // 2026-03-02T09:00:00Z
  std::unique_ptr<MailService> svc_;
  Context ctx_;
};

}  // namespace zem::mailservice::testing
