// Against the real credential store of the Windows (or Wine) session the suite runs in. Entries live
// under a service name of the tests' own and are removed afterwards.
#include "platform/windows/secret_credman.h"

// windows.h first: the other Windows headers need its types.
#include <windows.h>

#include <wincred.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/accounts/keyring_store.h"
#include "platform/windows/utf16.h"

namespace zem::platform::windows {
namespace {

using ::testing::HasSubstr;

// TearDown deletes only under this name, so an entry written under another service needs its own
// cleanup.
constexpr std::string_view kService = "email.zem.mail.test";

class CredentialManagerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Each account a test saves under kService has to be listed here, or its entry outlives the
    // run. Deleting an account that was never saved succeeds, so the loop suits every test.
    for (const char* account : {"u-1", "u-2", "u-big"}) (void)backend_.Delete(kService, account);
  }

  // The entry as Credential Manager itself holds it; none when there is none.
  struct Entry {
    DWORD type;
    DWORD persist;
    std::string user;
    std::string blob;
  };
  // Asks Windows directly instead of going through Get, so a test sees how Set stored the entry.
  // Every CredReadW failure comes back as nullopt, not just a missing entry.
  static std::optional<Entry> entry(std::string_view account) {
    PCREDENTIALW cred = nullptr;
    const std::wstring target = Widen(accounts::SecretTargetName(kService, account));
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &cred)) return std::nullopt;
    // The blob has a size but no terminator, so its length is passed explicitly. UserName may be
    // null. Everything is copied here because CredFree releases the strings along with the
    // structure.
    Entry e{cred->Type, cred->Persist, Narrow(cred->UserName ? cred->UserName : L""),
            std::string(reinterpret_cast<const char*>(cred->CredentialBlob), cred->CredentialBlobSize)};
    CredFree(cred);
    return e;
  }

  CredentialManagerBackend backend_;
};

TEST_F(CredentialManagerTest, SavesReadsReplacesAndDeletes) {
  // A missing entry is a successful result holding an empty optional, so ok() and has_value() are
  // checked separately.
  auto missing = backend_.Get(kService, "u-1");
  ASSERT_TRUE(missing.ok()) << missing.error().text();
  EXPECT_FALSE(missing->has_value());

  ASSERT_TRUE(backend_.Set(kService, "u-1", R"({"token":"a"})").ok());
  EXPECT_EQ(backend_.Get(kService, "u-1").value(), R"({"token":"a"})");

  ASSERT_TRUE(backend_.Set(kService, "u-1", R"({"token":"b","refresh_token":"r"})").ok());
  EXPECT_EQ(backend_.Get(kService, "u-1").value(), R"({"token":"b","refresh_token":"r"})");

  ASSERT_TRUE(backend_.Delete(kService, "u-1").ok());
  EXPECT_FALSE(backend_.Get(kService, "u-1").value().has_value());
  EXPECT_TRUE(backend_.Delete(kService, "u-1").ok()) << "deleting a missing entry succeeds";
}

TEST_F(CredentialManagerTest, EntryIsAGenericLocalCredentialNamedAfterServiceAndAccount) {
  ASSERT_TRUE(backend_.Set(kService, "u-1", "one").ok());
  // Two accounts under one service: if the target name left out the account, "two" would overwrite
  // "one".
  ASSERT_TRUE(backend_.Set(kService, "u-2", "two").ok());
  const auto first = entry("u-1");
  ASSERT_TRUE(first.has_value()) << "target name \"email.zem.mail.test:u-1\"";
  EXPECT_EQ(first->type, static_cast<DWORD>(CRED_TYPE_GENERIC));
  EXPECT_EQ(first->persist, static_cast<DWORD>(CRED_PERSIST_LOCAL_MACHINE));
  EXPECT_EQ(first->user, "u-1");
  EXPECT_EQ(first->blob, "one");
  ASSERT_TRUE(entry("u-2").has_value());
  EXPECT_EQ(entry("u-2")->blob, "two");
}

TEST_F(CredentialManagerTest, SecretsUpToTheLimitAreKeptWhole) {
  // Every byte value, so nothing in the path treats the secret as text.
  std::string secret(CredentialManagerBackend::kMaxSecretBytes, '\0');
  // The limit is 2560 bytes, so the values 0 to 255 run through ten times. The very first byte is
  // zero, which would make a C string of this secret empty.
  for (size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<char>(i % 256);
  ASSERT_TRUE(backend_.Set(kService, "u-big", secret).ok());
  EXPECT_EQ(backend_.Get(kService, "u-big").value(), secret);
}

TEST_F(CredentialManagerTest, SecretOverTheLimitIsRefusedAndTheOldOneRemoved) {
  // The old entry must exist first, otherwise the last check would pass even if a refused Set left
  // it in place.
  ASSERT_TRUE(backend_.Set(kService, "u-big", R"({"token":"old"})").ok());
  // One byte over: 2560 + 1 gives the 2561 that the error text has to name.
  const std::string tooLong(CredentialManagerBackend::kMaxSecretBytes + 1, 'x');
  const Status refused = backend_.Set(kService, "u-big", tooLong);
  ASSERT_FALSE(refused.ok());
  EXPECT_THAT(refused.error().text(), HasSubstr("2561 bytes"));
  EXPECT_FALSE(backend_.Get(kService, "u-big").value().has_value())
      << "tokens that a renewal replaced must not come back at the next start";
}

TEST_F(CredentialManagerTest, KeyringStoreKeepsTokensAcrossStoresAndSignsOutOversizedOnes) {
  auto backend = std::make_shared<CredentialManagerBackend>();
  accounts::KeyringStore store(backend, "u-1");
  // The store's own service name: remove what this test leaves there.
  struct Cleanup {
    // The shared pointer keeps the backend alive until the destructor has used it. A destructor
    // also runs when a failed ASSERT leaves the test early.
    std::shared_ptr<CredentialManagerBackend> b;
    ~Cleanup() { (void)b->Delete(accounts::kCredentialService, "u-1"); }
  } cleanup{backend};

  store.Save({.Token = "access", .RefreshToken = "refresh"});
  // A second store over the same backend, so the tokens have to come from the credential store and
  // not from anything the first store remembers.
  auto loaded = accounts::KeyringStore(backend, "u-1").Load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->Token, "access");
  EXPECT_EQ(loaded->RefreshToken, "refresh");

  // The 3000-character token alone exceeds 2560 bytes. The refused save also removes the earlier
  // tokens, so Load finds nothing rather than "access".
  store.Save({.Token = std::string(3000, 't'), .RefreshToken = "refresh"});
  EXPECT_FALSE(store.Load().has_value());
}

}  // namespace
}  // namespace zem::platform::windows
