#include <memory>

#include "platform/notifier.h"

namespace zem::platform {
namespace {

// Toast notifications need the WinRT headers and the Start-menu shortcut of the installer; until they are
// built the service runs without notifications and says why once, as it does where no notification
// server answers.
class UnavailableNotifier final : public Notifier {
 public:
  Status Start() override {
    return Error::Failed("desktop notifications are not available in this Windows build");
  }
  Result<bool> RequestAuthorisation() override { return false; }
  void SetClickHandler(NotificationClickHandler) override {}
  Status Send(const Notification&) override {
    return Error::Failed("desktop notifications are not available in this Windows build");
  }
};

}  // namespace

std::shared_ptr<Notifier> NewSystemNotifier() {
  return std::make_shared<UnavailableNotifier>();
}

}  // namespace zem::platform
