/*
 * Exercises sign-in, access tokens, refresh tokens and the second sign-in step through HTTP
 * requests, checking statuses and refusal texts. The tests move a shared clock by hand, so
 * lifetimes and reuse intervals are reached without waiting, and the order of advances and
 * requests is part of what is tested. Accounts are made first, and the tokens or challenges they
 * yield are then spent, replayed or altered. The two-step tests compute their codes from the
 * account's own secret and the same clock.
 */
#include "devserver/crypto.h"
#include "devserver/test_fixture.h"
#include "devserver/tokens.h"

namespace zem::devserver::testing {
namespace {

class AuthTest : public DevServerTest {};

TEST_F(AuthTest, SignInByAddressOrUserNameAndReadMe) {
  Session ann = signUp("ann");
  ASSERT_FALSE(ann.token.empty());
  ASSERT_FALSE(ann.refresh.empty());
  auto me = body(get("/api/auth/me", ann.token));
  EXPECT_EQ(me["user"]["email"], "ann@zem.example");
  EXPECT_EQ(me["user"]["username"], "ann");
  EXPECT_EQ(me["user"]["id"], ann.id);

  // The bare user name in capitals must reach the same account, which the equal ids prove.
  Session again = signIn("ANN", "pw-ann");
  EXPECT_EQ(again.id, ann.id);
}

TEST_F(AuthTest, WrongPasswordOrUnknownUserIsInvalidCredentials) {
  signUp("ann");
  // A wrong password, an unknown address and an empty password must give the same text, so the
  // answer does not tell which accounts exist.
  for (const auto& [user, pass] : std::vector<std::pair<std::string, std::string>>{
           {"ann@zem.example", "wrong"}, {"nobody@zem.example", "pw-ann"}, {"ann", ""}}) {
    auto r = post("/api/auth/login", Json{{"username", user}, {"password", pass}, {"device_name", "t"}});
    EXPECT_EQ(refusal(r, 401), "invalid credentials") << user;
  }
}

TEST_F(AuthTest, MalformedSignInBodiesAreRefused) {
  // Sent through the client directly because the body must be text that is not JSON.
  auto r = client_->Post("/api/auth/login", "{not json", "application/json");
  EXPECT_EQ(refusal(r, 400), "malformed JSON");
  EXPECT_EQ(refusal(post("/api/auth/login", Json{{"username", 5}, {"password", "x"}}), 400),
            "\"username\" must be a string");
  EXPECT_EQ(refusal(post("/api/auth/login", Json{{"password", "x"}}), 400), "\"username\" is required");
  // An array parses correctly, so this reaches the check on the body's shape rather than the
  // parser's refusal.
  EXPECT_EQ(refusal(post("/api/auth/login", Json::array()), 400), "the request body must be a JSON object");
}

TEST_F(AuthTest, AccessTokenExpiresAfterItsLifetime) {
  Session ann = signUp("ann");
  clock_.advance(absl::Minutes(14));
  EXPECT_EQ(get("/api/auth/me", ann.token)->status, 200);
  // The clock now stands exactly 15 minutes after sign-up, the moment of expiry itself, and the
  // token is already refused.
  clock_.advance(absl::Minutes(1));
  EXPECT_EQ(refusal(get("/api/auth/me", ann.token), 401), "invalid or expired token");
}

TEST_F(AuthTest, AccessTokenCarriesExpiryAndRejectsTampering) {
  Session ann = signUp("ann");
  auto dot1 = ann.token.find('.');
  auto dot2 = ann.token.find('.', dot1 + 1);
  // The token is header.payload.signature. For "aa.bbbb.cc" the dots are at 2 and 7, so the
  // payload starts at 3 and is 7 - 2 - 1 = 4 characters long.
  auto payload = crypto::DecodeBase64Url(ann.token.substr(dot1 + 1, dot2 - dot1 - 1));
  ASSERT_TRUE(payload);
  Json p = Json::parse(*payload);
  EXPECT_EQ(p["exp"].get<int64_t>(), absl::ToUnixSeconds(clock_.now() + absl::Minutes(15)));

  // Another user's id in the payload, signature kept: refused.
  Json forged = p;
  forged["sub"] = "999";
  // The first piece keeps the header with its dot and the last keeps the second dot with the
  // signature, so the payload is the one part that differs.
  std::string tampered =
      ann.token.substr(0, dot1 + 1) + crypto::Base64Url(forged.dump()) + ann.token.substr(dot2);
  EXPECT_EQ(get("/api/auth/me", tampered)->status, 401);
  // An unsigned token.
  std::string none =
      crypto::Base64Url(R"({"alg":"none","typ":"JWT"})") + "." + crypto::Base64Url(p.dump()) + ".";
  // The header asks for no algorithm and nothing follows the last dot. The token must not get to
  // choose how it is checked.
  EXPECT_EQ(get("/api/auth/me", none)->status, 401);
  EXPECT_EQ(get("/api/auth/me", "")->status, 401);
  // A token signed with another key.
  EXPECT_EQ(
      get("/api/auth/me", tokens::SignAccessToken("other key", 1, clock_.now(), absl::Hours(1)))->status,
      401);
}

TEST_F(AuthTest, RefreshRotatesAndTheReplacedTokenRepeatsItsAnswerForAWhile) {
  Session ann = signUp("ann");
  // Twenty minutes outlasts the 15-minute access token, so this shows that a refresh token still
  // renews after that.
  clock_.advance(absl::Minutes(20));
  auto r = post("/api/auth/session/refresh", Json{{"refresh_token", ann.refresh}});
  Json j = body(r);
  ASSERT_EQ(r->status, 200) << r->body;
  std::string token = j["token"], next = j["refresh_token"];
  EXPECT_NE(next, ann.refresh);
  EXPECT_EQ(get("/api/auth/me", token)->status, 200);

  // The answer was lost: the replaced token, used again within the interval, gets the same pair, twice.
  for (auto wait : {absl::Seconds(10), absl::Seconds(20)}) {
    // The waits add up: the replays come 10 and then 30 seconds after the renewal.
    clock_.advance(wait);
    auto again = post("/api/auth/session/refresh", Json{{"refresh_token", ann.refresh}});
    ASSERT_EQ(again->status, 200) << again->body;
    // Comparing whole bodies shows that the stored pair is repeated, not a fresh one issued.
    EXPECT_EQ(body(again), j);
  }
  // The replays must not have spent or revoked the successor, so it renews, and so does the token
  // it yields.
  auto renewed = post("/api/auth/session/refresh", Json{{"refresh_token", next}});
  ASSERT_EQ(renewed->status, 200);
  EXPECT_EQ(
      post("/api/auth/session/refresh", Json{{"refresh_token", body(renewed)["refresh_token"]}})->status,
      200);
}

// Reuse after the interval looks like a stolen copy: the whole sign-in ends, other sign-ins do not.
TEST_F(AuthTest, ReplacedTokenUsedAfterTheIntervalRevokesItsFamily) {
  // Two sign-ins make two separate families. The first then grows into a chain: ann.refresh, next,
  // latest.
  Session ann = signUp("ann");
  Session other = signIn("ann", "pw-ann");
  auto first = body(post("/api/auth/session/refresh", Json{{"refresh_token", ann.refresh}}));
  std::string next = first["refresh_token"];
  auto second = body(post("/api/auth/session/refresh", Json{{"refresh_token", next}}));
  std::string latest = second["refresh_token"];

  clock_.advance(absl::Seconds(31));
  EXPECT_EQ(refusal(post("/api/auth/session/refresh", Json{{"refresh_token", ann.refresh}}), 401),
            "invalid refresh token");
  // The refusal of latest is the telling one: it was never replaced, so only the revocation of its
  // family can explain it.
  for (const auto& descendant : {next, latest}) {
    EXPECT_EQ(refusal(post("/api/auth/session/refresh", Json{{"refresh_token", descendant}}), 401),
              "invalid refresh token");
  }
  EXPECT_EQ(post("/api/auth/session/refresh", Json{{"refresh_token", other.refresh}})->status, 200);
}

TEST_F(AuthTest, RevokedRefreshTokenCannotRenew) {
  Session ann = signUp("ann");
  std::string next =
      body(post("/api/auth/session/refresh", Json{{"refresh_token", ann.refresh}}))["refresh_token"];
  // Signing out with the latest token ends the replaced one too, within its interval.
  EXPECT_EQ(post("/api/auth/session/revoke", Json{{"refresh_token", next}})->status, 200);
  EXPECT_EQ(post("/api/auth/session/refresh", Json{{"refresh_token", next}})->status, 401);
  EXPECT_EQ(post("/api/auth/session/refresh", Json{{"refresh_token", ann.refresh}})->status, 401);
  // An unknown token gets the same status as a revoked one.
  EXPECT_EQ(post("/api/auth/session/refresh", Json{{"refresh_token", "made-up"}})->status, 401);
}

// Sets up an account with a second factor and splits its sign-in in two: challenge() sends the
// password, and verify() answers with a code.
class MfaTest : public DevServerTest {
 protected:
  void SetUp() override {
    DevServerTest::SetUp();
    NewUser u{"bob", "bob@zem.example", "secret", "Bob", "", "Zem Labs", true};
    auto created = server_->CreateUser(u);
    ASSERT_TRUE(created.ok());
    user_ = *created;
    // The secret is handed out as Base32 text, while TotpCode is given the decoded bytes.
    secret_ = *crypto::DecodeBase32(user_.totp_secret);
  }

  // Uses EXPECT because googletest's ASSERT macros need a void function. If the answer has no
  // challenge, the caller gets an empty string.
  std::string challenge() {
    auto r = post("/api/auth/login", Json{{"username", "bob"}, {"password", "secret"}, {"device_name", "t"}});
    Json j = body(r);
    EXPECT_EQ(j["mfa_required"], true);
    EXPECT_FALSE(j.contains("token"));
    return j.value("challenge", "");
  }

  httplib::Result verify(const std::string& c, const std::string& code) {
    return post("/api/auth/login/mfa", Json{{"challenge", c}, {"code", code}, {"device_name", "t"}});
  }

  CreatedUser user_;
  std::string secret_;
};

TEST_F(MfaTest, CurrentCodeCompletesTheSignIn) {
  auto r = verify(challenge(), tokens::TotpCode(secret_, clock_.now()));
  Json j = body(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(j["user"]["mfa_enabled"], true);
  EXPECT_EQ(get("/api/auth/me", j["token"])->status, 200);
}

// The order matters: two failures leave the challenge usable, the code from 30 seconds ago then
// completes it, and after that even the current code is refused.
TEST_F(MfaTest, WrongOrStaleCodeIsRefusedAndChallengeIsSingleUse) {
  std::string c = challenge();
  EXPECT_EQ(refusal(verify(c, "000000"), 401), "invalid verification code");
  EXPECT_EQ(verify(c, tokens::TotpCode(secret_, clock_.now() - absl::Minutes(5)))->status, 401);
  EXPECT_EQ(verify(c, tokens::TotpCode(secret_, clock_.now() - absl::Seconds(30)))->status, 200);
  EXPECT_EQ(verify(c, tokens::TotpCode(secret_, clock_.now()))->status, 401);
}

TEST_F(MfaTest, ChallengeExpiresAndLocksAfterRepeatedFailures) {
  std::string c = challenge();
  clock_.advance(absl::Minutes(6));
  EXPECT_EQ(refusal(verify(c, tokens::TotpCode(secret_, clock_.now())), 401),
            "the sign-in has expired; sign in again");

  std::string d = challenge();
  // Five failures use up the challenge, so the correct code that follows is refused with the same
  // text as an expired challenge.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(verify(d, "111111")->status, 401);
  EXPECT_EQ(refusal(verify(d, tokens::TotpCode(secret_, clock_.now())), 401),
            "the sign-in has expired; sign in again");
}

TEST_F(MfaTest, BackupCodeWorksOnce) {
  ASSERT_EQ(user_.backup_codes.size(), 8u);
  std::string code = user_.backup_codes[0];
  EXPECT_EQ(verify(challenge(), code)->status, 200);
  // Each attempt takes a new challenge, so this refusal comes from the spent code and not from a
  // spent challenge.
  EXPECT_EQ(verify(challenge(), code)->status, 401);
  EXPECT_EQ(verify(challenge(), user_.backup_codes[1])->status, 200);
}

}  // namespace
}  // namespace zem::devserver::testing
