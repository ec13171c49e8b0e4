// The server's event stream as it arrives from the network: a body cut into pieces anywhere, lines of
// any length, any bytes. The first input byte picks how the rest is cut and whether a line near the
// length limit is spliced in (inputs the fuzzer writes stay far shorter than the limit).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/client/event_stream.h"
#include "fuzz/fuzz_input.h"

namespace {

using zem::client::StreamEvent;
using zem::client::StreamParser;

struct Outcome {
  std::vector<StreamEvent> events;
  bool failed = false;
};

// Feeds the pieces in order, stopping at the first error as the follower does.
Outcome feed(const std::vector<std::string_view>& pieces) {
  Outcome out;
  StreamParser parser;
  for (std::string_view piece : pieces) {
    auto status = parser.Feed(piece, [&](const StreamEvent& e) { out.events.push_back(e); });
    if (!status.ok()) {
      out.failed = true;
      break;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string body(zem::fuzz::AsText(data + 1, size - 1));

  if (mode & 0x80) {
    // A run of bytes ending a few bytes either side of the limit, spliced in at a point the input picks.
    const size_t at = body.empty() ? 0 : (mode * 131u) % (body.size() + 1);
    const size_t length = zem::client::kMaxStreamLine - 3 + (mode & 0x07);
    body.insert(at, std::string(length, (mode & 0x08) ? ':' : 'x'));
  }

  // Piece lengths cycle through a few input bytes, so lines and "\r\n" pairs are cut everywhere.
  std::vector<size_t> lengths;
  for (size_t i = 0; i < std::min<size_t>(1 + (mode & 0x07), body.size()); ++i) {
    lengths.push_back(static_cast<uint8_t>(body[i]) % 17);
  }
  if (lengths.empty()) lengths.push_back(1);
  std::vector<std::string_view> pieces;
  std::string_view rest(body);
  for (size_t i = 0; !rest.empty(); ++i) {
    const size_t n = std::min(rest.size(), lengths[i % lengths.size()]);
    pieces.push_back(rest.substr(0, n));  // an empty piece is a read that returned nothing
    rest.remove_prefix(n);
    if (pieces.size() > body.size() * 2 + 2) break;
  }
  if (!rest.empty()) pieces.push_back(rest);

  const Outcome whole = feed({std::string_view(body)});
  const Outcome cut = feed(pieces);
  // Where the body is cut must not change what it means.
  FUZZ_CHECK(whole.failed == cut.failed);
  FUZZ_CHECK(whole.events == cut.events);
  for (const StreamEvent& e : whole.events) {
    FUZZ_CHECK(e.Name.find('\n') == std::string::npos);
    if (e.Name != "mailbox_update") FUZZ_CHECK(e.MailboxID.empty());
  }
  return 0;
}
