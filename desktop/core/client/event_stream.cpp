/*
 * Follows the server's event stream and hands each event to a callback, reconnecting until the
 * context ends or the session does. Follow repeats followEvents, which opens one stream with fresh
 * credentials and feeds what it reads to a StreamParser; the parser cuts lines and delivers an
 * event at a blank line. The callback runs inside the read loop, so a slow one holds up reading.
 */
#include "core/client/event_stream.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/common/unicode.h"

namespace zem::client {

StreamEvent parseStreamEvent(std::string_view name, std::string_view data) {
  StreamEvent ev{std::string(name), {}};
  if (name == "mailbox_update") {
    // With exceptions off, malformed data gives a value that is not an object, so the event is
    // still returned, just without its mailbox.
    nlohmann::json parsed = nlohmann::json::parse(data, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_object()) {
      auto it = parsed.find("mailbox_id");
      if (it != parsed.end() && it->is_string()) ev.MailboxID = it->get<std::string>();
    }
  }
  return ev;
}

Status StreamParser::Feed(std::string_view piece, const std::function<void(const StreamEvent&)>& deliver) {
  // What is kept from earlier pieces holds no line feed; searching it again for each piece would make a
  // long line sent a few bytes at a time cost its length squared.
  size_t scan = buffer_.size();
  buffer_.append(piece);
  size_t start = 0;
  while (true) {
    size_t lf = buffer_.find('\n', scan);
    if (lf == std::string::npos) break;
    if (lf - start + 1 > kMaxStreamLine) return Error::Failed("events: line too long");
    std::string_view l(buffer_.data() + start, lf - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    line(l, deliver);
    start = lf + 1;
    scan = start;
  }
  // Erased only after the loop, since each line is a view into the buffer. If "ab" is held and
  // "c\nd" arrives, "abc" is handled and "d" stays.
  buffer_.erase(0, start);
  // An unfinished line of this size could no longer fit its line feed within the limit.
  if (buffer_.size() >= kMaxStreamLine) return Error::Failed("events: line too long");
  return OkStatus();
}

void StreamParser::line(std::string_view l, const std::function<void(const StreamEvent&)>& deliver) {
  if (l.empty()) {
    // Blank lines with no event pending deliver nothing.
    if (!data_.empty() || name_ != "message") deliver(parseStreamEvent(name_, data_));
    name_ = "message";
    data_.clear();
  } else if (l.starts_with("event:")) {
    name_ = std::string(text::TrimSpace(l.substr(6)));
  } else if (l.starts_with("data:")) {
    data_ = std::string(text::TrimSpace(l.substr(5)));
  }
}

Result<HttpRequest> Client::streamRequest(const Context& ctx, std::string_view path) {
  Result<accounts::Credentials> creds = freshCredentials(ctx);
  if (!creds.ok()) return std::move(creds).error();
  HttpRequest req;
  req.URL = url(path, {});
  // Authorization must stay first, because followEvents reads the sent token from the front
  // header.
  req.Headers = {"Authorization: Bearer " + creds->Token, "Accept: text/event-stream"};
  req.Stream = true;
  return req;
}

Status Client::followEvents(const Context& ctx, const std::function<void(const StreamEvent&)>& on_event,
                            const std::function<void()>& accepted) {
  Result<HttpRequest> req = streamRequest(ctx, "api/events");
  if (!req.ok()) return std::move(req).error();
  const std::string sent_auth = req->Headers.front();
  auto opened = http_->Open(ctx, std::move(req).value());
  if (!opened.ok()) return std::move(opened).error();
  std::unique_ptr<ResponseStream> stream = std::move(opened).value();

  if (stream->Status() == 401) {
    std::string_view token = std::string_view(sent_auth).substr(std::string_view("Authorization: ").size());
    if (token.starts_with("Bearer ")) token.remove_prefix(7);
    Result<accounts::Credentials> renewed = renew(ctx, std::string(token));
    if (!renewed.ok()) return std::move(renewed).error();
    // Success here makes Follow reconnect after its delay, now with the renewed token.
    return OkStatus();
  }
  if (stream->Status() != 200) return NetworkError("events: " + stream->StatusLine());

  // Resets the delay before reading, so a stream that later breaks is retried after one second.
  accepted();
  StreamParser parser;
  while (true) {
    Result<std::string> piece = stream->Read();
    if (!piece.ok()) return std::move(piece).error();
    if (piece->empty()) return OkStatus();
    if (Status s = parser.Feed(*piece, on_event); !s.ok()) return s;
  }
}

void Client::Follow(const Context& ctx, const std::function<void(const StreamEvent&)>& on_event) {
  constexpr absl::Duration kFirstDelay = absl::Seconds(1);
  constexpr absl::Duration kMaxDelay = absl::Seconds(60);
  absl::Duration delay = kFirstDelay;
  while (!ctx.Done()) {
    Status s = followEvents(ctx, on_event, [&] { delay = kFirstDelay; });
    if (!s.ok() && IsSignedOut(s.error())) return;
    if (!sleeper_(ctx, delay)) return;
    // Successive failures wait 1, 2, 4, 8, 16, 32 and then 60 seconds.
    delay = std::min(delay * 2, kMaxDelay);
  }
}

}  // namespace zem::client
