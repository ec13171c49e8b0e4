/*
 * Checks that dropped URIs become local paths in order, and that a drop is paired with data from
 * its own drag in either order of arrival. No real drag is needed, because DropPairing compares
 * the keys without reading through them.
 */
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
  // The bytes %C3%A9 come out as the two bytes of a UTF-8 letter. "/tmp/a" is left out although it
  // looks like a path, because it has no file scheme.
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

// Two drags, named by the address of a local each; a drop carries the point it was made at.
TEST(DropPairingTest, PairsEachDropWithItsOwnDragsData) {
  int first = 0;
  int second = 0;
  const std::vector<std::string> a = {"file:///tmp/a"};
  const std::vector<std::string> b = {"file:///tmp/b"};
  using Drop = DropPairing::Drop;
  // An empty result counts as different, so a missing delivery fails the expectation.
  auto same = [](const std::optional<Drop>& got, const Drop& want) {
    return got && got->x == want.x && got->y == want.y && got->uris == want.uris;
  };

  {
    SCOPED_TRACE("data, then its drop");
    DropPairing p;
    EXPECT_FALSE(p.Data(&first, a));
    EXPECT_TRUE(same(p.Dropped(&first, 10, 20), {10, 20, a}));
    // The delivery before cleared the state, so this drop finds no data and merely starts waiting.
    EXPECT_FALSE(p.Dropped(&first, 10, 20)) << "a drop is delivered once";
  }
  {
    SCOPED_TRACE("a drop, then its data");
    DropPairing p;
    EXPECT_FALSE(p.Dropped(&first, 10, 20));
    EXPECT_TRUE(same(p.Data(&first, a), {10, 20, a}));
  }
  {
    SCOPED_TRACE("a drop whose data never came, then another drag");
    DropPairing p;
    EXPECT_FALSE(p.Dropped(&first, 10, 20));
    // This call also forgets the first drop, leaving b to wait for the second drag's drop.
    EXPECT_FALSE(p.Data(&second, b)) << "the other drag's files are not delivered at the first drop's point";
    EXPECT_TRUE(same(p.Dropped(&second, 30, 40), {30, 40, b}));
  }
  {
    SCOPED_TRACE("one drag's data, another drag dropped before its own data");
    DropPairing p;
    EXPECT_FALSE(p.Data(&first, a));
    // The first drag's files are discarded here, so only the point (30, 40) waits.
    EXPECT_FALSE(p.Dropped(&second, 30, 40));
    EXPECT_TRUE(same(p.Data(&second, b), {30, 40, b}));
  }
  {
    SCOPED_TRACE("a drop with empty data waits for data that has files");
    DropPairing p;
    EXPECT_FALSE(p.Data(&first, {}));
    // The keys match but the stored list is empty, so the drop is recorded instead of delivered.
    EXPECT_FALSE(p.Dropped(&first, 10, 20));
    EXPECT_TRUE(same(p.Data(&first, a), {10, 20, a}));
  }
}

}  // namespace
}  // namespace zem::platform
