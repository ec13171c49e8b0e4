/*
 * Checks the label's limits and the calls the badge makes on a fake surface, whose recorded
 * strings show both what was drawn and how often.
 */
#include "notify/dock_badge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake/fake_badge.h"

namespace zem::notify {
namespace {

using ::testing::ElementsAre;

TEST(BadgeLabelTest, CountsAboveNinetyNineAreCapped) {
  struct Case {
    int64_t unseen;
    const char* label;
  };
  // 0 and 1, then 99 and 100, sit on either side of the two limits in badgeLabel.
  for (const Case& c : {Case{-1, ""}, Case{0, ""}, Case{1, "1"}, Case{9, "9"}, Case{99, "99"},
                        Case{100, "99+"}, Case{250, "99+"}}) {
    EXPECT_EQ(badgeLabel(c.unseen), c.label) << c.unseen;
  }
}

TEST(DockBadgeTest, AddsUpAndFocusClearsOnce) {
  auto dock = std::make_shared<platform::FakeBadge>();
  DockBadge badge(dock);
  badge.add(3);
  badge.add(2);
  EXPECT_EQ(dock->Shown(), "5");
  badge.clear();
  badge.clear();  // already zero: the surface is not asked again
  // Each add redraws at once, with 3 and then 3 + 2 = 5, and only the first clear reaches the
  // surface.
  EXPECT_THAT(dock->Calls(), ElementsAre("set:3", "set:5", "remove"));
  EXPECT_EQ(badge.unseen(), 0);
}

TEST(DockBadgeTest, ShowsTheCappedLabel) {
  auto dock = std::make_shared<platform::FakeBadge>();
  DockBadge badge(dock);
  badge.add(99);
  badge.add(1);
  // 99 + 1 = 100 is the lowest count that gets the capped label.
  EXPECT_THAT(dock->Calls(), ElementsAre("set:99", "set:99+"));
}

TEST(DockBadgeTest, ASurfaceErrorIsLoggedAndTheCountKept) {
  auto dock = std::make_shared<platform::FakeBadge>();
  dock->SetResult(Error::Failed("no launcher"));
  std::vector<std::string> lines;
  DockBadge badge(dock, [&](std::string_view l) { lines.emplace_back(l); });
  badge.add(2);
  // The count is raised before the surface is asked, so the error cannot undo it.
  EXPECT_EQ(badge.unseen(), 2);
  EXPECT_THAT(lines, ElementsAre("badge: no launcher"));
}

TEST(DockBadgeTest, CountsWithoutASurfaceAndShowsOnceOneIsSet) {
  DockBadge badge;
  badge.add(4);
  EXPECT_EQ(badge.unseen(), 4);
  auto dock = std::make_shared<platform::FakeBadge>();
  badge.SetDock(dock);
  badge.add(1);
  // SetDock draws nothing by itself, so the single call carries 4 + 1 = 5.
  EXPECT_THAT(dock->Calls(), ElementsAre("set:5"));
}

}  // namespace
}  // namespace zem::notify
