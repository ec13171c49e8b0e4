// Request bodies as clients send them to the stand-in server: read as a JSON object, then by each
// route's reader. A body may be refused, but only with a 400 naming what is wrong; anything else that
// escapes a reader would reach the client as a 500.
#include <cstddef>
#include <cstdint>
#include <string>

#include "devserver/http_util.h"
#include "devserver/routes.h"
#include "devserver/text_util.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace zem::devserver;

template <class F>
void read(F&& reader) {
  try {
    reader();
  } catch (const ApiError& e) {
    FUZZ_CHECK(e.status() == 400 || e.status() == 404);
    FUZZ_CHECK(*e.what() != '\0');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  httplib::Request req;
  req.body.assign(zem::fuzz::AsText(data, size));
  Json body;
  try {
    body = ParseObject(req);
  } catch (const ApiError& e) {
    FUZZ_CHECK(e.status() == 400);
    return 0;
  }
  FUZZ_CHECK(body.is_object());

  read([&] {
    const Outgoing o = ReadCompose(body);
    FUZZ_CHECK(!o.recipients.empty());
    FUZZ_CHECK(o.attachments.size() == o.request.Attachments.size());
    for (const auto& a : o.attachments) FUZZ_CHECK(!a.filename.empty() && !a.content_type.empty());
  });
  read([&] {
    const zem::models::NewEvent e = ReadNewEvent(body);
    FUZZ_CHECK(e.StartAt <= e.EndAt);
    for (const auto& i : e.Invitees) FUZZ_CHECK(LooksLikeEmail(i.Email));
  });
  read([&] { FUZZ_CHECK(LooksLikeEmail(ReadNewInvitee(body).Email)); });

  // The keys the other routes read one at a time.
  for (const char* key : {"username", "password", "code", "refresh_token", "subject", "body", "to", "from",
                          "device_name", "destination", "message_id"}) {
    read([&] { (void)StringField(body, key, true); });
    read([&] { (void)OptionalString(body, key); });
  }
  for (const char* key : {"message_ids", "add", "remove", "mentions"}) {
    read([&] { (void)ParseIds(StringList(body, key, true), key); });
  }
  read([&] { (void)TimeField(body, "remind_at", true); });
  read([&] { (void)BoolField(body, "starred"); });
  return 0;
}
