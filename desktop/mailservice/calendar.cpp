// Calendar events, with the meeting line kept in step and invitees reconciled one by one.
#include <set>
#include <string>

#include "core/api/calendar.h"
#include "core/common/unicode.h"
#include "core/vask/vask.h"
#include "mailservice/mail_service.h"
#include "mailservice/sessions.h"

namespace zem::mailservice {

namespace {

// UpdateEvent returns this as the value of a success, not as an error, because the event itself
// was saved.
inline constexpr const char* kCannotClearText =
    "Saved, but the server can\u2019t clear a location or notes yet, so the old ones are still there.";

// Works on its own copy of the event. The location is trimmed first because the notes are built
// from it: with a meeting link there, "Agenda" becomes "Agenda", a blank line and "Join with Vask:
// " with the link.
models::NewEvent prepared(models::NewEvent event) {
  event.Location = std::string(text::TrimSpace(event.Location));
  event.Description = vask::VaskDescription(event.Description, event.Location);
  return event;
}

}  // namespace

Result<std::vector<models::CalendarEvent>> MailService::Events(const Context& ctx, absl::Time from,
                                                               absl::Time to) {
  return sessions_->withSession(
      [&](Session& session) { return api::Events(*session.client, ctx, from, to); });
}

Result<models::CalendarEvent> MailService::Event(const Context& ctx, const std::string& id) {
  return sessions_->withSession([&](Session& session) { return api::Event(*session.client, ctx, id); });
}

Result<models::CalendarEvent> MailService::CreateEvent(const Context& ctx, const models::NewEvent& event) {
  return sessions_->withSession(
      [&](Session& session) { return api::CreateEvent(*session.client, ctx, prepared(event)); });
}

Result<std::string> MailService::UpdateEvent(const Context& ctx, const std::string& id,
                                             const models::NewEvent& event) {
  return sessions_->withSession([&](Session& session) -> Result<std::string> {
    client::Client& c = *session.client;
    // Read before the update, since its invitees decide who is added and who removed. A failure
    // here ends the call before anything has changed.
    auto earlier = api::Event(c, ctx, id);
    if (!earlier.ok()) return std::move(earlier).error();
    models::NewEvent wanted = prepared(event);
    auto updated = api::UpdateEvent(c, ctx, id, wanted);
    if (!updated.ok()) return std::move(updated).error();

    std::set<std::string> present;
    for (const auto& inv : earlier->Invitees) present.insert(text::ToLower(inv.Email));
    std::set<std::string> keep;
    for (const auto& inv : wanted.Invitees) {
      std::string key = text::ToLower(text::TrimSpace(inv.Email));
      // Has to come before the check below: an invitee who is already present skips the rest of
      // the loop but must still be spared by the removal loop.
      keep.insert(key);
      if (present.count(key)) continue;
      // Each change is a request of its own and nothing is rolled back, so an error can follow a
      // saved event and some added invitees. A new call reads the invitees afresh and works from
      // there.
      if (Status s = api::AddInvitee(c, ctx, id, inv); !s.ok()) return std::move(s).error();
    }
    for (const auto& inv : earlier->Invitees) {
      if (keep.count(text::ToLower(inv.Email))) continue;
      if (Status s = api::RemoveInvitee(c, ctx, id, inv.ID); !s.ok()) return std::move(s).error();
    }

    // updated is the server's answer, so text in it where none was sent means the old text stayed.
    // A meeting link in the location fills the notes again in prepared, so clearing only the notes
    // then gives no notice.
    bool locationKept = wanted.Location.empty() && !updated->Location.empty();
    bool notesKept = text::IsBlank(wanted.Description) && !text::IsBlank(updated->Description);
    if (locationKept || notesKept) return std::string(kCannotClearText);
    return std::string();
  });
}

Status MailService::DeleteEvent(const Context& ctx, const std::string& id) {
  return sessions_->withSession([&](Session& session) { return api::DeleteEvent(*session.client, ctx, id); });
}

}  // namespace zem::mailservice
