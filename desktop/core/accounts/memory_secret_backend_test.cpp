/*
 * Exercises the in-process secret store by writing, reading back and deleting entries, with a
 * fresh backend in each test so that nothing carries over. Reads go through one helper that
 * flattens a result into an optional, which lets a missing entry be compared with nullopt.
 */
#include "core/accounts/memory_secret_backend.h"

#include <gtest/gtest.h>

namespace zem::accounts {
namespace {

// An error result fails the test here and then reads as nullopt, so an expected nullopt passes
// only when the read itself succeeded and found nothing.
std::optional<std::string> get(MemorySecretBackend& backend, std::string_view service,
                               std::string_view account) {
  auto r = backend.Get(service, account);
  EXPECT_TRUE(r.ok());
  return r.ok() ? *r : std::nullopt;
}

TEST(MemorySecretBackendTest, KeepsOneEntryPerServiceAndAccount) {
  MemorySecretBackend backend;
  EXPECT_EQ(get(backend, "svc", "u-1"), std::nullopt);

  ASSERT_TRUE(backend.Set("svc", "u-1", "first").ok());
  // The same pair again: the second write must replace the first.
  ASSERT_TRUE(backend.Set("svc", "u-1", "second").ok());
  ASSERT_TRUE(backend.Set("svc", "u-2", "other account").ok());
  ASSERT_TRUE(backend.Set("other", "u-1", "other service").ok());

  EXPECT_EQ(get(backend, "svc", "u-1"), "second");
  EXPECT_EQ(get(backend, "svc", "u-2"), "other account");
  EXPECT_EQ(get(backend, "other", "u-1"), "other service");
}

TEST(MemorySecretBackendTest, PairsThatShareATargetNameStayApart) {
  // Both pairs read "a:b:c" as a target name; the entries must not overwrite each other.
  MemorySecretBackend backend;
  ASSERT_TRUE(backend.Set("a:b", "c", "left").ok());
  ASSERT_TRUE(backend.Set("a", "b:c", "right").ok());
  EXPECT_EQ(get(backend, "a:b", "c"), "left");
  EXPECT_EQ(get(backend, "a", "b:c"), "right");
}

TEST(MemorySecretBackendTest, DeleteRemovesOnlyItsEntryAndMissingEntriesAreFine) {
  MemorySecretBackend backend;
  ASSERT_TRUE(backend.Set("svc", "u-1", "one").ok());
  ASSERT_TRUE(backend.Set("svc", "u-2", "two").ok());

  EXPECT_TRUE(backend.Delete("svc", "u-1").ok());
  // Repeating the delete must succeed too, as must deleting a pair that was never stored.
  EXPECT_TRUE(backend.Delete("svc", "u-1").ok());
  EXPECT_TRUE(backend.Delete("never", "stored").ok());

  EXPECT_EQ(get(backend, "svc", "u-1"), std::nullopt);
  EXPECT_EQ(get(backend, "svc", "u-2"), "two");
}

}  // namespace
}  // namespace zem::accounts
