// Calendar events and their invitees.
#include "devserver/routes.h"
#include "devserver/text_util.h"

namespace zem::devserver {

namespace {

Json inviteeJson(const Stmt& s) {
  Json j = {{"id", std::to_string(s.i64(0))}, {"email", s.text(1)}};
  if (!s.text(2).empty()) j["name"] = s.text(2);
  if (!s.text(3).empty()) j["rsvp"] = s.text(3);
  return j;
}

Json eventJson(Db& db, int64_t id) {
  auto s = db.prepare(
      "SELECT id, title, description, location, start_at, end_at, all_day, color, status FROM events WHERE "
      "id = ?");
  s.bind(1, id);
  if (!s.step()) NotFound("event");
  Json j = {{"id", std::to_string(s.i64(0))}, {"title", s.text(1)}};
  if (!s.text(2).empty()) j["description"] = s.text(2);
  if (!s.text(3).empty()) j["location"] = s.text(3);
  j["start_at"] = WireTime(absl::FromUnixSeconds(s.i64(4)));
  j["end_at"] = WireTime(absl::FromUnixSeconds(s.i64(5)));
  j["all_day"] = s.boolean(6);
  if (!s.text(7).empty()) j["color"] = s.text(7);
  if (!s.text(8).empty()) j["status"] = s.text(8);
  auto inv = db.prepare("SELECT id, email, name, rsvp FROM invitees WHERE event_id = ? ORDER BY id");
  inv.bind(1, id);
  Json list = Json::array();
  while (inv.step()) list.push_back(inviteeJson(inv));
  if (!list.empty()) j["invitees"] = std::move(list);
  return j;
}

int64_t ownedEvent(Db& db, const UserRow& user, const std::string& id_text) {
  int64_t id = ParseId(id_text, "event");
  auto s = db.prepare("SELECT 1 FROM events WHERE id = ? AND user_id = ?");
  s.bindAll(id, user.id);
  if (!s.step()) NotFound("event");
  return id;
}

struct EventFields {
  std::string title, description, location, color;
  absl::Time start, end;
  bool all_day = false;
};

EventFields readEvent(const Json& body) {
  EventFields e;
  e.title = std::string(StringField(body, "title"));
  e.description = StringField(body, "description");
  e.location = StringField(body, "location");
  e.color = StringField(body, "color");
  e.all_day = BoolField(body, "all_day");
  e.start = *TimeField(body, "start_at", true);
  e.end = *TimeField(body, "end_at", true);
  if (e.end < e.start) Refuse(400, "an event cannot end before it starts");
  return e;
}

struct InviteeFields {
  std::string email, name;
};

InviteeFields readInvitee(const Json& j) {
  if (!j.is_object()) Refuse(400, "an invitee must be an object");
  InviteeFields i{StringField(j, "email", true), StringField(j, "name")};
  std::string trimmed = Lower(i.email);
  trimmed.erase(0, trimmed.find_first_not_of(" \t"));
  trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
  if (!LooksLikeEmail(trimmed)) Refuse(400, "invalid invitee address " + i.email);
  i.email = trimmed;
  return i;
}

// Adds the invitee unless the event already has that address; the id of the invitee either way.
int64_t addInvitee(Db& db, int64_t event, const InviteeFields& i) {
  auto s = db.prepare("SELECT id FROM invitees WHERE event_id = ? AND email = ? COLLATE NOCASE");
  s.bindAll(event, i.email);
  if (s.step()) return s.i64(0);
  db.prepare("INSERT INTO invitees (event_id, email, name) VALUES (?, ?, ?)")
      .bindAll(event, i.email, i.name)
      .run();
  return db.lastInsertId();
}

void list(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user) {
  auto from = req.has_param("from") ? ParseTime(req.get_param_value("from")) : absl::InfinitePast();
  auto to = req.has_param("to") ? ParseTime(req.get_param_value("to")) : absl::InfiniteFuture();
  if (!from || !to) Refuse(400, "\"from\" and \"to\" must be RFC 3339 times");
  if (*to < *from) Refuse(400, "\"to\" lies before \"from\"");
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
  s.bindAll(user.id, clamp(*to), clamp(*from), clamp(*from));
  std::vector<int64_t> ids;
  while (s.step()) ids.push_back(s.i64(0));
  Json events = Json::array();
  for (int64_t id : ids) events.push_back(eventJson(app.db, id));
  SendJson(res, 200, Json{{"events", events}});
}

void create(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user) {
  Json body = ParseObject(req);
  EventFields e = readEvent(body);
  std::vector<InviteeFields> invitees;
  auto it = body.find("invitees");
  if (it != body.end() && !it->is_null()) {
    if (!it->is_array()) Refuse(400, "\"invitees\" must be a list");
    for (const auto& i : *it) invitees.push_back(readInvitee(i));
  }
  BoolField(body, "send_invites");
  app.db
      .prepare(
          "INSERT INTO events (user_id, title, description, location, start_at, end_at, all_day, color) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .bindAll(user.id, e.title, e.description, e.location, absl::ToUnixSeconds(e.start),
               absl::ToUnixSeconds(e.end), e.all_day, e.color)
      .run();
  int64_t id = app.db.lastInsertId();
  for (const auto& i : invitees) addInvitee(app.db, id, i);
  SendJson(res, 200, Json{{"event", eventJson(app.db, id)}});
}

void update(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user) {
  int64_t id = ownedEvent(app.db, user, req.matches[1]);
  Json body = ParseObject(req);
  EventFields e = readEvent(body);
  // Like the real server: an empty location or description leaves the stored one in place.
  app.db
      .prepare(
          "UPDATE events SET title = ?, start_at = ?, end_at = ?, all_day = ?, color = ?, "
          "location = CASE WHEN ? = '' THEN location ELSE ? END, "
          "description = CASE WHEN ? = '' THEN description ELSE ? END WHERE id = ?")
      .bindAll(e.title, absl::ToUnixSeconds(e.start), absl::ToUnixSeconds(e.end), e.all_day, e.color,
               e.location, e.location, e.description, e.description, id)
      .run();
  SendJson(res, 200, Json{{"event", eventJson(app.db, id)}});
}

}  // namespace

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
        SendJson(res, 200, Json{{"event", eventJson(app.db, ownedEvent(app.db, u, req.matches[1]))}});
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
        int64_t invitee = addInvitee(app.db, id, readInvitee(ParseObject(req)));
        auto s = app.db.prepare("SELECT id, email, name, rsvp FROM invitees WHERE id = ?");
        s.bind(1, invitee);
        s.step();
        SendJson(res, 200, Json{{"invitee", inviteeJson(s)}});
      }));
  http.Delete(
      R"(/api/calendar/events/([^/]+)/invitees/([^/]+))",
      app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u, Changes&) {
        int64_t id = ownedEvent(app.db, u, req.matches[1]);
        int64_t invitee = ParseId(req.matches[2], "invitee");
        app.db.prepare("DELETE FROM invitees WHERE id = ? AND event_id = ?").bindAll(invitee, id).run();
        if (app.db.changes() == 0) NotFound("invitee");
        SendJson(res, 200, Json{{"status", "removed"}});
      }));
}

}  // namespace zem::devserver
