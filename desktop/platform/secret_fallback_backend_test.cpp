#include "platform/secret_fallback_backend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/fake_secret_backend.h"

namespace zem::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class FallbackSecretBackendTest : public ::testing::Test {
 protected:
  std::shared_ptr<zem::testing::FakeSecretBackend> primary_ =
      std::make_shared<zem::testing::FakeSecretBackend>();
  std::vector<std::string> lines_;
  FallbackSecretBackend backend_{primary_, [this](std::string_view line) { lines_.emplace_back(line); }};
};

TEST_F(FallbackSecretBackendTest, UsesThePrimaryWhileItAnswers) {
  ASSERT_TRUE(backend_.Set("svc", "acct", "s3cret").ok());
  backend_.Flush();
  EXPECT_THAT(primary_->Entries(),
              ElementsAre(std::pair<const std::string, std::string>("svc:acct", "s3cret")));
  auto got = backend_.Get("svc", "acct");
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, "s3cret");
  ASSERT_TRUE(backend_.Delete("svc", "acct").ok());
  backend_.Flush();
  EXPECT_THAT(primary_->Entries(), IsEmpty());
  EXPECT_FALSE(backend_.InMemory());
  EXPECT_THAT(lines_, IsEmpty());

  // A secret this process did not write is read from the primary.
  ASSERT_TRUE(primary_->Set("svc", "other", "from before").ok());
  EXPECT_EQ(*backend_.Get("svc", "other"), "from before");
}

TEST_F(FallbackSecretBackendTest, RefusalsOfAWorkingServiceAreLoggedWithoutFallingBack) {
  primary_->FailWith(Error{ErrorKind::Failed, "secret service: collection is locked", 0});
  ASSERT_TRUE(backend_.Set("svc", "acct", "x").ok());
  backend_.Flush();
  EXPECT_FALSE(backend_.InMemory());
  EXPECT_THAT(lines_, ElementsAre("keyring: secret service: collection is locked"));
  // The session still has its secret until the program quits.
  EXPECT_EQ(*backend_.Get("svc", "acct"), "x");
  // A read the service refuses is its answer, not a reason to fall back.
  auto refused = backend_.Get("svc", "other");
  ASSERT_FALSE(refused.ok());
  EXPECT_FALSE(backend_.InMemory());
}

TEST_F(FallbackSecretBackendTest, UnreachableServiceSwitchesToMemoryForGoodAfterOneLine) {
  for (ErrorKind kind : {ErrorKind::Network, ErrorKind::DeadlineExceeded}) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto primary = std::make_shared<zem::testing::FakeSecretBackend>();
    ASSERT_TRUE(primary->Set("svc", "old", "kept in the keyring").ok());
    std::vector<std::string> lines;
    FallbackSecretBackend backend(primary, [&](std::string_view line) { lines.emplace_back(line); });
    primary->FailWith(Error{kind, "secret service: no bus", 0});

    // The write that finds the service gone is kept in memory.
    ASSERT_TRUE(backend.Set("svc", "acct", "tokens").ok());
    backend.Flush();
    EXPECT_TRUE(backend.InMemory());
    const int primaryCalls = primary->Calls();

    auto got = backend.Get("svc", "acct");
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, "tokens");
    EXPECT_EQ(*backend.Get("svc", "old"), std::nullopt);
    ASSERT_TRUE(backend.Delete("svc", "acct").ok());
    EXPECT_EQ(*backend.Get("svc", "acct"), std::nullopt);

    // Even once the service is back, this process stays in memory and never asks it again.
    primary->FailWith(std::nullopt);
    ASSERT_TRUE(backend.Set("svc", "acct", "again").ok());
    backend.Flush();
    EXPECT_EQ(primary->Calls(), primaryCalls);
    EXPECT_THAT(primary->Entries(),
                ElementsAre(std::pair<const std::string, std::string>("svc:old", "kept in the keyring")));

    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("secret service: no bus"));
    EXPECT_THAT(lines[0], HasSubstr("memory"));
  }
}

TEST_F(FallbackSecretBackendTest, TheLineNeverCarriesTheSecret) {
  primary_->FailWith(Error{ErrorKind::Network, "secret service: gone", 0});
  ASSERT_TRUE(backend_.Set("svc", "acct", "eyJhbGciOi.very-secret").ok());
  backend_.Flush();
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_THAT(lines_[0], ::testing::Not(HasSubstr("very-secret")));
}

// A keyring that never answers must hold up no sign-in: writes return and are read back while every call
// to it is still waiting, and reach it in order once it answers.
TEST_F(FallbackSecretBackendTest, WritesDoNotWaitForAKeyringThatDoesNotAnswer) {
  primary_->Hold();
  ASSERT_TRUE(backend_.Set("svc", "acct", "tokens").ok());
  ASSERT_TRUE(backend_.Set("svc", "gone", "x").ok());
  ASSERT_TRUE(backend_.Delete("svc", "gone").ok());
  ASSERT_TRUE(backend_.Set("svc", "acct", "renewed").ok());
  EXPECT_EQ(*backend_.Get("svc", "acct"), "renewed");
  EXPECT_EQ(*backend_.Get("svc", "gone"), std::nullopt);
  // All of that was answered while the keyring had written nothing.
  EXPECT_THAT(primary_->Entries(), IsEmpty());

  primary_->Release();
  backend_.Flush();
  EXPECT_THAT(primary_->Entries(),
              ElementsAre(std::pair<const std::string, std::string>("svc:acct", "renewed")));
  EXPECT_EQ(primary_->Calls(), 4);
  EXPECT_THAT(lines_, IsEmpty());
}

}  // namespace
}  // namespace zem::platform
