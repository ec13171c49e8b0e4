#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/client/client.h"
#include "core/common/result.h"

// The subset of server-sent events the server's event stream uses.
namespace zem::client {

// The longest line accepted, its line feed included.
inline constexpr size_t kMaxStreamLine = 1 << 20;

// Turns a finished event into what the follower hands on; "mailbox_update" carries its mailbox.
StreamEvent parseStreamEvent(std::string_view name, std::string_view data);

// Splits the body into lines and lines into events, across pieces cut anywhere.
class StreamParser {
 public:
  // Delivers every event finished by `piece`; an over-long line is an error.
  Status Feed(std::string_view piece, const std::function<void(const StreamEvent&)>& deliver);

 private:
  void line(std::string_view line, const std::function<void(const StreamEvent&)>& deliver);

  std::string buffer_;
  std::string name_ = "message";
  std::string data_;
};

}  // namespace zem::client
