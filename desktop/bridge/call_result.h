#pragma once

#include <string>

#include "bridge/codec.h"

namespace zem::bridge {

enum class CallStatus {
  Ok,            // `result` holds the operation's answer (null without one)
  Failed,        // the operation returned an error; `error` is its text
  BadArguments,  // the arguments were refused; the operation did not run
  TooLarge,      // the body was longer than the bridge reads; the operation did not run
  NotFound,      // no operation of that name
};

// What one call of an operation answers, before a transport puts it into its own form.
struct CallResult {
  CallStatus status = CallStatus::Ok;
  JSON result;
  std::string error;
};

}  // namespace zem::bridge
