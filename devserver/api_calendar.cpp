// Calendar events and their invitees.
#include "core/models/calendar.h"
#include "devserver/records.h"
#include "devserver/routes.h"
#include "devserver/text_util.h"

namespace zem::devserver {

namespace {

// Expects the columns id, email, name, rsvp in that order. Two queries feed it, one in event and
// one in the route that adds an invitee, so they must change together.
models::Invitee invitee(const Stmt& s) {
  return {std::to_string(s.i64(0)), s.text(1), s.text(2), s.text(3)};
}

// Looks the event up by id alone, without regard to its owner. Callers must have settled that
// first, through ownedEvent, a query limited to the user, or an insert of their own.
models::CalendarEvent event(Db& db, int64_t id) {
  auto s = db.prepare(
      "SELECT id, title, description, location, start_at, end_at, all_day, color, status FROM events WHERE "
      "id = ?");
  s.bind(1, id);
  if (!s.step()) NotFound("event");
  models::CalendarEvent e;
  e.ID = std::to_string(s.i64(0));
  e.Title = s.text(1);
  e.Description = s.text(2);
  e.Location = s.text(3);
  e.StartAt = absl::FromUnixSeconds(s.i64(4));
  e.EndAt = absl::FromUnixSeconds(s.i64(5));
  e.AllDay = s.boolean(6);
  e.Color = s.text(7);
  e.Status = s.text(8);
  auto inv = db.prepare("SELECT id, email, name, rsvp FROM invitees WHERE event_id = ? ORDER BY id");
  inv.bind(1, id);
  while (inv.step()) e.Invitees.push_back(invitee(inv));
  return e;
}

// Reads the event back from the database, so the client sees what was stored, including
// whole-second times and values the request did not carry.
Json eventAnswer(Db& db, int64_t id) {
  return Json{{"event", WriteRecord(event(db, id))}};
}

// Turns the id from the path into a number that later statements may use without the user. Someone
// else's event gets the same 404 as a missing one.
int64_t ownedEvent(Db& db, const UserRow& user, const std::string& id_text) {
  int64_t id = ParseId(id_text, "event");
  auto s = db.prepare("SELECT 1 FROM events WHERE id = ? AND user_id = ?");
  s.bindAll(id, user.id);
  if (!s.step()) NotFound("event");
  return id;
}

// The event as the client writes it; the stored times are whole seconds.
models::NewEvent readEvent(const Json& body) {
  auto e = ReadRecord<models::NewEvent>(body);
  // Both times must be present in the body itself; a default left by ReadRecord would otherwise
  // pass for a real time.
  for (auto member : {&models::NewEvent::StartAt, &models::NewEvent::EndAt}) {
    if (!Carries(body, member)) Refuse(400, "\"" + std::string(KeyOf(member)) + "\" is required");
  }
  // Equal times are allowed and make an event without length, which list treats as a case of its
  // own.
  if (e.EndAt < e.StartAt) Refuse(400, "an event cannot end before it starts");
  return e;
}

// The invitee with its address trimmed and in lower case.
models::NewInvitee checkInvitee(models::NewInvitee i) {
  std::string trimmed = Lower(i.Email);
  // Blank input works out without a special case: nothing is found, so this erases the whole
  // string. In the next line npos + 1 wraps to 0, which is harmless on an empty string, and the
  // address check then refuses it.
  trimmed.erase(0, trimmed.find_first_not_of(" \t"));
  trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
  if (!LooksLikeEmail(trimmed)) Refuse(400, "invalid invitee address " + i.Email);
  i.Email = trimmed;
  return i;
}

// Adds the invitee unless the event already has that address; the id of the invitee either way.
int64_t addInvitee(Db& db, int64_t event, const models::NewInvitee& i) {
  // An existing invitee is returned as it stands: a new name in the request is ignored and the
  // stored answer to the invitation is kept.
  auto s = db.prepare("SELECT id FROM invitees WHERE event_id = ? AND email = ? COLLATE NOCASE");
  s.bindAll(event, i.Email);
  if (s.step()) return s.i64(0);
  db.prepare("INSERT INTO invitees (event_id, email, name) VALUES (?, ?, ?)")
      .bindAll(event, i.Email, i.Name)
      .run();
  return db.lastInsertId();
}

void list(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user) {
  // A missing bound leaves that side open, while text that does not parse gives an empty optional
  // and is refused below.
  auto from = req.has_param("from") ? ParseTime(req.get_param_value("from")) : absl::InfinitePast();
  auto to = req.has_param("to") ? ParseTime(req.get_param_value("to")) : absl::InfiniteFuture();
  if (!from || !to) Refuse(400, "\"from\" and \"to\" must be RFC 3339 times");
  if (*to < *from) Refuse(400, "\"to\" lies before \"from\"");
  // Open ends become the limits of the integer range, so one query serves bounded and unbounded
  // periods alike.
  auto clamp = [](absl::Time t) {
    if (t == absl::InfinitePast()) return INT64_MIN;
    if (t == absl::InfiniteFuture()) return INT64_MAX;
    return absl::ToUnixSeconds(t);
  };
  // An event belongs to the period when the two overlap.
  auto s = app.db.prepare(
      "SELECT id FROM events WHERE user_id = ? AND start_at < ? AND (end_at > ? OR (end_at = start_at AND "
      "start_at >= ?)) "
      "ORDER BY start_at, id");
  // The period includes its start but not its end. For 100 to 200, an event from 50 to 100 or from
  // 200 to 250 is left out, and one from 199 to 300 is in. An event without length at 100 is in,
  // which the second half of the condition provides, and one at 200 is not.
  s.bindAll(user.id, clamp(*to), clamp(*from), clamp(*from));
  // The ids are gathered first, in order of start, and each event is then loaded with its invitees
  // by queries of its own.
  std::vector<int64_t> ids;
  while (s.step()) ids.push_back(s.i64(0));
  std::vector<models::CalendarEvent> events;
  for (int64_t id : ids) events.push_back(event(app.db, id));
  SendJson(res, 200, Json{{"events", WriteRecord(events)}});
}

void create(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user) {
  // The whole body, invitees included, is checked before the first insert.
  models::NewEvent e = ReadNewEvent(ParseObject(req));
  app.db
      .prepare(
          "INSERT INTO events (user_id, title, description, location, start_at, end_at, all_day, color) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .bindAll(user.id, e.Title, e.Description, e.Location, absl::ToUnixSeconds(e.StartAt),
               absl::ToUnixSeconds(e.EndAt), e.AllDay, e.Color)
      .run();
  // Taken before the invitees are added, since their inserts change the last id. An address listed
  // twice is stored once.
  int64_t id = app.db.lastInsertId();
  for (const auto& i : e.Invitees) addInvitee(app.db, id, i);
  SendJson(res, 200, eventAnswer(app.db, id));
}

void update(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user) {
  int64_t id = ownedEvent(app.db, user, req.matches[1]);
  // Only the event's own fields are updated; invitees in the body are not applied, as they have
  // their own routes. Location and description are each bound twice, once for the test and once
  // for the value. An empty title or colour does overwrite the stored one.
  models::NewEvent e = readEvent(ParseObject(req));
  // Like the real server: an empty location or description leaves the stored one in place.
  app.db
      .prepare(
          "UPDATE events SET title = ?, start_at = ?, end_at = ?, all_day = ?, color = ?, "
          "location = CASE WHEN ? = '' THEN location ELSE ? END, "
          "description = CASE WHEN ? = '' THEN description ELSE ? END WHERE id = ?")
      .bindAll(e.Title, absl::ToUnixSeconds(e.StartAt), absl::ToUnixSeconds(e.EndAt), e.AllDay, e.Color,
               e.Location, e.Location, e.Description, e.Description, id)
      .run();
  SendJson(res, 200, eventAnswer(app.db, id));
}

}  // namespace

models::NewEvent ReadNewEvent(const Json& body) {
  models::NewEvent e = readEvent(body);
  // Each invitee must carry an address key of its own, so a missing key is reported as such and
  // not as an invalid empty address.
  RequireInEach(body, &models::NewEvent::Invitees, &models::NewInvitee::Email);
  for (auto& i : e.Invitees) i = checkInvitee(std::move(i));
  return e;
}

models::NewInvitee ReadNewInvitee(const Json& body) {
  auto wanted = ReadRecord<models::NewInvitee>(body);
  // Presence is checked before the form of the address, as for the invitees of a new event.
  RequireKeys(body, &models::NewInvitee::Email);
  return checkInvitee(std::move(wanted));
}

void RegisterCalendarRoutes(httplib::Server& http, App& app) {
  http.Get("/api/calendar/events",
           app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u,
                             Changes&) { list(app, req, res, u); }));
  http.Post("/api/calendar/events",
            app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u,
                              Changes&) { create(app, req, res, u); }));
  http.Get(
      R"(/api/calendar/events/([^/]+))",
      app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u, Changes&) {
        // The owner is checked while the argument is worked out, before eventAnswer loads
        // anything.
        SendJson(res, 200, eventAnswer(app.db, ownedEvent(app.db, u, req.matches[1])));
      }));
  http.Put(R"(/api/calendar/events/([^/]+))",
           app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u,
                             Changes&) { update(app, req, res, u); }));
  http.Delete(
      R"(/api/calendar/events/([^/]+))",
      app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u, Changes&) {
        int64_t id = ownedEvent(app.db, u, req.matches[1]);
        app.db.prepare("DELETE FROM events WHERE id = ?").bind(1, id).run();
        SendJson(res, 200, Json{{"status", "deleted"}});
      }));
  http.Post(
      R"(/api/calendar/events/([^/]+)/invitees)",
      app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u, Changes&) {
        int64_t id = ownedEvent(app.db, u, req.matches[1]);
        // The answer is 200 whether the invitee is new or was there already.
        int64_t added = addInvitee(app.db, id, ReadNewInvitee(ParseObject(req)));
        // Read back because addInvitee may have returned an older row, whose name and rsvp can
        // differ from the request.
        auto s = app.db.prepare("SELECT id, email, name, rsvp FROM invitees WHERE id = ?");
        s.bind(1, added);
        s.step();
        SendJson(res, 200, Json{{"invitee", WriteRecord(invitee(s))}});
      }));
  http.Delete(
      R"(/api/calendar/events/([^/]+)/invitees/([^/]+))",
      app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u, Changes&) {
        int64_t id = ownedEvent(app.db, u, req.matches[1]);
        int64_t invitee = ParseId(req.matches[2], "invitee");
        // The event is part of the condition, so an invitee of another event cannot be removed
        // through this path. The change count then tells a removal from a miss.
        app.db.prepare("DELETE FROM invitees WHERE id = ? AND event_id = ?").bindAll(invitee, id).run();
        if (app.db.changes() == 0) NotFound("invitee");
        SendJson(res, 200, Json{{"status", "removed"}});
      }));
}

}  // namespace zem::devserver
