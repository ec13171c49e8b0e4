#pragma once

#include <mutex>
#include <vector>

#include "platform/notifier.h"

namespace zem::platform {

// A Notifier for tests: scripted answers, a record of what was sent, and clicks on demand.
class FakeNotifier : public Notifier {
 public:
  Status Start() override;
  Result<bool> RequestAuthorisation() override;
  void SetClickHandler(NotificationClickHandler handler) override;
  Status Send(const Notification& notification) override;

  void SetStartResult(Status result);
  void SetAuthorisation(Result<bool> result);
  void SetSendResult(Status result);

  // Delivers a click to the registered handler, as the facility would; false when none is registered.
  bool Click(Result<NotificationData> result);

  int StartCount() const;
  bool HasClickHandler() const;
  // Every notification handed to Send, failed ones included.
  std::vector<Notification> Sent() const;

 private:
  mutable std::mutex mu_;
  Status start_result_;
  Result<bool> authorisation_ = true;
  Status send_result_;
  NotificationClickHandler handler_;
  int starts_ = 0;
  std::vector<Notification> sent_;
};

}  // namespace zem::platform
