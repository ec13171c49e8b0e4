#include "devserver/mail_store.h"

#include "devserver/crypto.h"

namespace zem::devserver {

bool IsMailboxName(std::string_view name) {
  for (auto n : kMailboxNames) {
    if (n == name) return true;
  }
  return false;
}

void CreateMailboxes(Db& db, int64_t user_id) {
  for (auto name : kMailboxNames) {
    db.prepare("INSERT OR IGNORE INTO mailboxes (user_id, name) VALUES (?, ?)").bindAll(user_id, name).run();
  }
}

std::optional<int64_t> MailboxId(Db& db, int64_t user_id, std::string_view name) {
  auto s = db.prepare("SELECT id FROM mailboxes WHERE user_id = ? AND name = ?");
  s.bindAll(user_id, name);
  if (!s.step()) return std::nullopt;
  return s.i64(0);
}

int64_t TakeUid(Db& db, int64_t mailbox_id) {
  auto s = db.prepare("UPDATE mailboxes SET next_uid = next_uid + 1 WHERE id = ? RETURNING next_uid - 1");
  s.bind(1, mailbox_id);
  if (!s.step()) throw DbError("no such mailbox");
  return s.i64(0);
}

std::string NewMessageId() {
  return "<" + crypto::RandomHex(12) + "@zem.local>";
}

void RecordContact(Db& db, int64_t user_id, const Address& a, absl::Time when) {
  if (a.email.empty()) return;
  db.prepare(
        "INSERT INTO contacts (user_id, email, name, uses, last_used) VALUES (?, ?, ?, 1, ?) "
        "ON CONFLICT (user_id, email) DO UPDATE SET uses = uses + 1, last_used = max(last_used, "
        "excluded.last_used), "
        "name = CASE WHEN excluded.name <> '' THEN excluded.name ELSE name END")
      .bindAll(user_id, a.email, a.name, absl::ToUnixSeconds(when))
      .run();
}

int64_t InsertMessage(Db& db, const NewMessage& m) {
  auto mailbox_id = MailboxId(db, m.user_id, m.mailbox);
  if (!mailbox_id) throw DbError("no mailbox " + m.mailbox);
  int64_t uid = TakeUid(db, *mailbox_id);
  size_t size =
      m.subject.size() + m.from.size() + m.to.size() + m.cc.size() + m.body_text.size() + m.body_html.size();
  for (const auto& a : m.attachments) size += a.data.size();
  Address from = FirstAddress(m.from);
  auto s = db.prepare(
      "INSERT INTO messages (user_id, mailbox_id, uid, message_id, in_reply_to, subject, base_subject, "
      "from_text, from_addr, to_text, cc_text, bcc_text, date, size, seen, flagged, snippet, "
      "has_attachments, "
      "body_text, body_html, unsubscribe) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  s.bindAll(m.user_id, *mailbox_id, uid, m.message_id.empty() ? NewMessageId() : m.message_id, m.in_reply_to,
            m.subject, ConversationKey(m.subject), m.from, from.email, m.to, m.cc, m.bcc);
  if (m.date) {
    s.bind(13, absl::ToUnixSeconds(*m.date));
  } else {
    s.bindNull(13);
  }
  s.bind(14, static_cast<int64_t>(size));
  s.bind(15, m.seen);
  s.bind(16, m.flagged);
  s.bind(17, Snippet(m.body_text, m.body_html));
  s.bind(18, !m.attachments.empty());
  s.bind(19, m.body_text);
  s.bind(20, m.body_html);
  if (m.unsubscribe) {
    s.bind(21, m.unsubscribe->dump());
  } else {
    s.bindNull(21);
  }
  s.run();
  int64_t id = db.lastInsertId();
  int64_t idx = 0;
  for (const auto& a : m.attachments) {
    db.prepare("INSERT INTO attachments (message_id, idx, filename, content_type, data) VALUES (?,?,?,?,?)")
        .bindAll(id, idx++, a.filename, a.content_type)
        .bindBlob(5, a.data)
        .run();
  }
  for (int64_t label : m.label_ids) {
    db.prepare("INSERT OR IGNORE INTO message_labels (message_id, label_id) VALUES (?, ?)")
        .bindAll(id, label)
        .run();
  }
  absl::Time when = m.date.value_or(absl::UnixEpoch());
  if (m.mailbox == "Sent") {
    for (const auto* list : {&m.to, &m.cc, &m.bcc}) {
      for (const auto& a : ParseAddresses(*list)) RecordContact(db, m.user_id, a, when);
    }
  } else if (m.mailbox != "Junk") {
    RecordContact(db, m.user_id, from, when);
  }
  return id;
}

Json FlagsJson(bool seen, bool flagged, const std::string& other_flags) {
  Json flags = Json::array();
  if (seen) flags.push_back("\\Seen");
  if (flagged) flags.push_back("\\Flagged");
  Json other = Json::parse(other_flags, nullptr, false);
  if (other.is_array()) {
    for (auto& f : other) flags.push_back(f);
  }
  return flags;
}

Json MessageLabels(Db& db, int64_t message_id) {
  auto s = db.prepare(
      "SELECT l.id, l.name, l.color, l.system FROM message_labels ml JOIN labels l ON l.id = ml.label_id "
      "WHERE ml.message_id = ? ORDER BY l.sort_order, l.id");
  s.bind(1, message_id);
  Json out = Json::array();
  while (s.step()) {
    Json l = {{"id", std::to_string(s.i64(0))}, {"name", s.text(1)}};
    if (!s.text(2).empty()) l["color"] = s.text(2);
    l["system"] = s.boolean(3);
    out.push_back(std::move(l));
  }
  return out;
}

Json SummaryFromRow(Db& db, const Stmt& row) {
  int64_t id = row.i64(0);
  Json j = {{"id", std::to_string(id)}, {"uid", row.i64(1)}};
  if (!row.text(2).empty()) j["subject"] = row.text(2);
  if (!row.text(3).empty()) j["from"] = row.text(3);
  if (!row.text(4).empty()) j["to"] = row.text(4);
  if (!row.isNull(5)) j["date"] = WireTime(absl::FromUnixSeconds(row.i64(5)));
  if (row.i64(6) > 0) j["size"] = row.i64(6);
  j["flags"] = FlagsJson(row.boolean(7), row.boolean(8), row.text(9));
  Json labels = MessageLabels(db, id);
  if (!labels.empty()) j["labels"] = std::move(labels);
  if (!row.text(10).empty()) j["snippet"] = row.text(10);
  if (row.boolean(11)) j["has_attachments"] = true;
  j["mailbox"] = row.text(12);
  if (!row.text(13).empty()) j["message_id"] = row.text(13);
  return j;
}

Json FullMessage(Db& db, int64_t user_id, int64_t message_id) {
  auto s = db.prepare(
      "SELECT m.id, m.uid, m.message_id, m.subject, m.from_text, m.to_text, m.cc_text, m.date, m.seen, "
      "m.flagged, m.other_flags, m.body_text, m.body_html, m.unsubscribe FROM messages m "
      "WHERE m.id = ? AND m.user_id = ?");
  s.bindAll(message_id, user_id);
  if (!s.step()) NotFound("message");
  Json j = {{"id", std::to_string(s.i64(0))}, {"uid", s.i64(1)}};
  auto opt = [&](const char* key, int col) {
    std::string v = s.text(col);
    if (!v.empty()) j[key] = std::move(v);
  };
  opt("message_id", 2);
  opt("subject", 3);
  opt("from", 4);
  opt("to", 5);
  opt("cc", 6);
  if (!s.isNull(7)) j["date"] = WireTime(absl::FromUnixSeconds(s.i64(7)));
  j["flags"] = FlagsJson(s.boolean(8), s.boolean(9), s.text(10));
  std::string body_text = s.text(11), body_html = s.text(12), unsub = s.isNull(13) ? "" : s.text(13);
  Json labels = MessageLabels(db, message_id);
  if (!labels.empty()) j["labels"] = std::move(labels);
  auto a = db.prepare(
      "SELECT idx, filename, content_type, length(data) FROM attachments WHERE message_id = ? ORDER BY idx");
  a.bind(1, message_id);
  Json atts = Json::array();
  while (a.step()) {
    atts.push_back(
        {{"index", a.i64(0)}, {"filename", a.text(1)}, {"content_type", a.text(2)}, {"size", a.i64(3)}});
  }
  if (!atts.empty()) j["attachments"] = std::move(atts);
  if (!body_text.empty()) j["body_text"] = body_text;
  if (!body_html.empty()) j["body_html"] = body_html;
  if (!unsub.empty()) {
    Json u = Json::parse(unsub, nullptr, false);
    if (u.is_object()) j["unsubscribe"] = u;
  }
  return j;
}

StoredAttachment LoadAttachment(Db& db, int64_t message_id, int64_t index) {
  auto s =
      db.prepare("SELECT filename, content_type, data FROM attachments WHERE message_id = ? AND idx = ?");
  s.bindAll(message_id, index);
  if (!s.step()) NotFound("attachment");
  return {s.text(0), s.text(1), s.text(2)};
}

Json ConversationMessages(Db& db, int64_t user_id, const std::string& key,
                          std::optional<int64_t> mailbox_id) {
  Json out = Json::array();
  if (key.empty()) return out;
  if (mailbox_id) {
    auto s = db.prepare(
        "SELECT m.id, m.uid, m.subject, m.from_text, m.to_text, m.date, m.size, m.seen, m.flagged, "
        "m.other_flags, m.snippet, m.has_attachments, mb.name, m.message_id FROM messages m "
        "JOIN mailboxes mb ON mb.id = m.mailbox_id WHERE m.mailbox_id = ? AND m.base_subject = ? "
        "AND m.snoozed = 0 ORDER BY m.date, m.id");
    s.bindAll(*mailbox_id, key);
    while (s.step()) out.push_back(SummaryFromRow(db, s));
    return out;
  }
  auto s = db.prepare(
      "SELECT m.id, m.uid, m.subject, m.from_text, m.to_text, m.date, m.size, m.seen, m.flagged, "
      "m.other_flags, m.snippet, m.has_attachments, mb.name, m.message_id FROM messages m "
      "JOIN mailboxes mb ON mb.id = m.mailbox_id WHERE m.user_id = ? AND m.base_subject = ? "
      "AND mb.name NOT IN ('Trash', 'Junk') ORDER BY m.date, m.id");
  s.bindAll(user_id, key);
  while (s.step()) out.push_back(SummaryFromRow(db, s));
  return out;
}

}  // namespace zem::devserver
