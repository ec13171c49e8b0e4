#pragma once

#include <string_view>

#include "core/common/result.h"

namespace zem::platform {

// The small count on the program's taskbar or launcher button.
class BadgeSurface {
 public:
  virtual ~BadgeSurface() = default;

  virtual Status SetText(std::string_view text) = 0;
  virtual Status Remove() = 0;
};

}  // namespace zem::platform
