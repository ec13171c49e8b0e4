#pragma once

#include <absl/strings/escaping.h>
#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <memory>
#include <string>

#include "core/accounts/credentials.h"
#include "core/client/client.h"
#include "core/client/scripted_server.h"
#include "core/client/transfer_engine.h"

// What the client, endpoint and bench code share to talk to the scripted server.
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

}  // namespace zem::testing
