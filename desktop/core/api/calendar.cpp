/*
 * Turns calendar operations into requests under "api/calendar/events" and passes them to the
 * client. Calls that answer with events go through FetchWrapped, which takes the value out of a
 * one-key object. Deleting and changing invitees need only success or failure, so they use `Do`
 * and ignore the body. No state is kept between calls.
 */
#include "core/api/calendar.h"

#include "core/api/endpoint.h"

namespace zem::api {
namespace {

// Named arrays, because FetchWrapped takes the key as a template argument and a string literal
// cannot be one.
constexpr char kEvents[] = "events";
constexpr char kEvent[] = "event";

// The id stays one path segment: "a/b" gives "api/calendar/events/a%2Fb".
std::string eventPath(const std::string& id) {
  return "api/calendar/events/" + pathEscape(id);
}

}  // namespace

Result<std::vector<models::CalendarEvent>> Events(client::Client& c, const Context& ctx, absl::Time from,
                                                  absl::Time to) {
  return FetchWrapped<std::vector<models::CalendarEvent>, kEvents>(
      c, ctx, Get("api/calendar/events", {{"from", {models::ApiTime(from)}}, {"to", {models::ApiTime(to)}}}));
}

Result<models::CalendarEvent> Event(client::Client& c, const Context& ctx, const std::string& id) {
  return FetchWrapped<models::CalendarEvent, kEvent>(c, ctx, Get(eventPath(id)));
}

Result<models::CalendarEvent> CreateEvent(client::Client& c, const Context& ctx, models::NewEvent event) {
  // Overrides what the caller set: one invitee or more gives true, an empty list false.
  event.SendInvites = !event.Invitees.empty();
  return FetchWrapped<models::CalendarEvent, kEvent>(
      c, ctx, Send("POST", "api/calendar/events", models::ToServerJSON(event)));
}

Result<models::CalendarEvent> UpdateEvent(client::Client& c, const Context& ctx, const std::string& id,
                                          models::NewEvent event) {
  event.Invitees.clear();
  event.SendInvites = false;
  return FetchWrapped<models::CalendarEvent, kEvent>(c, ctx,
                                                     Send("PUT", eventPath(id), models::ToServerJSON(event)));
}

Status DeleteEvent(client::Client& c, const Context& ctx, const std::string& id) {
  return c.Do(ctx, Delete(eventPath(id)));
}

Status AddInvitee(client::Client& c, const Context& ctx, const std::string& id,
                  const models::NewInvitee& invitee) {
  return c.Do(ctx, Send("POST", eventPath(id) + "/invitees", models::ToServerJSON(invitee)));
}

Status RemoveInvitee(client::Client& c, const Context& ctx, const std::string& id,
                     const std::string& invitee_id) {
  // The two ids are escaped separately, so the slashes between them remain separators.
  return c.Do(ctx, Delete(eventPath(id) + "/invitees/" + pathEscape(invitee_id)));
}

}  // namespace zem::api
