#pragma once

#include <string>

#include "core/common/result.h"

// The server client's errors. Their text depends only on their kind (a refused request shows the
// server's own message); the underlying cause goes to Error::detail and is never shown.
namespace zem::client {

// The client's errors are ordinary zem::Error values of the four kinds below.
using APIError = Error;

inline constexpr const char* kSignedOutText = "Your session has ended. Sign in again.";
inline constexpr const char* kNetworkText = "Can\u2019t reach the mail server. Check your connection.";
inline constexpr const char* kUnreadableText =
    "The server sent something this version of the app can\u2019t read.";

// The server answered with a status outside 200 to 299; `message` is its own text or the reason phrase.
Error StatusError(int status, std::string message);
// Sending the request or reading its answer failed.
Error NetworkError(std::string detail);
// The request went out whole but its answer was lost, so the server may have acted on it. Its text is the
// network one; a caller for whom a repeat would do harm (a send) says more.
Error AnswerLostError(std::string detail);
// The answer did not decode, or a sign-in answer held no session.
Error UnreadableError(std::string detail);
// No credentials, or the server refused their renewal.
const Error& ErrSignedOut();

bool IsSignedOut(const Error& err);
// The HTTP status of a refused request; 0 for every other error.
int statusOf(const Error& err);

}  // namespace zem::client
