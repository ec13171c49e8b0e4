/*
 * Checks what the directory cache keeps and when it asks again, with local functions standing in
 * as loads. Counters show whether Get ran the load or answered from the kept list, and Peek shows
 * what is kept without starting a load.
 */
#include "discussions/directory_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zem::discussions {
namespace {

using Entries = std::vector<models::DirectoryEntry>;

TEST(DirectoryCacheTest, LoadsOnceAndKeepsEvenAnEmptyAnswer) {
  // The empty answer is the telling case: the cache separates "not loaded" from "loaded and empty"
  // by the optional, not by the list's size.
  for (const Entries& answer : {Entries{}, Entries{{"u1", "ann@example.com", "Ann Lee", "Designer"}}}) {
    DirectoryCache cache;
    int loads = 0;
    auto load = [&](const Context&) -> Result<Entries> {
      ++loads;
      return answer;
    };
    auto first = cache.Get(Context(), load);
    auto second = cache.Get(Context(), load);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*first, answer);
    EXPECT_EQ(*second, answer);
    EXPECT_EQ(loads, 1) << answer.size();
  }
}

TEST(DirectoryCacheTest, AFailedLoadIsNotKept) {
  DirectoryCache cache;
  int loads = 0;
  auto load = [&](const Context&) -> Result<Entries> {
    // Fails on the first call only, so a second load that succeeds proves the error was not kept.
    if (++loads == 1)
      return Error{ErrorKind::Network, "Can\u2019t reach the mail server. Check your connection."};
    return Entries{{"u1", "ann@example.com", "", ""}};
  };
  auto first = cache.Get(Context(), load);
  ASSERT_FALSE(first.ok());
  EXPECT_EQ(first.error().kind, ErrorKind::Network);
  EXPECT_FALSE(cache.Peek().has_value());
  auto second = cache.Get(Context(), load);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->size(), 1u);
  EXPECT_EQ(loads, 2);
}

TEST(DirectoryCacheTest, TheLockIsNotHeldWhileLoading) {
  DirectoryCache cache;
  // A load that reads the cache itself would deadlock if Get held its lock across the request.
  auto load = [&](const Context& ctx) -> Result<Entries> {
    EXPECT_FALSE(cache.Peek().has_value());
    // This inner answer is stored while the outer load is still running; the outer one is stored
    // after it and replaces it.
    auto inner = cache.Get(ctx, [](const Context&) -> Result<Entries> {
      return Entries{{"inner", "", "", ""}};
    });
    EXPECT_TRUE(inner.ok());
    return Entries{{"outer", "", "", ""}};
  };
  auto got = cache.Get(Context(), load);
  ASSERT_TRUE(got.ok());
  // The answer stored last wins.
  EXPECT_EQ(cache.Peek()->at(0).ID, "outer");
}

TEST(DirectoryCacheTest, TheCallersContextReachesTheLoad) {
  DirectoryCache cache;
  Context ctx = Context().WithCancel();
  // Cancelled before the call, so the load can see it only if Get passes this context on.
  ctx.Cancel();
  auto got = cache.Get(ctx, [](const Context& c) -> Result<Entries> {
    if (c.Done()) return *c.Err();
    return Entries{};
  });
  ASSERT_FALSE(got.ok());
  EXPECT_FALSE(cache.Peek().has_value());
}

}  // namespace
}  // namespace zem::discussions
