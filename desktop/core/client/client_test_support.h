#pragma once

#include <absl/strings/escaping.h>
#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <functional>
#include <memory>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "core/accounts/credentials.h"
#include "core/client/client.h"
#include "core/client/scripted_server.h"
#include "core/client/transfer_engine.h"

// What the tests of the client, its endpoints and its users share to talk to the scripted server.
namespace zem::testing {

// A bearer token that expires `in` from now; `tag` tells tokens apart.
inline std::string TokenExpiringIn(absl::Duration in, const std::string& tag = "t") {
  const int64_t exp = absl::ToUnixSeconds(absl::Now() + in);
  return absl::WebSafeBase64Escape(R"({"alg":"none"})") + "." +
         absl::WebSafeBase64Escape(R"({"exp":)" + std::to_string(exp) + R"(,"tag":")" + tag + R"("})") +
         ".sig";
}

// A signed-in client of the scripted server, with its own engine unless given one.
struct ClientFixture {
  ScriptedServer server;
  std::shared_ptr<accounts::MemoryCredentialStore> store =
      std::make_shared<accounts::MemoryCredentialStore>();
  std::shared_ptr<client::TransferEngine> engine = client::TransferEngine::Create();
  std::shared_ptr<client::Client> client;

  explicit ClientFixture(accounts::Credentials creds = {"token-1", "refresh-1"}) {
    store->Save(creds);
    client = client::NewClient(server.url(), store, engine);
  }
};

// One endpoint call and the request it must send.
struct Wire {
  std::string name;
  std::function<Status(client::Client&)> call;
  std::string method;
  std::string path;   // as sent, escaped
  std::string query;  // as sent
  std::string body;
};

// An endpoint's result reduced to whether it succeeded, for a Wire's call.
template <class T>
Status drop(Result<T> r) {
  if (!r.ok()) return std::move(r).error();
  return OkStatus();
}

// Makes each call on `f`'s client, which must succeed, and checks the request it sent; `also` checks more of
// each request. Callers wrap it in ASSERT_NO_FATAL_FAILURE to stop at a failed call.
inline void ExpectWires(ClientFixture& f, std::span<const Wire> cases,
                        const std::function<void(const Wire&, const RecordedRequest&)>& also = {}) {
  for (const auto& c : cases) {
    Status s = c.call(*f.client);
    ASSERT_TRUE(s.ok()) << c.name << ": " << s.error().text();
    auto got = f.server.last();
    EXPECT_EQ(got.method, c.method) << c.name;
    EXPECT_EQ(got.rawPath(), c.path) << c.name;
    EXPECT_EQ(got.rawQuery(), c.query) << c.name;
    EXPECT_EQ(got.body, c.body) << c.name;
    if (also) also(c, got);
  }
}

// Polls `done` until it holds, for at most 20 seconds: for what other threads do.
inline bool Eventually(const std::function<bool()>& done) {
  Context bound = Context().WithTimeout(absl::Seconds(20));
  while (!done() && bound.SleepFor(absl::Milliseconds(2))) {
  }
  return done();
}

}  // namespace zem::testing
