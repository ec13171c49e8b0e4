#pragma once

#include <string>
#include <vector>

#include "core/client/client.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/models/sending.h"

// Sending now or later, and the scheduled sends.
namespace zem::api {

// A scheduled send's id when the server scheduled it, else the sent message's id. A non-empty
// `idempotency_key` makes a repeat of the same message with the same key get the first answer.
Result<models::SendResult> Compose(client::Client& c, const Context& ctx,
                                   const models::ComposeRequest& request,
                                   const std::string& idempotency_key = {});
Result<std::vector<models::ScheduledSend>> ScheduledSends(client::Client& c, const Context& ctx);
Status CancelScheduledSend(client::Client& c, const Context& ctx, const std::string& id);

}  // namespace zem::api
