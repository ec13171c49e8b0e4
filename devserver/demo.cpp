// Demo data and bulk seeding.
#include "devserver/server.h"

namespace zem::devserver {

Result<std::vector<DemoAccount>> Server::SeedDemo() {
  return std::vector<DemoAccount>{};
}
Status Server::SeedBulk(const std::string&, int) {
  return OkStatus();
}

}  // namespace zem::devserver
