// Sending: delivery to local users and the sender's Sent, scheduled sends, and mail from outside.
#include <set>

#include "core/models/mailbox_names.h"
#include "core/models/sending.h"
#include "devserver/crypto.h"
#include "devserver/mail_store.h"
#include "devserver/records.h"
#include "devserver/routes.h"

namespace zem::devserver {

namespace {

// Checks a compose request the client's way of writing it; nothing is stored until it has passed.
Outgoing readCompose(models::ComposeRequest request) {
  // The To, Cc and Bcc lines merge into one list, in that order and with duplicates kept; sendNow
  // drops repeats by user id. The lines themselves stay in the request, so the stored message can
  // still tell them apart.
  Outgoing o;
  for (const auto* list : {&request.To, &request.Cc, &request.Bcc}) {
    for (auto& a : ParseAddresses(*list)) o.recipients.push_back(std::move(a));
  }
  if (o.recipients.empty()) Refuse(400, "add at least one recipient");
  for (const auto& a : request.Attachments) {
    StoredAttachment s;
    s.filename = a.Filename;
    if (s.filename.empty() || s.filename.find('/') != std::string::npos) {
      Refuse(400, "an attachment needs a plain file name");
    }
    s.content_type = a.ContentType.empty() ? "application/octet-stream" : a.ContentType;
    // Decoded once here: sendNow hands the raw bytes to InsertMessage, while the request keeps its
    // Base64 text.
    auto data = crypto::DecodeBase64(a.Content);
    if (!data) Refuse(400, "attachment " + s.filename + " is not valid Base64");
    s.data = std::move(*data);
    o.attachments.push_back(std::move(s));
  }
  // The move has to come last, since both loops above still read from the request. It keeps the
  // attachments in their wire form, which lets sendOnce encode it whole for a later send.
  o.request = std::move(request);
  return o;
}

// Stores the sender's copy in Sent, derives one unread Inbox copy per local recipient from it, and
// returns the id of the Sent copy. An address that belongs to no local user is skipped without an
// error, so the send still succeeds.
int64_t sendNow(App& app, const UserRow& user, const Outgoing& o, Changes& changes) {
  NewMessage sent;
  sent.user_id = user.id;
  sent.mailbox = models::kSent;
  // One message id per send: the Inbox copies are made from this struct and share it with the Sent
  // copy.
  sent.message_id = NewMessageId();
  sent.in_reply_to = o.request.InReplyTo;
  sent.subject = o.request.Subject;
  sent.from = FormatAddress({user.display_name, user.email});
  sent.to = o.request.To;
  sent.cc = o.request.Cc;
  sent.bcc = o.request.Bcc;
  // For a scheduled message this is the moment it goes out, not the moment it was written.
  sent.date = app.now();
  sent.seen = true;
  sent.body_text = o.request.Body;
  sent.attachments = o.attachments;
  int64_t id = InsertMessage(app.db, sent);
  changes.mailbox(user.id, models::kSent);
  std::set<int64_t> delivered;
  for (const auto& r : o.recipients) {
    auto local = FindUserByEmail(app.db, r.email);
    // insert().second is false for a user already served, so someone named in both To and Cc gets
    // a single Inbox copy. A sender who is also a recipient gets one besides the Sent copy.
    if (!local || !delivered.insert(local->id).second) continue;
    NewMessage copy = sent;
    copy.user_id = local->id;
    copy.mailbox = models::kInbox;
    copy.seen = false;
    copy.bcc.clear();  // recipients never see the blind copies
    InsertMessage(app.db, copy);
    changes.mailbox(local->id, models::kInbox);
  }
  return id;
}

constexpr absl::Duration kIdempotencyLifetime = absl::Hours(24);
constexpr size_t kMaxIdempotencyKey = 255;

// Columns send_at, send_at_ns back to the time the client chose.
absl::Time storedTime(const Stmt& s, int seconds_col) {
  // The nanoseconds are read from the column right after the seconds, so a SELECT must list
  // send_at and send_at_ns side by side.
  return absl::FromUnixSeconds(s.i64(seconds_col)) + absl::Nanoseconds(s.i64(seconds_col + 1));
}

// Whole seconds (rounded down) and the nanoseconds past them, as stored.
std::pair<int64_t, int64_t> splitTime(absl::Time t) {
  int64_t seconds = absl::ToUnixSeconds(t);
  // Keeps the nanoseconds from 0 to 999,999,999 even before 1970: -1.25 s is stored as -2 and
  // 750,000,000. Comparing seconds first and nanoseconds second, as the SQL here does, gives time
  // order only while this holds.
  if (absl::FromUnixSeconds(seconds) > t) --seconds;
  return {seconds, absl::ToInt64Nanoseconds(t - absl::FromUnixSeconds(seconds))};
}

// Depends on the column order id, send_at, send_at_ns, to_text, subject, status, error; both
// SELECTs that feed it must keep to that.
models::ScheduledSend scheduledSend(const Stmt& s) {
  return {std::to_string(s.i64(0)), storedTime(s, 1), s.text(3), s.text(4), s.text(5), s.text(6)};
}

void sendOnce(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user,
              Changes& changes);

// A repeated Idempotency-Key (per user) gets the first answer again and stores nothing; the same key with
// another body is refused, since it cannot be the same message.
void compose(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user,
             Changes& changes) {
  std::string key = req.get_header_value("Idempotency-Key");
  if (key.empty()) {
    sendOnce(app, req, res, user, changes);
    return;
  }
  if (key.size() > kMaxIdempotencyKey) Refuse(400, "the idempotency key is too long");
  // Runs before the lookup, so an expired key of any user no longer matches and a repeat after 24
  // hours counts as a new message.
  app.db.prepare("DELETE FROM idempotency_keys WHERE created_at < ?")
      .bind(1, absl::ToUnixSeconds(app.now() - kIdempotencyLifetime))
      .run();
  // Hashes the raw bytes: the same message with other spacing or field order counts as a different
  // one.
  std::string hash = crypto::Sha256Hex(req.body);
  auto s = app.db.prepare("SELECT request_hash, answer FROM idempotency_keys WHERE user_id = ? AND key = ?");
  s.bindAll(user.id, key);
  if (s.step()) {
    if (s.text(0) != hash) Refuse(422, "the idempotency key was already used for another message");
    res.status = 200;
    res.set_content(s.text(1), "application/json");
    return;
  }
  // A refusal leaves by exception and skips the INSERT below, so a failed attempt does not use up
  // its key. The INSERT has to follow this call because it saves the answer from res.body.
  sendOnce(app, req, res, user, changes);
  app.db
      .prepare(
          "INSERT INTO idempotency_keys (user_id, key, request_hash, answer, created_at) "
          "VALUES (?, ?, ?, ?, ?)")
      .bindAll(user.id, key, hash, res.body, absl::ToUnixSeconds(app.now()))
      .run();
}

void sendOnce(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user,
              Changes& changes) {
  Outgoing o = ReadCompose(ParseObject(req));
  const auto& send_at = o.request.SendAt;
  // Only a time strictly in the future is scheduled; a send_at equal to now or already past sends
  // at once.
  if (send_at && *send_at > app.now()) {
    auto [seconds, nanos] = splitTime(*send_at);
    // The whole request is stored encoded, to be read again when it fires. Recipients and subject
    // are also copied into columns of their own, so listing needs no decoding.
    app.db
        .prepare(
            "INSERT INTO scheduled_sends (user_id, send_at, send_at_ns, to_text, subject, request, status) "
            "VALUES (?, ?, ?, ?, ?, ?, 'pending')")
        .bindAll(user.id, seconds, nanos, o.request.To, o.request.Subject, models::Encode(o.request))
        .run();
    // Reading the row back gives the answer the same shape as an entry of the scheduled list.
    auto s = app.db.prepare(
        "SELECT id, send_at, send_at_ns, to_text, subject, status, error FROM scheduled_sends WHERE id = ?");
    s.bind(1, app.db.lastInsertId());
    s.step();
    SendJson(res, 200,
             Json{{"status", "scheduled"}, {"message_id", ""}, {"scheduled", WriteRecord(scheduledSend(s))}});
    return;
  }
  int64_t id = sendNow(app, user, o, changes);
  SendJson(res, 200, Json{{"status", "sent"}, {"message_id", std::to_string(id)}, {"scheduled", nullptr}});
}

// Lists sent, failed and cancelled entries as well as pending ones, since the query does not
// filter on status.
void scheduledSends(App& app, httplib::Response& res, const UserRow& user) {
  auto s = app.db.prepare(
      "SELECT id, send_at, send_at_ns, to_text, subject, status, error FROM scheduled_sends "
      "WHERE user_id = ? ORDER BY send_at, send_at_ns, id");
  s.bind(1, user.id);
  std::vector<models::ScheduledSend> list;
  while (s.step()) list.push_back(scheduledSend(s));
  SendJson(res, 200, Json{{"scheduled", WriteRecord(list)}});
}

void cancelScheduled(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user) {
  int64_t id = ParseId(req.matches[1], "scheduled send");
  auto s = app.db.prepare("SELECT status FROM scheduled_sends WHERE id = ? AND user_id = ?");
  s.bindAll(id, user.id);
  if (!s.step()) NotFound("scheduled send");
  std::string status = s.text(0);
  // Cancelling twice, or after the message was sent or failed, answers 409 with the current status
  // in the text.
  if (status != "pending") Refuse(409, "the scheduled send is already " + status);
  app.db.prepare("UPDATE scheduled_sends SET status = 'cancelled' WHERE id = ?").bind(1, id).run();
  SendJson(res, 200, Json{{"status", "cancelled"}});
}

}  // namespace

// Sends the pending messages whose time has come, earliest first, and marks each as sent or failed
// so that it is not picked up again. An ApiError is recorded on its own row and does not hold up
// the messages after it.
void FireDueSends(App& app, Changes& changes) {
  // The ids are collected first, so the SELECT is finished before the loop updates the table it
  // reads.
  std::vector<std::pair<int64_t, int64_t>> due;  // (id, user)
  {
    // A send stored as 100 s and 500 ns is not due at 100 s and 499 ns, but is due at 100 s and
    // 500 ns.
    auto s = app.db.prepare(
        "SELECT id, user_id FROM scheduled_sends WHERE status = 'pending' AND "
        "(send_at < ?1 OR (send_at = ?1 AND send_at_ns <= ?2)) ORDER BY send_at, send_at_ns, id");
    auto [seconds, nanos] = splitTime(app.now());
    s.bindAll(seconds, nanos);
    while (s.step()) due.emplace_back(s.i64(0), s.i64(1));
  }
  for (auto [id, user_id] : due) {
    std::string request;
    {
      auto s = app.db.prepare("SELECT request FROM scheduled_sends WHERE id = ?");
      s.bind(1, id);
      s.step();
      request = s.text(0);
    }
    auto user = LoadUser(app.db, user_id);
    try {
      if (!user) Refuse(410, "the sender no longer exists");
      auto stored = models::Decode<models::ComposeRequest>(request);
      if (!stored.ok()) Refuse(500, "the stored message is unreadable");
      // Repeats the checks of a fresh request and rebuilds the recipient list and decoded
      // attachments, which are not stored in that form.
      Outgoing o = readCompose(std::move(stored).value());
      int64_t sent = sendNow(app, *user, o, changes);
      app.db.prepare("UPDATE scheduled_sends SET status = 'sent', sent_message_id = ? WHERE id = ?")
          .bindAll(sent, id)
          .run();
    } catch (const ApiError& e) {
      app.db.prepare("UPDATE scheduled_sends SET status = 'failed', error = ? WHERE id = ?")
          .bindAll(std::string(e.what()), id)
          .run();
    }
  }
}

// Takes JSON from a client, whereas readCompose, different only in its first letter, takes a
// request already decoded.
Outgoing ReadCompose(const Json& body) {
  auto request = ReadRecord<models::ComposeRequest>(body);
  RequireInEach(body, &models::ComposeRequest::Attachments, &models::OutgoingAttachment::Filename,
                &models::OutgoingAttachment::Content);
  return readCompose(std::move(request));
}

// Stores a single Inbox message and no Sent copy. The To line is built from the receiving account,
// while the sender's line is stored as given.
int64_t DeliverIncoming(App& app, const UserRow& to, const std::string& from, const std::string& subject,
                        const std::string& body_text, const std::string& body_html, Changes& changes) {
  NewMessage m;
  m.user_id = to.id;
  m.mailbox = models::kInbox;
  m.subject = subject;
  m.from = from;
  m.to = FormatAddress({to.display_name, to.email});
  m.date = app.now();
  m.body_text = body_text;
  m.body_html = body_html;
  int64_t id = InsertMessage(app.db, m);
  changes.mailbox(to.id, models::kInbox);
  return id;
}

void RegisterComposeRoutes(httplib::Server& http, App& app) {
  // The handlers hold app by reference, so it must outlive the server.
  http.Post("/api/compose",
            app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u,
                              Changes& c) { compose(app, req, res, u, c); }));
  http.Get("/api/scheduled-sends",
           app.authed([&app](const httplib::Request&, httplib::Response& res, const UserRow& u, Changes&) {
             scheduledSends(app, res, u);
           }));
  http.Delete(R"(/api/scheduled-sends/([^/]+))",
              app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u,
                                Changes&) { cancelScheduled(app, req, res, u); }));
}

}  // namespace zem::devserver
