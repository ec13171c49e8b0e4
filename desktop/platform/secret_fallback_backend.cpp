/*
 * Set and Delete record the outcome in written_ and queue the write under mu_, then return. One
 * writer thread, started by the first write, takes entries from the front and calls the primary
 * without holding the lock. Get consults written_ first and asks the primary only for other names
 * while inMemory_ is false. changed_ serves both sides: it tells the writer of new work or
 * stopping, and Flush of finished work.
 */
#include "platform/secret_fallback_backend.h"

#include <utility>

namespace zem::platform {

FallbackSecretBackend::FallbackSecretBackend(std::shared_ptr<accounts::SecretBackend> primary, LogSink log)
    : primary_(std::move(primary)), log_(std::move(log)) {}

FallbackSecretBackend::~FallbackSecretBackend() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  changed_.notify_all();
  // Joined without mu_, which the writer needs to finish; with no write ever queued there is no
  // thread to join.
  if (writer_.joinable()) writer_.join();
}

// Get and the writer may call this at the same time, hence the atomic flag and call_once. On false
// the caller deals with the error: Get returns it, the writer logs it.
bool FallbackSecretBackend::fellBack(const Error& err) {
  if (err.kind != ErrorKind::Network && err.kind != ErrorKind::DeadlineExceeded) return false;
  inMemory_.store(true);
  std::call_once(logged_, [&] {
    Log(log_, "keyring: " + err.text() + "; sign-ins are kept in memory until the program quits");
  });
  return true;
}

Result<std::optional<std::string>> FallbackSecretBackend::Get(std::string_view service,
                                                              std::string_view account) {
  {
    std::lock_guard lock(mu_);
    if (auto it = written_.find(accounts::SecretTargetName(service, account)); it != written_.end()) {
      return it->second;
    }
  }
  if (!inMemory_.load()) {
    auto r = primary_->Get(service, account);
    if (r.ok() || !fellBack(r.error())) return r;
  }
  return std::optional<std::string>();
}

Status FallbackSecretBackend::Set(std::string_view service, std::string_view account,
                                  std::string_view secret) {
  queue({std::string(service), std::string(account), std::string(secret)});
  return OkStatus();
}

Status FallbackSecretBackend::Delete(std::string_view service, std::string_view account) {
  queue({std::string(service), std::string(account), std::nullopt});
  return OkStatus();
}

void FallbackSecretBackend::queue(Write write) {
  {
    std::lock_guard lock(mu_);
    // A deletion stays as an entry without a secret, so Get does not ask a primary that may still
    // hold the old one. The copy must come before write is moved.
    written_[accounts::SecretTargetName(write.service, write.account)] = write.secret;
    pending_.push_back(std::move(write));
    // Started under mu_, so two first writes cannot both create a thread.
    if (!writer_.joinable()) writer_ = std::thread([this] { writeBehind(); });
  }
  changed_.notify_all();
}

void FallbackSecretBackend::writeBehind() {
  std::unique_lock lock(mu_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    // An empty queue here means stopping_, so shutdown drains the queued writes first.
    if (pending_.empty()) return;
    Write write = std::move(pending_.front());
    pending_.pop_front();
    // Set before unlocking, or Flush would see an empty queue and return while this write is still
    // under way.
    writing_ = true;
    lock.unlock();
    // After the switch to memory, entries are taken and dropped, so the queue still empties and
    // Flush returns.
    if (!inMemory_.load()) {
      Status s = write.secret ? primary_->Set(write.service, write.account, *write.secret)
                              : primary_->Delete(write.service, write.account);
      // A refusal of a working keyring (a locked collection, say) leaves the secret in this process only.
      if (!s.ok() && !fellBack(s.error())) Log(log_, "keyring: " + s.error().text());
    }
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

void FallbackSecretBackend::Flush() {
  std::unique_lock lock(mu_);
  changed_.wait(lock, [this] { return pending_.empty() && !writing_; });
}

}  // namespace zem::platform
