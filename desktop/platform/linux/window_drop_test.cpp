#include "platform/linux/window_drop.h"

#include <gmock/gmock.h>

namespace zem::platform {
namespace {

using ::testing::ElementsAreArray;

TEST(DroppedPathsTest, KeepsOnlyLocalFilesInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> uris;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"plain files", {"file:///tmp/a.txt", "file:///home/u/b.png"}, {"/tmp/a.txt", "/home/u/b.png"}},
      {"percent-encoded", {"file:///tmp/my%20report%C3%A9.pdf"}, {"/tmp/my report\xC3\xA9.pdf"}},
      {"localhost host", {"file://localhost/tmp/x"}, {"/tmp/x"}},
      {"web address", {"https://example.com/a.txt", "file:///tmp/a"}, {"/tmp/a"}},
      {"remote host", {"file://other-host/tmp/a"}, {}},
      {"not a URI", {"/tmp/a", ""}, {}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(DroppedPaths(c.uris), ElementsAreArray(c.paths));
  }
}

}  // namespace
}  // namespace zem::platform
