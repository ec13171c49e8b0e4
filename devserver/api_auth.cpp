// Sign-in with an optional verification code, token refresh and revocation, and the signed-in user.
#include "devserver/crypto.h"
#include "devserver/mail_store.h"
#include "devserver/routes.h"
#include "devserver/tokens.h"

namespace zem::devserver {

namespace {

// Counted from the issue of each token, so every refresh starts a new 30 days and a sign-in in
// regular use does not run out.
constexpr absl::Duration kRefreshLifetime = absl::Hours(24 * 30);
constexpr absl::Duration kRefreshReuseInterval = absl::Seconds(30);
constexpr absl::Duration kChallengeLifetime = absl::Minutes(5);
// Counted per challenge. Once the count reaches 5, even a right code is refused and the user has
// to start again with the password.
constexpr int kChallengeAttempts = 5;
constexpr int kBackupCodes = 8;

// Lets a code be typed as it is often printed: "AB12-cd 34" becomes "ab12cd34". Lower case matters
// because a backup code is compared by its hash, which differs for any other spelling.
std::string normaliseCode(std::string_view code) {
  std::string out;
  for (char c : code) {
    if (c == ' ' || c == '-') continue;
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

// The access token and a new refresh token of `family` (a new family, one sign-in, when empty).
Json issueTokens(App& app, int64_t user_id, const std::string& device, std::string family = {}) {
  // Only the hash is stored, so the token itself exists nowhere but in this answer and in the
  // wrapped successor that refresh keeps for a short while.
  std::string refresh = crypto::RandomHex(32);
  std::string hash = crypto::Sha256Hex(refresh);
  // The first token's hash names the family. Later tokens are passed that name, which lets one
  // update revoke everything that came from the sign-in.
  if (family.empty()) family = hash;
  absl::Time now = app.now();
  app.db
      .prepare(
          "INSERT INTO refresh_tokens (token_hash, user_id, device_name, created_at, expires_at, family) "
          "VALUES (?, ?, ?, ?, ?, ?)")
      .bindAll(hash, user_id, device, absl::ToUnixSeconds(now), absl::ToUnixSeconds(now + kRefreshLifetime),
               family)
      .run();
  return Json{{"token", tokens::SignAccessToken(app.signing_key, user_id, now, app.token_ttl)},
              {"refresh_token", refresh}};
}

// Answers in the same shape for both ways of signing in; mfa_required false tells the client that
// no second step follows.
Json issueSession(App& app, const UserRow& user, const std::string& device) {
  Json pair = issueTokens(app, user.id, device);
  return Json{{"user", UserJson(user)},
              {"token", pair["token"]},
              {"refresh_token", pair["refresh_token"]},
              {"mfa_required", false}};
}

// Wrong user names cost as much as wrong passwords, so timing does not reveal which accounts exist.
const crypto::PasswordHash& dummyHash() {
  static const crypto::PasswordHash h = crypto::HashPassword("not a password");
  return h;
}

void login(App& app, const httplib::Request& req, httplib::Response& res) {
  Json body = ParseObject(req);
  std::string username = StringField(body, "username", true);
  std::string password = StringField(body, "password", true);
  std::string device = StringField(body, "device_name");
  // One input is matched against both the user name and the address, without regard to ASCII case.
  // The secret itself is not fetched, only whether there is one.
  auto s = app.db.prepare(
      "SELECT id, pw_salt, pw_hash, totp_secret IS NOT NULL FROM users "
      "WHERE username = ? COLLATE NOCASE OR email = ? COLLATE NOCASE");
  s.bindAll(username, username);
  if (!s.step()) {
    (void)crypto::VerifyPassword(password, dummyHash().salt, dummyHash().hash);
    Refuse(401, "invalid credentials");
  }
  int64_t id = s.i64(0);
  bool ok = crypto::VerifyPassword(password, s.text(1), s.text(2));
  bool mfa = s.boolean(3);
  if (!ok) Refuse(401, "invalid credentials");
  auto user = LoadUser(app.db, id);
  if (!user) Refuse(401, "invalid credentials");
  // With a second factor the password alone earns no tokens, just a challenge valid for five
  // minutes and stored as a hash. The device name is not kept, so the client has to send it again
  // with the code.
  if (mfa) {
    std::string challenge = crypto::RandomHex(24);
    app.db.prepare("INSERT INTO mfa_challenges (id_hash, user_id, expires_at) VALUES (?, ?, ?)")
        .bindAll(crypto::Sha256Hex(challenge), id, absl::ToUnixSeconds(app.now() + kChallengeLifetime))
        .run();
    SendJson(res, 200, Json{{"mfa_required", true}, {"challenge", challenge}});
    return;
  }
  SendJson(res, 200, issueSession(app, *user, device));
}

// The check and the marking are one statement, so a code cannot count twice: a second use finds no
// row with used = 0, and the change count is 0.
bool useBackupCode(Db& db, int64_t user, const std::string& code) {
  db.prepare("UPDATE backup_codes SET used = 1 WHERE user_id = ? AND code_hash = ? AND used = 0")
      .bindAll(user, crypto::Sha256Hex(code))
      .run();
  return db.changes() == 1;
}

// A refusal whose writes must stand (a failed attempt counted, a token family revoked): it commits.
class KeptRefusal : public ApiError {
 public:
  using ApiError::ApiError;
};

// As App::open, except that a KeptRefusal commits what the handler wrote before it refuses.
httplib::Server::Handler keepingRefusals(App& app,
                                         std::function<void(const httplib::Request&, httplib::Response&)> h) {
  // KeptRefusal has to be caught inside the life of the transaction. By the time the outer
  // handlers run, the Tx has been destroyed without a commit and the lock is released.
  return [&app, h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
    try {
      std::lock_guard lk(app.db.mutex());
      Tx tx(app.db);
      try {
        h(req, res);
      } catch (const KeptRefusal& e) {
        tx.commit();
        SendError(res, e.status(), e.what());
        return;
      }
      tx.commit();
    } catch (const ApiError& e) {
      SendError(res, e.status(), e.what());
    } catch (const std::exception& e) {
      SendError(res, 500, std::string("internal error: ") + e.what());
    }
  };
}

void loginMfa(App& app, const httplib::Request& req, httplib::Response& res) {
  Json body = ParseObject(req);
  std::string challenge = StringField(body, "challenge", true);
  std::string code = normaliseCode(StringField(body, "code", true));
  std::string device = StringField(body, "device_name");
  std::string hash = crypto::Sha256Hex(challenge);
  auto s = app.db.prepare(
      "SELECT c.user_id, c.expires_at, c.attempts, u.totp_secret FROM mfa_challenges c "
      "JOIN users u ON u.id = c.user_id WHERE c.id_hash = ?");
  s.bind(1, hash);
  // Unknown, expired and exhausted challenges share one answer, and no code is checked for them.
  // This is an ordinary refusal because nothing has been written.
  if (!s.step() || s.i64(1) <= absl::ToUnixSeconds(app.now()) || s.i64(2) >= kChallengeAttempts) {
    Refuse(401, "the sign-in has expired; sign in again");
  }
  int64_t user_id = s.i64(0);
  auto secret = crypto::DecodeBase32(s.text(3));
  bool ok = secret && tokens::VerifyTotp(*secret, code, app.now());
  // Six characters is the length of a verification code, so such input is never tried as a backup
  // code. Anything else gets a second chance here.
  if (!ok && code.size() != 6) ok = useBackupCode(app.db, user_id, code);
  if (!ok) {
    app.db.prepare("UPDATE mfa_challenges SET attempts = attempts + 1 WHERE id_hash = ?").bind(1, hash).run();
    // A plain Refuse would undo the count just written. A wrong backup code counts as an attempt
    // too.
    throw KeptRefusal(401, "invalid verification code");
  }
  // A challenge is good for one sign-in; deleting it stops the same challenge from yielding a
  // second session.
  app.db.prepare("DELETE FROM mfa_challenges WHERE id_hash = ?").bind(1, hash).run();
  auto user = LoadUser(app.db, user_id);
  if (!user) Refuse(401, "the sign-in has expired; sign in again");
  SendJson(res, 200, issueSession(app, *user, device));
}

// Rotation with a reuse interval: the token just replaced answers with the same successor pair for a
// while, since the answer that carried the pair may have been lost on its way; used after that, it is
// taken for a stolen copy and the whole family (everything issued from that sign-in) is revoked.
void refresh(App& app, const httplib::Request& req, httplib::Response& res) {
  Json body = ParseObject(req);
  std::string token = StringField(body, "refresh_token", true);
  std::string hash = crypto::Sha256Hex(token);
  auto s = app.db.prepare(
      "SELECT user_id, device_name, expires_at, revoked, family, replaced_at, successor FROM refresh_tokens "
      "WHERE token_hash = ?");
  s.bind(1, hash);
  absl::Time now = app.now();
  // Revoked and expired tokens are turned away before the reuse check, so they do not trigger
  // another revocation of the family.
  if (!s.step() || s.boolean(3) || s.i64(2) <= absl::ToUnixSeconds(now)) Refuse(401, "invalid refresh token");
  int64_t user_id = s.i64(0);
  std::string device = s.text(1);
  std::string family = s.text(4);
  // A token with replaced_at set has been exchanged before. Replaced at second 100, it still
  // answers at 130 with the stored pair, whereas at 131 it revokes the family.
  if (!s.isNull(5)) {
    if (now - absl::FromUnixSeconds(s.i64(5)) > kRefreshReuseInterval || s.isNull(6)) {
      app.db.prepare("UPDATE refresh_tokens SET revoked = 1, successor = NULL WHERE family = ?")
          .bind(1, family)
          .run();
      // Must be the kept kind, or the revocation above would be rolled back together with the
      // refusal.
      throw KeptRefusal(401, "invalid refresh token");
    }
    // The pair was stored XORed with a key stream made from the old token, and the same operation
    // turns it back. The table holds only that token's hash, so the client's copy is needed to
    // read it.
    SendJson(res, 200, Json::parse(crypto::KeyStreamXor(token, s.text(6))));
    return;
  }
  if (!LoadUser(app.db, user_id)) Refuse(401, "invalid refresh token");
  Json pair = issueTokens(app, user_id, device, family);
  // The old row is kept, not deleted: refresh needs it to recognise a late second use. It is
  // marked in the same transaction that inserted the successor.
  app.db.prepare("UPDATE refresh_tokens SET replaced_at = ?, successor = ? WHERE token_hash = ?")
      .bind(1, absl::ToUnixSeconds(now))
      .bindBlob(2, crypto::KeyStreamXor(token, pair.dump()))
      .bind(3, hash)
      .run();
  SendJson(res, 200, pair);
}

// Signing out ends the sign-in: every token of its family.
void revoke(App& app, const httplib::Request& req, httplib::Response& res) {
  Json body = ParseObject(req);
  std::string token = StringField(body, "refresh_token", true);
  // An unknown token makes the subquery NULL, which equals no family. Nothing changes then and the
  // answer is still "revoked", so signing out can be repeated.
  app.db
      .prepare(
          "UPDATE refresh_tokens SET revoked = 1, successor = NULL WHERE family = "
          "(SELECT family FROM refresh_tokens WHERE token_hash = ?)")
      .bind(1, crypto::Sha256Hex(token))
      .run();
  SendJson(res, 200, Json{{"status", "revoked"}});
}

}  // namespace

// Creates the user with everything the other handlers expect: organisation, password hash,
// mailboxes and the first label. It writes to several tables without a transaction of its own, so
// a caller that wants all or nothing must supply one.
CreatedUser InsertUser(Db& db, const NewUser& user) {
  if (user.username.empty() || !LooksLikeEmail(user.email))
    throw DbError("a user needs a name and an address");
  std::optional<int64_t> org;
  // Organisations are shared by exact name. The first user to mention one creates it, and its
  // domain comes from that user's address; later users only join.
  if (!user.org_name.empty()) {
    auto s = db.prepare("SELECT id FROM orgs WHERE name = ?");
    s.bind(1, user.org_name);
    if (s.step()) {
      org = s.i64(0);
    } else {
      db.prepare("INSERT INTO orgs (name, domain) VALUES (?, ?)")
          .bindAll(user.org_name, DomainOf(user.email))
          .run();
      org = db.lastInsertId();
    }
  }
  auto pw = crypto::HashPassword(user.password);
  CreatedUser created;
  std::string secret;
  if (user.totp) {
    secret = crypto::RandomBytes(20);
    created.totp_secret = crypto::Base32(secret);
  }
  // The first four values are bound together and the rest by number, because parameters 5 and 8
  // may be NULL. The NULL in 8 is what login reads as having no second factor.
  auto s = db.prepare(
      "INSERT INTO users (username, email, display_name, job_title, org_id, pw_salt, pw_hash, totp_secret) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  s.bindAll(user.username, Lower(user.email), user.display_name, user.job_title);
  if (org) {
    s.bind(5, *org);
  } else {
    s.bindNull(5);
  }
  s.bindBlob(6, pw.salt).bindBlob(7, pw.hash);
  if (user.totp) {
    s.bind(8, created.totp_secret);
  } else {
    s.bindNull(8);
  }
  s.run();
  created.id = db.lastInsertId();
  if (user.totp) {
    for (int i = 0; i < kBackupCodes; ++i) {
      // The plain codes leave only through the returned CreatedUser; the table gets their hashes.
      // RandomHex gives them without separators, the form normaliseCode brings typed codes to.
      std::string code = crypto::RandomHex(5);
      created.backup_codes.push_back(code);
      db.prepare("INSERT INTO backup_codes (user_id, code_hash) VALUES (?, ?)")
          .bindAll(created.id, crypto::Sha256Hex(code))
          .run();
    }
  }
  CreateMailboxes(db, created.id);
  db.prepare(
        "INSERT INTO labels (user_id, name, color, system, sort_order) VALUES (?, 'Important', 'rose', 1, 0)")
      .bind(1, created.id)
      .run();
  return created;
}

void RegisterAuthRoutes(httplib::Server& http, App& app) {
  // Issuing a challenge is an ordinary success for login, so the usual wrapper commits it. Only
  // the two routes below need refusals that keep their writes.
  http.Post("/api/auth/login", app.open([&app](const httplib::Request& r, httplib::Response& s, Changes&) {
    login(app, r, s);
  }));
  // A failed attempt must be counted even though the request is refused, so that one challenge
  // cannot be used to try every code: that refusal commits.
  http.Post(
      "/api/auth/login/mfa",
      keepingRefusals(app, [&app](const httplib::Request& r, httplib::Response& s) { loginMfa(app, r, s); }));
  http.Post(
      "/api/auth/session/refresh",
      keepingRefusals(app, [&app](const httplib::Request& r, httplib::Response& s) { refresh(app, r, s); }));
  http.Post("/api/auth/session/revoke", app.open([&app](const httplib::Request& r, httplib::Response& s,
                                                        Changes&) { revoke(app, r, s); }));
  http.Get("/api/auth/me",
           app.authed([](const httplib::Request&, httplib::Response& res, const UserRow& user, Changes&) {
             SendJson(res, 200, Json{{"user", UserJson(user)}});
           }));
}

}  // namespace zem::devserver
