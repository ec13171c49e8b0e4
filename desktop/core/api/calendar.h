#pragma once

#include <string>
#include <vector>

#include <absl/time/time.h>

#include "core/client/client.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/models/calendar.h"

// The calendar endpoints. Invitees are sent only when an event is created; an update leaves them
// alone and they are changed one by one.
namespace zem::api {

Result<std::vector<models::CalendarEvent>> Events(client::Client& c, const Context& ctx, absl::Time from,
                                                  absl::Time to);
Result<models::CalendarEvent> Event(client::Client& c, const Context& ctx, const std::string& id);
Result<models::CalendarEvent> CreateEvent(client::Client& c, const Context& ctx, models::NewEvent event);
Result<models::CalendarEvent> UpdateEvent(client::Client& c, const Context& ctx, const std::string& id,
                                          models::NewEvent event);
Status DeleteEvent(client::Client& c, const Context& ctx, const std::string& id);
Status AddInvitee(client::Client& c, const Context& ctx, const std::string& id,
                  const models::NewInvitee& invitee);
Status RemoveInvitee(client::Client& c, const Context& ctx, const std::string& id,
                     const std::string& invitee_id);

}  // namespace zem::api
