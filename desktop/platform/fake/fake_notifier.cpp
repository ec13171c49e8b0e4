/*
 * Answers the notifier calls with scripted results and keeps what tests ask about: starts, sent
 * notifications and the click handler. One mutex guards it all, and the getters return copies.
 */
#include "platform/fake/fake_notifier.h"

namespace zem::platform {

Status FakeNotifier::Start() {
  std::lock_guard lock(mu_);
  ++starts_;
  return start_result_;
}

Result<bool> FakeNotifier::RequestAuthorisation() {
  std::lock_guard lock(mu_);
  return authorisation_;
}

void FakeNotifier::SetClickHandler(NotificationClickHandler handler) {
  std::lock_guard lock(mu_);
  handler_ = std::move(handler);
}

Status FakeNotifier::Send(const Notification& notification) {
  std::lock_guard lock(mu_);
  // Recorded before the result is known, so a test can see what was attempted even when sending is
  // scripted to fail.
  sent_.push_back(notification);
  return send_result_;
}

void FakeNotifier::SetStartResult(Status result) {
  std::lock_guard lock(mu_);
  start_result_ = std::move(result);
}

void FakeNotifier::SetAuthorisation(Result<bool> result) {
  std::lock_guard lock(mu_);
  authorisation_ = std::move(result);
}

void FakeNotifier::SetSendResult(Status result) {
  std::lock_guard lock(mu_);
  send_result_ = std::move(result);
}

bool FakeNotifier::Click(Result<NotificationData> result) {
  NotificationClickHandler handler;
  {
    // The lock covers just the copy. The mutex is not recursive, so a handler that calls Send
    // while it was held would deadlock.
    std::lock_guard lock(mu_);
    handler = handler_;
  }
  // Called outside the lock: the handler may well send another notification.
  if (!handler) return false;
  handler(std::move(result));
  return true;
}

int FakeNotifier::StartCount() const {
  std::lock_guard lock(mu_);
  return starts_;
}

bool FakeNotifier::HasClickHandler() const {
  std::lock_guard lock(mu_);
  return static_cast<bool>(handler_);
}

std::vector<Notification> FakeNotifier::Sent() const {
  std::lock_guard lock(mu_);
  return sent_;
}

}  // namespace zem::platform
