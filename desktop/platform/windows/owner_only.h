#pragma once

#include <windows.h>

#include <memory>

#include "core/common/result.h"

namespace zem::platform::windows {

// A security descriptor whose protected DACL grants the current user full access and nobody else any:
// what mode 0600 or 0700 is on Linux. Inherited by what is created inside a folder that has it.
class OwnerOnlySecurity {
 public:
  static Result<OwnerOnlySecurity> Make();

  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }
  PACL dacl() const;

 private:
  std::shared_ptr<void> descriptor_;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace zem::platform::windows
