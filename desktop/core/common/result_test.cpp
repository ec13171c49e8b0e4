/*
 * Checks that a result holds either a value or an error, with implicit construction from both, and
 * that a status without an error counts as success.
 */
#include "core/common/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zem {
namespace {

TEST(Result, CarriesValueOrError) {
  Result<std::string> good = std::string("hello");
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, "hello");
  EXPECT_EQ(good->size(), 5u);

  Result<std::string> bad = Error::Failed("nope");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text(), "nope");
  EXPECT_EQ(bad.error().kind, ErrorKind::Failed);
  EXPECT_EQ(bad.value_or("fallback"), "fallback");
}

TEST(Result, MovesOutMoveOnlyValues) {
  Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
  // The rvalue overload of value() moves the pointer out; the lvalue ones return references, from
  // which a unique_ptr cannot be copied.
  std::unique_ptr<int> p = std::move(r).value();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(*p, 7);
}

TEST(Status, DefaultIsOk) {
  Status s;
  EXPECT_TRUE(s.ok());
  Status failed = Error{ErrorKind::Status, "Server error", 500};
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().status, 500);
}

}  // namespace
}  // namespace zem
