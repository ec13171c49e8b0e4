/*
 * Builds the client's errors so that each kind has its fixed text and status, and reads them back
 * for callers that branch on the kind.
 */
#include "core/client/api_error.h"

#include <utility>

namespace zem::client {

Error StatusError(int status, std::string message) {
  return Error{ErrorKind::Status, std::move(message), status, {}};
}

Error NetworkError(std::string detail) {
  return Error{ErrorKind::Network, kNetworkText, 0, std::move(detail)};
}

Error AnswerLostError(std::string detail) {
  return Error{ErrorKind::AnswerLost, kNetworkText, 0, std::move(detail)};
}

Error UnreadableError(std::string detail) {
  return Error{ErrorKind::Unreadable, kUnreadableText, 0, std::move(detail)};
}

// One shared instance, created at first use; callers that return it as an Error copy it.
const Error& ErrSignedOut() {
  static const Error err{ErrorKind::SignedOut, kSignedOutText, 0, {}};
  return err;
}

bool IsSignedOut(const Error& err) {
  return err.kind == ErrorKind::SignedOut;
}

// Checks the kind first, so callers can compare with 401 without testing for a network error.
int statusOf(const Error& err) {
  return err.kind == ErrorKind::Status ? err.status : 0;
}

}  // namespace zem::client
