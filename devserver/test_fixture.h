#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>

#include <absl/time/time.h>

#include "devserver/server.h"

namespace zem::devserver::testing {

using Json = nlohmann::ordered_json;

class FakeClock {
 public:
  absl::Time now() {
    std::lock_guard lk(mu_);
    return t_;
  }
  void advance(absl::Duration d) {
    std::lock_guard lk(mu_);
    t_ += d;
  }

 private:
  std::mutex mu_;
  absl::Time t_ = absl::FromUnixSeconds(1772442000);  // 2026-03-02T09:00:00Z
};

struct Session {
  std::string id;
  std::string email;
  std::string token;
  std::string refresh;
};

// A server on 127.0.0.1 with a free port, an in-memory database and a clock the test moves.
class DevServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates a user (organisation "Zem Labs" unless `org` is empty) and signs in.
  Session signUp(const std::string& name, const std::string& org = "Zem Labs");
  Session signIn(const std::string& email, const std::string& password);

  httplib::Result get(const std::string& path, const std::string& token);
  httplib::Result post(const std::string& path, const Json& body, const std::string& token = "");
  httplib::Result put(const std::string& path, const Json& body, const std::string& token);
  httplib::Result del(const std::string& path, const std::string& token);

  // The id of a message delivered from outside to `to`'s INBOX.
  std::string deliver(const std::string& to, const std::string& subject,
                      const std::string& from = "Ann Lee <ann@outside.example>",
                      const std::string& body = "Hello there");

  static Json body(const httplib::Result& r);
  // Percent-encodes a query value.
  static std::string Encode(const std::string& s);
  // The answer's {"error"} text, checking the status on the way.
  static std::string refusal(const httplib::Result& r, int status);

  FakeClock clock_;
  // Tests that move the clock by hours keep their tokens valid with a longer lifetime.
  absl::Duration token_ttl_ = absl::Minutes(15);
  std::unique_ptr<Server> server_;
  std::unique_ptr<httplib::Client> client_;
  int port_ = 0;
};

}  // namespace zem::devserver::testing
