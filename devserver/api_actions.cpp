// Acting on messages: move, flags, labels and reminders.
#include <algorithm>

#include "core/models/mailbox_names.h"
#include "core/models/sending.h"
#include "devserver/mail_store.h"
#include "devserver/records.h"
#include "devserver/routes.h"

namespace zem::devserver {

namespace {

// A message as it stood before the request changed anything. Handlers still need the old mailbox
// name after a move, to report the mailbox the message left.
struct OwnedMessage {
  int64_t id = 0;
  int64_t mailbox_id = 0;
  std::string mailbox;
  bool snoozed = false;
};

// Every id must name one of the user's messages; otherwise nothing changes and the answer is 404.
std::vector<OwnedMessage> ownedMessages(Db& db, const UserRow& user, const Json& body) {
  auto ids = ParseIds(StringList(body, "message_ids", true), "message");
  if (ids.empty()) Refuse(400, "\"message_ids\" must not be empty");
  std::vector<OwnedMessage> out;
  for (int64_t id : ids) {
    // The user is part of the condition, so another user's message gets the same 404 as an id that
    // does not exist.
    auto s = db.prepare(
        "SELECT m.id, m.mailbox_id, mb.name, m.snoozed FROM messages m JOIN mailboxes mb ON mb.id = "
        "m.mailbox_id "
        "WHERE m.id = ? AND m.user_id = ?");
    s.bindAll(id, user.id);
    if (!s.step()) NotFound("message " + std::to_string(id));
    out.push_back({s.i64(0), s.i64(1), s.text(2), s.boolean(3)});
  }
  return out;
}

// A uid belongs to one mailbox, so the message takes a fresh one from the destination. The move
// also ends a snooze, because a snoozed message is a hidden inbox message and that state means
// nothing elsewhere.
void moveMessage(Db& db, int64_t message_id, int64_t mailbox_id) {
  db.prepare("UPDATE messages SET mailbox_id = ?, uid = ?, snoozed = 0 WHERE id = ?")
      .bindAll(mailbox_id, TakeUid(db, mailbox_id), message_id)
      .run();
}

void move(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user,
          Changes& changes) {
  Json body = ParseObject(req);
  auto messages = ownedMessages(app.db, user, body);
  // The name is checked before the lookup, and both failures give the same 400. Nothing has been
  // written by then.
  std::string dest = StringField(body, "destination", true);
  auto dest_id = IsMailboxName(dest) ? MailboxId(app.db, user.id, dest) : std::nullopt;
  if (!dest_id) Refuse(400, "unknown mailbox " + dest);
  std::vector<models::MovedMessage> moved;
  for (const auto& m : messages) {
    // A message already in the destination keeps its uid, unless it is snoozed. Moving a snoozed
    // inbox message to INBOX therefore brings it back into view under a new uid. Its reminder row
    // is not touched here, so the reminder can still fire later.
    if (m.mailbox_id != *dest_id || m.snoozed) {
      moveMessage(app.db, m.id, *dest_id);
      changes.mailbox(user.id, m.mailbox);
      changes.mailbox(user.id, dest);
    }
    // The uid is read back because moveMessage may just have replaced it; for a message left in
    // place this gives the uid it already had.
    auto s = app.db.prepare("SELECT uid FROM messages WHERE id = ?");
    s.bind(1, m.id);
    s.step();
    moved.push_back({std::to_string(m.id), s.i64(0), dest});
  }
  SendJson(res, 200, Json{{"messages", WriteRecord(moved)}});
}

// Accepts 1 to 64 bytes of printable ASCII without the characters that IMAP reserves in atoms. A
// backslash may only come first, as in \Seen, so a\b is refused.
bool validFlag(const std::string& f) {
  if (f.empty() || f.size() > 64) return false;
  for (size_t i = 0; i < f.size(); ++i) {
    // Read as unsigned, the bytes of UTF-8 text beyond ASCII are 0x80 or more and fail the 0x7f
    // test.
    unsigned char c = static_cast<unsigned char>(f[i]);
    if (c <= ' ' || c >= 0x7f || c == '(' || c == ')' || c == '{' || c == '"' || c == '%' || c == '*' ||
        c == ']' || (c == '\\' && i != 0)) {
      return false;
    }
  }
  return true;
}

void flags(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user,
           Changes& changes) {
  Json body = ParseObject(req);
  auto messages = ownedMessages(app.db, user, body);
  auto add = StringList(body, "add");
  auto remove = StringList(body, "remove");
  // Both lists are checked in full before the first update, so one bad flag refuses the whole
  // request.
  for (const auto* list : {&add, &remove}) {
    for (const auto& f : *list) {
      if (!validFlag(f)) Refuse(400, "invalid flag " + f);
    }
  }
  for (const auto& m : messages) {
    auto s = app.db.prepare("SELECT seen, flagged, other_flags FROM messages WHERE id = ?");
    s.bind(1, m.id);
    s.step();
    bool seen = s.boolean(0), flagged = s.boolean(1);
    // Parsing with exceptions turned off yields a discarded value for bad text. That is not an
    // array, so the message simply starts with no other flags.
    Json other = Json::parse(s.text(2), nullptr, false);
    if (!other.is_array()) other = Json::array();
    std::vector<std::string> others = other.get<std::vector<std::string>>();
    // Two flags have columns of their own; the rest live in a JSON list that this keeps free of
    // duplicates. Removing a flag that is not set does nothing.
    auto apply = [&](const std::string& f, bool on) {
      if (f == "\\Seen") {
        seen = on;
      } else if (f == "\\Flagged") {
        flagged = on;
      } else {
        auto it = std::find(others.begin(), others.end(), f);
        if (on && it == others.end()) others.push_back(f);
        if (!on && it != others.end()) others.erase(it);
      }
    };
    // Additions run before removals, so a flag named in both lists ends up off. With ["a"] stored,
    // adding a and b and removing a leaves ["b"].
    for (const auto& f : add) apply(f, true);
    for (const auto& f : remove) apply(f, false);
    app.db.prepare("UPDATE messages SET seen = ?, flagged = ?, other_flags = ? WHERE id = ?")
        .bindAll(seen, flagged, Json(others).dump(), m.id)
        .run();
    changes.mailbox(user.id, m.mailbox);
  }
  SendJson(res, 200, Json{{"status", "ok"}});
}

void applyLabels(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user,
                 Changes& changes) {
  Json body = ParseObject(req);
  auto messages = ownedMessages(app.db, user, body);
  auto add = ParseIds(StringList(body, "add"), "label");
  auto remove = ParseIds(StringList(body, "remove"), "label");
  // Labels are checked before any message changes: each must belong to the user and have no query.
  // A query of blanks only counts as none, so such a label can still be applied by hand.
  for (const auto* list : {&add, &remove}) {
    for (int64_t id : *list) {
      auto s = app.db.prepare("SELECT query FROM labels WHERE id = ? AND user_id = ?");
      s.bindAll(id, user.id);
      if (!s.step()) NotFound("label " + std::to_string(id));
      if (s.text(0).find_first_not_of(" \t\r\n") != std::string::npos) {
        Refuse(400, "a smart label cannot be applied; it follows its query");
      }
    }
  }
  for (const auto& m : messages) {
    for (int64_t l : add) {
      // Applying a label the message already has is no error, and neither is removing one it lacks
      // below, so a client may repeat the request. As with flags, a label in both lists ends up
      // removed.
      app.db.prepare("INSERT OR IGNORE INTO message_labels (message_id, label_id) VALUES (?, ?)")
          .bindAll(m.id, l)
          .run();
    }
    for (int64_t l : remove) {
      app.db.prepare("DELETE FROM message_labels WHERE message_id = ? AND label_id = ?")
          .bindAll(m.id, l)
          .run();
    }
    changes.mailbox(user.id, m.mailbox);
  }
  SendJson(res, 200, Json{{"status", "ok"}});
}

void remind(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user,
            Changes& changes) {
  Json body = ParseObject(req);
  auto messages = ownedMessages(app.db, user, body);
  // The dereference relies on TimeField refusing a missing required field instead of returning an
  // empty value.
  absl::Time at = *TimeField(body, "remind_at", true);
  // A time equal to the current one is refused too.
  if (at <= app.now()) Refuse(400, "\"remind_at\" must lie in the future");
  for (const auto& m : messages) {
    // A message has at most one reminder. Setting another moves the time on the existing row,
    // which keeps its id, so an id the client already holds still works for cancelling.
    app.db
        .prepare(
            "INSERT INTO reminders (user_id, message_id, remind_at) VALUES (?, ?, ?) "
            "ON CONFLICT (message_id) DO UPDATE SET remind_at = excluded.remind_at")
        .bindAll(user.id, m.id, absl::ToUnixSeconds(at))
        .run();
    // Mail waiting for its reminder leaves the inbox until then.
    if (m.mailbox == models::kInbox) {
      // Only the snoozed column changes; the row keeps its inbox mailbox and its uid, which is why
      // cancelling needs no move.
      app.db.prepare("UPDATE messages SET snoozed = 1 WHERE id = ?").bind(1, m.id).run();
      changes.mailbox(user.id, m.mailbox);
    }
  }
  SendJson(res, 200, Json{{"status", "ok"}});
}

void reminders(App& app, httplib::Response& res, const UserRow& user) {
  // Columns are read by position below, so a change to this list must be matched there. The id
  // breaks ties between reminders due in the same second.
  auto s = app.db.prepare(
      "SELECT r.id, r.remind_at, m.id, m.uid, m.subject, m.from_text, m.date, m.seen, m.flagged, "
      "m.other_flags, "
      "m.snippet, mb.name FROM reminders r JOIN messages m ON m.id = r.message_id "
      "JOIN mailboxes mb ON mb.id = m.mailbox_id WHERE r.user_id = ? ORDER BY r.remind_at, r.id");
  s.bind(1, user.id);
  Json list = Json::array();
  while (s.step()) {
    models::Reminder r;
    r.ID = std::to_string(s.i64(0));
    r.RemindAt = absl::FromUnixSeconds(s.i64(1));
    r.MessageID = std::to_string(s.i64(2));
    r.UID = s.i64(3);
    r.Subject = s.text(4);
    r.From = s.text(5);
    // A message without a date leaves the field at its default instead of showing the epoch.
    if (!s.isNull(6)) r.Date = absl::FromUnixSeconds(s.i64(6));
    r.Flags = Flags(s.boolean(7), s.boolean(8), s.text(9));
    r.Snippet = s.text(10);
    r.Mailbox = s.text(11);
    // The server lists a reminder's flags even when there are none.
    list.push_back(WriteKeeping(r, &models::Reminder::Flags));
  }
  SendJson(res, 200, Json{{"reminders", std::move(list)}});
}

void cancelReminder(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user,
                    Changes& changes) {
  int64_t id = ParseId(req.matches[1], "reminder");
  // The snoozed state is read before the reminder row goes, since this join finds the message
  // through that row.
  auto s = app.db.prepare(
      "SELECT r.message_id, m.snoozed FROM reminders r JOIN messages m ON m.id = r.message_id "
      "WHERE r.id = ? AND r.user_id = ?");
  s.bindAll(id, user.id);
  if (!s.step()) NotFound("reminder");
  int64_t message = s.i64(0);
  bool snoozed = s.boolean(1);
  app.db.prepare("DELETE FROM reminders WHERE id = ?").bind(1, id).run();
  // Only remind sets the flag, on inbox messages, and moveMessage clears it. A snoozed message is
  // therefore in the inbox, and that is the mailbox to report.
  if (snoozed) {
    app.db.prepare("UPDATE messages SET snoozed = 0 WHERE id = ?").bind(1, message).run();
    changes.mailbox(user.id, models::kInbox);
  }
  SendJson(res, 200, Json{{"status", "cancelled"}});
}

}  // namespace

// Completes every reminder whose time has come, for all users at once. It takes no lock and opens
// no transaction of its own, so both are up to the caller.
void FireDueReminders(App& app, Changes& changes) {
  struct Due {
    int64_t id, user, message, mailbox_id;
    std::string mailbox;
    bool snoozed;
  };
  // The due rows are copied out first, and the inner block ends the query before the loop starts
  // to change the tables it reads from.
  std::vector<Due> due;
  {
    auto s = app.db.prepare(
        "SELECT r.id, r.user_id, r.message_id, m.mailbox_id, mb.name, m.snoozed FROM reminders r "
        "JOIN messages m ON m.id = r.message_id JOIN mailboxes mb ON mb.id = m.mailbox_id "
        "WHERE r.remind_at <= ? ORDER BY r.remind_at");
    s.bind(1, absl::ToUnixSeconds(app.now()));
    while (s.step()) due.push_back({s.i64(0), s.i64(1), s.i64(2), s.i64(3), s.text(4), s.boolean(5)});
  }
  for (const auto& d : due) {
    // Deleted before the mailbox is looked at, so a reminder on a sent message or draft is used up
    // as well and does not come due again on the next run.
    app.db.prepare("DELETE FROM reminders WHERE id = ?").bind(1, d.id).run();
    // The message comes back to the inbox, unread; one of the user's own sent messages stays where it is.
    if (d.mailbox == models::kSent || d.mailbox == models::kDrafts) continue;
    // An archived message, for example, moves to the inbox under a new uid and both mailboxes are
    // reported. One that was snoozed in the inbox keeps its uid and only becomes visible and
    // unread.
    if (d.mailbox != models::kInbox) {
      // The dereference relies on every user having an inbox; InsertUser creates the mailboxes
      // together with the user.
      moveMessage(app.db, d.message, *MailboxId(app.db, d.user, models::kInbox));
      changes.mailbox(d.user, d.mailbox);
    }
    app.db.prepare("UPDATE messages SET snoozed = 0, seen = 0 WHERE id = ?").bind(1, d.message).run();
    changes.mailbox(d.user, models::kInbox);
  }
}

// Adapts handlers that take the App and the change list to the signature authed expects. The
// lambdas hold the App by reference, so it must outlive the server.
void RegisterActionRoutes(httplib::Server& http, App& app) {
  auto route = [&app](auto fn) {
    return app.authed([&app, fn](const httplib::Request& req, httplib::Response& res, const UserRow& u,
                                 Changes& c) { fn(app, req, res, u, c); });
  };
  http.Post("/api/messages/move", route(move));
  http.Post("/api/messages/flags", route(flags));
  http.Post("/api/messages/labels", route(applyLabels));
  http.Post("/api/messages/remind", route(remind));
  http.Get("/api/reminders", app.authed([&app](const httplib::Request&, httplib::Response& res,
                                               const UserRow& u, Changes&) { reminders(app, res, u); }));
  // The group in the pattern is what cancelReminder reads as matches[1].
  http.Delete(R"(/api/reminders/([^/]+))", route(cancelReminder));
}

}  // namespace zem::devserver
