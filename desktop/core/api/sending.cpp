/*
 * Sends messages and manages the scheduled ones. Compose posts the message and reduces the
 * server's answer to one id and a flag saying whether it was scheduled. Scheduled sends can then
 * be listed, or cancelled by id.
 */
#include "core/api/sending.h"

#include <optional>
#include <tuple>

#include "core/api/endpoint.h"

namespace zem::api {
namespace {

constexpr char kScheduled[] = "scheduled";

struct ComposeAnswer {
  std::string status;
  std::string message_id;
  // Its presence, not `status`, decides how Compose reads the answer.
  std::optional<models::ScheduledSend> scheduled;
  static constexpr auto fields() {
    return std::tuple{models::Key("status", &ComposeAnswer::status),
                      models::Key("message_id", &ComposeAnswer::message_id),
                      models::Key("scheduled", &ComposeAnswer::scheduled)};
  }
};

}  // namespace

Result<models::SendResult> Compose(client::Client& c, const Context& ctx,
                                   const models::ComposeRequest& request,
                                   const std::string& idempotency_key) {
  // The server form writes the send time in UTC whole seconds, and the attachments as [] when none.
  client::Request req = Send("POST", "api/compose", models::ToServerJSON(request));
  // Set on the request rather than in the JSON body; the client turns it into a header, or sends
  // none when it is empty.
  req.IdempotencyKey = idempotency_key;
  auto answer = Fetch<ComposeAnswer>(c, ctx, req);
  if (!answer.ok()) return std::move(answer).error();
  // This test comes first, so a scheduled send wins even if the answer also carries a message id.
  if (answer->scheduled) return models::SendResult{true, answer->scheduled->ID};
  return models::SendResult{false, answer->message_id};
}

Result<std::vector<models::ScheduledSend>> ScheduledSends(client::Client& c, const Context& ctx) {
  return FetchWrapped<std::vector<models::ScheduledSend>, kScheduled>(c, ctx, Get("api/scheduled-sends"));
}

Status CancelScheduledSend(client::Client& c, const Context& ctx, const std::string& id) {
  return c.Do(ctx, Delete("api/scheduled-sends/" + pathEscape(id)));
}

}  // namespace zem::api
