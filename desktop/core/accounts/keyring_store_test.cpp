/*
 * Checks how account tokens map to secret store entries, using a fake backend whose contents can
 * be read and whose calls can be made to fail. Tests save through a KeyringStore and then look
 * both at the raw entries and at what Load returns, so the stored format and its reading are
 * covered separately. Failure shows only as missing tokens, since the store's methods report no
 * errors.
 */
#include "core/accounts/keyring_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/fake_secret_backend.h"

namespace zem::accounts {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

class KeyringStoreTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each starts with its own backend. Stores
  // made within one test share it, as they would share the system's.
  std::shared_ptr<zem::testing::FakeSecretBackend> backend_ =
      std::make_shared<zem::testing::FakeSecretBackend>();
};

TEST_F(KeyringStoreTest, SavesUnderServiceColonAccountAndLoadsBack) {
  KeyringStore store(backend_, "u-1");
  store.Save({"a.b.c", "r-1"});

  EXPECT_THAT(backend_->Entries(),
              ElementsAre(Pair("email.zem.mail.session:u-1", R"({"token":"a.b.c","refresh_token":"r-1"})")));
  EXPECT_EQ(store.Load(), (Credentials{"a.b.c", "r-1"}));
  // A second value for the same account reaches the same entry.
  EXPECT_EQ(KeyringStore(backend_, "u-1").Load(), (Credentials{"a.b.c", "r-1"}));
}

TEST_F(KeyringStoreTest, EmptyRefreshTokenIsLeftOutAndLoadsAsEmpty) {
  KeyringStore store(backend_, "u-1");
  store.Save({"a.b.c", ""});
  EXPECT_THAT(backend_->Entries(), ElementsAre(Pair("email.zem.mail.session:u-1", R"({"token":"a.b.c"})")));
  EXPECT_EQ(store.Load(), (Credentials{"a.b.c", ""}));
}

TEST_F(KeyringStoreTest, AccountsHaveSeparateEntries) {
  KeyringStore a(backend_, "u-1");
  KeyringStore b(backend_, "u-2");
  a.Save({"token-a", ""});
  b.Save({"token-b", "refresh-b"});

  EXPECT_THAT(backend_->Entries(), ElementsAre(Pair("email.zem.mail.session:u-1", R"({"token":"token-a"})"),
                                               Pair("email.zem.mail.session:u-2",
                                                    R"({"token":"token-b","refresh_token":"refresh-b"})")));
  // Clearing one account must not disturb the other, although both use the same service name.
  a.Clear();
  EXPECT_EQ(a.Load(), std::nullopt);
  EXPECT_EQ(b.Load(), (Credentials{"token-b", "refresh-b"}));
}

TEST_F(KeyringStoreTest, UnusableEntriesLoadAsNothing) {
  KeyringStore store(backend_, "u-1");
  const char* secrets[] = {"not json", R"({"token":""})", R"({"refresh_token":"r"})", "[]"};
  for (const char* secret : secrets) {
    // Written straight to the backend, because Save would only store what EncodeCredentials
    // produces.
    ASSERT_TRUE(backend_->Set("email.zem.mail.session", "u-1", secret).ok());
    EXPECT_EQ(store.Load(), std::nullopt) << secret;
  }
}

TEST_F(KeyringStoreTest, ClearWithoutAnEntryChangesNothing) {
  // Another account's entry is there so the test can tell a harmless Clear from one that removes
  // too much.
  KeyringStore(backend_, "other").Save({"t", "r"});
  KeyringStore store(backend_, "u-1");
  store.Clear();
  EXPECT_EQ(store.Load(), std::nullopt);
  EXPECT_THAT(backend_->Entries(), ElementsAre(Pair("email.zem.mail.session:other", ::testing::_)));
}

TEST_F(KeyringStoreTest, BackendFailuresLookLikeAnEmptyStore) {
  KeyringStore store(backend_, "u-1");
  store.Save({"t", "r"});
  // The entry stays in place while calls fail, so the empty Load below comes from the error and
  // not from missing data.
  backend_->FailWith(Error{ErrorKind::Network, "no bus", 0});

  EXPECT_EQ(store.Load(), std::nullopt);
  store.Save({"t2", "r2"});
  store.Clear();

  // Ends the simulated failure, so the next Load shows what the backend really holds.
  backend_->FailWith(std::nullopt);
  // Neither the failed save nor the failed clear touched the entry.
  EXPECT_EQ(store.Load(), (Credentials{"t", "r"}));
}

}  // namespace
}  // namespace zem::accounts
