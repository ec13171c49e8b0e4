/*
 * Builds and takes down the surroundings of a service test: a development server in the same
 * process, fake platform parts, and a MailService joined to both. SetUp starts the server before
 * the service, and TearDown lets go of the service, timers and transfer engine before it stops the
 * server. The data directory reaches a service through an environment variable, so helpers that
 * create one depend on its value at that moment.
 */
#include "mailservice/service_fixture.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "testsupport/test_env.h"

namespace zem::mailservice::testing {

void ServiceTest::SetUp() {
  dir_ = testsupport::MakeTempDir("zem-mailservice-test-");
  testsupport::SetEnv("ZEM_MAIL_DATA_DIR", dir_ + "/data");
  testsupport::UnsetEnv("ZEM_DEV_LOGIN");
  testsupport::UnsetEnv("ZEM_API_URL");

  devserver::ServerOptions o;
  // Port 0 asks the system for a free port; Start returns the one chosen, and serverURL builds on
  // it.
  o.port = 0;
  o.ticker = false;
  o.threads = 16;
  auto s = devserver::Server::Create(o);
  ASSERT_TRUE(s.ok()) << s.error().text();
  server_ = std::move(s).value();
  auto port = server_->Start();
  ASSERT_TRUE(port.ok()) << port.error().text();
  port_ = *port;
  // Stopping a server whose accept loop has not begun yet can hang; wait until it answers.
  httplib::Client probe("127.0.0.1", port_);
  probe.set_connection_timeout(0, 200000);
  // Any HTTP answer ends the wait, an error status included. The pauses add up to at most 100 * 10
  // ms = 1 second, after which setup goes on regardless.
  for (int i = 0; i < 100 && !probe.Get("/api/auth/me"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  shell_ = std::make_shared<platform::FakeShell>();
  secrets_ = std::make_shared<zem::testing::FakeSecretBackend>();
  http_ = client::TransferEngine::Create();
  notifier_ = std::make_shared<platform::FakeNotifier>();
  badge_ = std::make_shared<platform::FakeBadge>();
  timers_ = std::make_shared<zem::testing::ManualScheduler>();
  svc_ = makeService();
}

void ServiceTest::TearDown() {
  svc_.reset();
  // Unfired timers hold their watchers and so the sessions' clients. With them gone the engine closes its
  // idle connections; the server would otherwise wait out their keep-alive time.
  timers_.reset();
  http_.reset();
  // The server is null when creating it failed in SetUp, and TearDown still runs then.
  if (server_) server_->Stop();
  std::error_code ec;
  // The error_code form reports a failed removal without throwing.
  std::filesystem::remove_all(dir_, ec);
}

Platform ServiceTest::fixturePlatform() {
  Platform p;
  p.shell = shell_;
  p.secrets = secrets_;
  p.http = http_;
  p.notifier = notifier_;
  p.badge = badge_;
  p.timers = timers_;
  // Reads now_ on each call, so a test can move the clock after the service is built. The lambda
  // holds this, so the service must not outlive the fixture.
  p.now = [this] { return now_; };
  // A fixed zone keeps described times the same on every machine.
  p.zone = [] { return absl::UTCTimeZone(); };
  p.hostName = [] { return Result<std::string>(std::string("desk.local")); };
  return p;
}

std::unique_ptr<MailService> ServiceTest::makeService() {
  auto svc = NewMailService(fixturePlatform());
  EXPECT_TRUE(svc.ok());
  return svc.ok() ? std::move(svc).value() : nullptr;
}

std::unique_ptr<MailService> ServiceTest::colleague(const std::string& name) {
  std::string data = dir_ + "/" + name;
  testsupport::SetEnv("ZEM_MAIL_DATA_DIR", data);
  Platform p;
  p.shell = std::make_shared<platform::FakeShell>();
  p.secrets = std::make_shared<zem::testing::FakeSecretBackend>();
  p.http = http_;
  auto svc = NewMailService(std::move(p));
  // Put back before the result is checked, so that even a failed creation leaves later makeService
  // calls on the fixture's own directory.
  testsupport::SetEnv("ZEM_MAIL_DATA_DIR", dir_ + "/data");
  EXPECT_TRUE(svc.ok());
  if (!svc.ok()) return nullptr;
  addUser(name);
  auto signed_in = (*svc)->SignIn(ctx_, serverURL(), name + "@zem.example", "pw-" + name);
  EXPECT_TRUE(signed_in.ok()) << (signed_in.ok() ? "" : signed_in.error().text());
  return std::move(svc).value();
}

devserver::CreatedUser ServiceTest::addUser(const std::string& name, bool totp) {
  devserver::NewUser u;
  u.username = name;
  u.email = name + "@zem.example";
  u.password = "pw-" + name;
  u.display_name = name;
  u.org_name = "Zem Labs";
  u.totp = totp;
  auto created = server_->CreateUser(u);
  EXPECT_TRUE(created.ok()) << (created.ok() ? "" : created.error().text());
  // A failure is recorded and an empty record returned, so the caller goes on without
  // dereferencing an error.
  return created.ok() ? *created : devserver::CreatedUser{};
}

std::string ServiceTest::signUp(const std::string& name) {
  addUser(name);
  auto challenge = svc_->SignIn(ctx_, serverURL(), name + "@zem.example", "pw-" + name);
  EXPECT_TRUE(challenge.ok()) << (challenge.ok() ? "" : challenge.error().text());
  auto state = svc_->State();
  // Empty when signing in left no current account.
  return state.Current ? state.Current->ID : std::string();
}

std::vector<std::string> ServiceTest::eventNames() const {
  std::vector<std::string> names;
  for (const auto& e : shell_->Events()) names.push_back(e.name);
  return names;
}

// Returns at once if the condition already holds. Otherwise it sleeps up to 500 * 10 ms = 5
// seconds, plus the time the checks take, with a last check after the final sleep.
bool ServiceTest::eventually(const std::function<bool()>& cond) {
  for (int i = 0; i < 500; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return cond();
}

}  // namespace zem::mailservice::testing
