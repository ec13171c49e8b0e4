#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/accounts/secret_backend.h"
#include "core/common/log.h"

namespace zem::platform {

// Uses `primary` until it reports that no secret service can be reached (an error of kind Network
// or DeadlineExceeded); from then on, for the rest of the process, secrets live in memory, so that
// signing in still works until the program quits. The switch is logged once.
//
// Writes never wait for the primary: a secret set or deleted is kept in this process at once and is
// written to the primary in the background, in order. A keyring that never answers therefore holds up
// no sign-in; reads of a secret this process wrote are answered from it, others ask the primary.
class FallbackSecretBackend final : public accounts::SecretBackend {
 public:
  explicit FallbackSecretBackend(std::shared_ptr<accounts::SecretBackend> primary, LogSink log = LogLine);
  // Finishes the writes still queued (each bounded by the primary's own time limit).
  ~FallbackSecretBackend() override;
  FallbackSecretBackend(const FallbackSecretBackend&) = delete;
  FallbackSecretBackend& operator=(const FallbackSecretBackend&) = delete;

  Result<std::optional<std::string>> Get(std::string_view service, std::string_view account) override;
  Status Set(std::string_view service, std::string_view account, std::string_view secret) override;
  Status Delete(std::string_view service, std::string_view account) override;

  // Waits until every write queued so far has reached the primary or failed.
  void Flush();
  bool InMemory() const { return inMemory_.load(); }

 private:
  struct Write {
    std::string service;
    std::string account;
    std::optional<std::string> secret;  // none: delete
  };

  // True when `err` means the primary cannot serve; switches to memory the first time.
  bool fellBack(const Error& err);
  void queue(Write write);
  void writeBehind();

  std::shared_ptr<accounts::SecretBackend> primary_;
  LogSink log_;
  std::atomic<bool> inMemory_{false};
  std::once_flag logged_;

  std::mutex mu_;
  std::condition_variable changed_;
  // What this process set (a secret) or deleted (none), by target name.
  std::map<std::string, std::optional<std::string>, std::less<>> written_;
  std::deque<Write> pending_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread writer_;
};

// The backend the program uses: the system's store (the Secret Service over D-Bus on Linux, Credential
// Manager on Windows) with the in-memory fallback.
std::shared_ptr<accounts::SecretBackend> NewSystemSecretBackend();

}  // namespace zem::platform
