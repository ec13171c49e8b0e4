/*
 * Runs both sign-in steps against a scripted loopback server through a real transfer engine. Each
 * test scripts the reply for the login path, calls the function, and checks the result and, where
 * it matters, the exact request the server recorded. The fixture gives every test its own server
 * and engine, so no records or routes carry over.
 */
#include "core/client/sign_in.h"

#include <gtest/gtest.h>

#include "core/client/scripted_server.h"

namespace zem::client {
namespace {

using zem::testing::Reply;
using zem::testing::ScriptedServer;

constexpr const char* kSession =
    R"({"user":{"id":"u1","username":"ann","email":"ann@x.test"},"token":"tok","refresh_token":"ref"})";

class SignInTest : public ::testing::Test {
 protected:
  ScriptedServer server;
  std::shared_ptr<TransferEngine> engine = TransferEngine::Create();

  Result<SignInResult> signIn() {
    // The address ends in a slash here and has none in the verification test; both must lead to
    // the same path.
    return SignIn(Context(), engine, server.url() + "/", "ann", "secret", "Ann’s laptop");
  }
};

TEST_F(SignInTest, SendsTheCredentialsAndReturnsTheSession) {
  server.on("POST", "/api/auth/login", Reply::Json(200, kSession));
  auto got = signIn();
  ASSERT_TRUE(got.ok()) << got.error().text();
  ASSERT_TRUE(got->User.has_value());
  EXPECT_EQ(got->User->Username, "ann");
  EXPECT_EQ(got->Credentials, (accounts::Credentials{"tok", "ref"}));
  EXPECT_EQ(got->Challenge, "");
  auto req = server.last();
  // Compared as text, so the order of the keys counts too.
  EXPECT_EQ(req.body, R"({"username":"ann","password":"secret","device_name":"Ann’s laptop"})");
  EXPECT_EQ(req.header("authorization"), "");
  EXPECT_EQ(req.header("content-type"), "application/json");
}

TEST_F(SignInTest, RefusalsGetSignInWords) {
  struct Case {
    int status;
    std::string body;
    std::string want;
  };
  // "Unauthorized" and "Internal Server Error" are just the reason phrases of 401 and 500, so they
  // give the general text. Other messages are kept with a capital first letter, which must also
  // work beyond ASCII, as "écran" to "Écran" shows. The last case differs from the known refusal
  // only by its capital I.
  const Case cases[] = {
      {401, R"({"error":"invalid credentials"})", "That address and password don’t match."},
      {401, R"({"error":"Unauthorized"})", "Sign-in failed."},
      {401, "", "Sign-in failed."},
      {500, R"({"error":"Internal Server Error"})", "Sign-in failed."},
      {429, R"({"error":"too many attempts, wait a minute"})", "Too many attempts, wait a minute"},
      {403, R"({"error":"écran verrouillé"})", "Écran verrouillé"},
      {401, R"({"error":"Invalid credentials"})", "Invalid credentials"},
  };
  for (const auto& c : cases) {
    // Replaces the route of the previous round.
    server.on("POST", "/api/auth/login", Reply::Json(c.status, c.body));
    auto got = signIn();
    ASSERT_FALSE(got.ok()) << c.body;
    EXPECT_EQ(got.error().kind, ErrorKind::Status) << c.body;
    EXPECT_EQ(got.error().status, c.status) << c.body;
    EXPECT_EQ(got.error().text(), c.want) << c.body;
  }
}

TEST_F(SignInTest, ChallengeAndIncompleteAnswers) {
  server.on("POST", "/api/auth/login", Reply::Json(200, R"({"mfa_required":true,"challenge":"ch-1"})"));
  auto challenged = signIn();
  ASSERT_TRUE(challenged.ok());
  EXPECT_EQ(challenged->Challenge, "ch-1");
  EXPECT_FALSE(challenged->User.has_value());
  EXPECT_FALSE(challenged->Credentials.has_value());

  // In turn: a required code without a challenge, a user with an empty token, a token without a
  // user, and text that is no JSON. All arrive with status 200 and must still fail.
  for (std::string body : {R"({"mfa_required":true,"challenge":""})", R"({"user":{"id":"u1"},"token":""})",
                           R"({"token":"tok"})", "not json"}) {
    server.on("POST", "/api/auth/login", Reply::Json(200, body));
    auto got = signIn();
    ASSERT_FALSE(got.ok()) << body;
    EXPECT_EQ(got.error().kind, ErrorKind::Unreadable) << body;
    EXPECT_EQ(got.error().text(), "The server sent something this version of the app can’t read.");
  }
}

TEST_F(SignInTest, VerificationStepSendsTheCode) {
  server.on("POST", "/api/auth/login/mfa", Reply::Json(200, kSession));
  auto got = VerifySignIn(Context(), engine, server.url(), "ch-1", "123456", "desk");
  ASSERT_TRUE(got.ok()) << got.error().text();
  EXPECT_EQ(got->Credentials, (accounts::Credentials{"tok", "ref"}));
  EXPECT_EQ(server.last().body, R"({"challenge":"ch-1","code":"123456","device_name":"desk"})");

  // This message is not the known wrong-password one, so it keeps the server's words.
  server.on("POST", "/api/auth/login/mfa", Reply::Json(401, R"({"error":"invalid code"})"));
  auto wrong = VerifySignIn(Context(), engine, server.url(), "ch-1", "000000", "desk");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(wrong.error().text(), "Invalid code");
}

}  // namespace
}  // namespace zem::client
