/*
 * Carries out the password step and the verification step of signing in. Both post a JSON body
 * through signInPost, which sends it without authorization on a throwaway client and turns the
 * reply into a session, a challenge or an error. Nothing is kept between the two: the caller
 * passes the challenge from the first result into the second call.
 */
#include "core/client/sign_in.h"

#include <tuple>
#include <utility>

#include "core/client/client.h"
#include "core/client/status_text.h"
#include "core/common/unicode.h"

namespace zem::client {
namespace {

// One shape for both kinds of reply; which fields are filled decides the result in signInPost.
struct AuthResponse {
  std::optional<models::User> user;
  std::string token;
  std::string refresh_token;
  bool mfa_required = false;
  std::string challenge;
  static constexpr auto fields() {
    return std::tuple{models::Key("user", &AuthResponse::user), models::Key("token", &AuthResponse::token),
                      models::Key("refresh_token", &AuthResponse::refresh_token),
                      models::Key("mfa_required", &AuthResponse::mfa_required),
                      models::Key("challenge", &AuthResponse::challenge)};
  }
};

// Sign-in refusals get words of their own; other failures pass through.
Error signInError(Error err) {
  if (err.kind != ErrorKind::Status) return err;
  std::string message;
  // The match is exact, so "Invalid credentials" with a capital is shown as the server wrote it.
  if (err.status == 401 && err.message == "invalid credentials") {
    message = kWrongPasswordText;
  } else if (err.message.empty() || err.message == StatusText(err.status)) {
    message = kSignInFailedText;
  } else {
    message = text::CapitalizeFirst(err.message);
  }
  return StatusError(err.status, std::move(message));
}

Result<SignInResult> signInPost(const Context& ctx, std::shared_ptr<TransferEngine> http,
                                const std::string& server, const std::string& path,
                                nlohmann::ordered_json body) {
  // The client needs a store, so it gets one in memory that goes away with it.
  Client temp(server, std::make_shared<accounts::MemoryCredentialStore>(), std::move(http));
  Request req;
  req.Method = "POST";
  req.Path = path;
  req.Body = std::move(body);
  req.Unauthenticated = true;
  Result<std::string> answer = temp.execute(ctx, "", req);
  if (!answer.ok()) return signInError(std::move(answer).error());
  Result<AuthResponse> auth = models::Decode<AuthResponse>(*answer);
  if (!auth.ok()) {
    const Error& e = auth.error();
    return UnreadableError(e.detail.empty() ? e.message : e.detail);
  }
  SignInResult out;
  // Checked first, so a reply with both a challenge and a session gives the challenge. An empty
  // challenge falls through and, without a user and token, ends as unreadable.
  if (auth->mfa_required && !auth->challenge.empty()) {
    out.Challenge = auth->challenge;
    return out;
  }
  // Both user and token are required; the refresh token may be empty and is passed on as it is.
  if (auth->user && !auth->token.empty()) {
    out.User = std::move(auth->user);
    out.Credentials = accounts::Credentials{auth->token, auth->refresh_token};
    return out;
  }
  return UnreadableError("sign-in response had no session");
}

}  // namespace

Result<SignInResult> SignIn(const Context& ctx, std::shared_ptr<TransferEngine> http,
                            const std::string& server, const std::string& username,
                            const std::string& password, const std::string& device_name) {
  return signInPost(ctx, std::move(http), server, "api/auth/login",
                    {{"username", username}, {"password", password}, {"device_name", device_name}});
}

Result<SignInResult> VerifySignIn(const Context& ctx, std::shared_ptr<TransferEngine> http,
                                  const std::string& server, const std::string& challenge,
                                  const std::string& code, const std::string& device_name) {
  return signInPost(ctx, std::move(http), server, "api/auth/login/mfa",
                    {{"challenge", challenge}, {"code", code}, {"device_name", device_name}});
}

}  // namespace zem::client
