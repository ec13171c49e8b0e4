#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/accounts/credentials.h"
#include "core/client/transfer_engine.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/models/people.h"

// The two sign-in exchanges. They run before any account exists, on a temporary client, and
// neither read nor write a credential store: the caller keeps what they return.
namespace zem::client {

// Either a session (user and tokens) or, when a verification code is needed, its challenge.
struct SignInResult {
  std::optional<models::User> User;
  std::optional<accounts::Credentials> Credentials;
  std::string Challenge;
};

inline constexpr const char* kWrongPasswordText = "That address and password don\u2019t match.";
inline constexpr const char* kSignInFailedText = "Sign-in failed.";

Result<SignInResult> SignIn(const Context& ctx, std::shared_ptr<TransferEngine> http,
                            const std::string& server, const std::string& username,
                            const std::string& password, const std::string& device_name);

Result<SignInResult> VerifySignIn(const Context& ctx, std::shared_ptr<TransferEngine> http,
                                  const std::string& server, const std::string& challenge,
                                  const std::string& code, const std::string& device_name);

}  // namespace zem::client
