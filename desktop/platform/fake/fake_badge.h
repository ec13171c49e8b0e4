#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/badge_surface.h"

namespace zem::platform {

// A BadgeSurface for tests. Each call is recorded as "set:TEXT" or "remove".
class FakeBadge : public BadgeSurface {
 public:
  Status SetText(std::string_view text) override;
  Status Remove() override;

  void SetResult(Status result);

  std::vector<std::string> Calls() const;
  // The text on show after the last successful call; empty when none.
  std::optional<std::string> Shown() const;

 private:
  mutable std::mutex mu_;
  Status result_;
  std::vector<std::string> calls_;
  std::optional<std::string> shown_;
};

}  // namespace zem::platform
