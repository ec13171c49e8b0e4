/*
 * Keeps users' mail in SQLite tables and turns the rows back into the models that handlers send.
 * Storing goes through InsertMessage, which finds the mailbox, reserves a UID, writes the message
 * row, then its attachments and labels, and last updates the contacts. Reading goes through
 * SummaryFromRow for lists and FullMessage for a single message, and both build flags and labels
 * with the same helpers. A user's mailboxes have to exist before mail is stored, because the
 * insert throws when the name has no row.
 */
#include "devserver/mail_store.h"

#include "core/models/json.h"
#include "devserver/crypto.h"

namespace zem::devserver {

// The comparison is exact, so case matters: "inbox" does not match "INBOX".
bool IsMailboxName(std::string_view name) {
  for (auto n : models::kMailboxNames) {
    if (n == name) return true;
  }
  return false;
}

void CreateMailboxes(Db& db, int64_t user_id) {
  for (auto name : models::kMailboxNames) {
    // OR IGNORE skips a row that would break a uniqueness rule of the table instead of failing the
    // call.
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
  // RETURNING sees the row after the update, hence the - 1: with next_uid at 7 the row becomes 8
  // and the caller gets 7. Reading and advancing in one statement keeps two calls from getting the
  // same UID.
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
  // The first sighting inserts a row with one use; later ones raise the count. max() stops older
  // mail from moving last_used back: with 500 stored and 300 passed in, it stays 500. An empty new
  // name keeps the name already known.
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
  // The size is the sum of these texts and the raw attachment bytes, not the length of an encoded
  // message.
  size_t size =
      m.subject.size() + m.from.size() + m.to.size() + m.cc.size() + m.body_text.size() + m.body_html.size();
  for (const auto& a : m.attachments) size += a.data.size();
  Address from = FirstAddress(m.from);
  auto s = db.prepare(
      "INSERT INTO messages (user_id, mailbox_id, uid, message_id, in_reply_to, subject, base_subject, "
      "from_text, from_addr, to_text, cc_text, bcc_text, date, size, seen, flagged, snippet, "
      "has_attachments, "
      "body_text, body_html, unsubscribe) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  // This fills parameters 1 to 12 in column order; the rest are bound by number because date and
  // unsubscribe may be NULL. The conversation key is stored beside the subject so that
  // ConversationMessages can match it by plain equality.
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
    s.bind(21, models::Encode(*m.unsubscribe));
  } else {
    s.bindNull(21);
  }
  s.run();
  // Read the id before the inserts below, which would replace it with their own.
  int64_t id = db.lastInsertId();
  int64_t idx = 0;
  // idx counts from 0 in list order and is the index LoadAttachment looks up.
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
  // Undated mail counts as 1970, so it adds a use without making a known contact look recent.
  absl::Time when = m.date.value_or(absl::UnixEpoch());
  if (m.mailbox == models::kSent) {
    // An address listed in both to and cc is recorded twice, so its use count rises by two.
    for (const auto* list : {&m.to, &m.cc, &m.bcc}) {
      for (const auto& a : ParseAddresses(*list)) RecordContact(db, m.user_id, a, when);
    }
  } else if (m.mailbox != "Junk") {
    RecordContact(db, m.user_id, from, when);
  }
  return id;
}

std::vector<std::string> Flags(bool seen, bool flagged, const std::string& other_flags) {
  std::vector<std::string> flags;
  if (seen) flags.push_back("\\Seen");
  if (flagged) flags.push_back("\\Flagged");
  // Stored flags that do not decode are dropped, and the two column flags still come back.
  if (auto other = models::Decode<std::vector<std::string>>(other_flags); other.ok()) {
    for (auto& f : *other) flags.push_back(std::move(f));
  }
  return flags;
}

std::vector<models::MessageLabel> MessageLabels(Db& db, int64_t message_id) {
  auto s = db.prepare(
      "SELECT l.id, l.name, l.color, l.system FROM message_labels ml JOIN labels l ON l.id = ml.label_id "
      "WHERE ml.message_id = ? ORDER BY l.sort_order, l.id");
  s.bind(1, message_id);
  std::vector<models::MessageLabel> out;
  while (s.step()) out.push_back({std::to_string(s.i64(0)), s.text(1), s.text(2), s.boolean(3)});
  return out;
}

// Reads columns by position, so a change to the select list must be matched here. The labels come
// from a second query for each row, run while the caller's statement is still being stepped.
models::MessageSummary SummaryFromRow(Db& db, const Stmt& row) {
  models::MessageSummary m;
  const int64_t id = row.i64(0);
  m.ID = std::to_string(id);
  m.UID = row.i64(1);
  m.Subject = row.text(2);
  m.From = row.text(3);
  m.To = row.text(4);
  if (!row.isNull(5)) m.Date = absl::FromUnixSeconds(row.i64(5));
  m.Size = row.i64(6);
  m.Flags = Flags(row.boolean(7), row.boolean(8), row.text(9));
  m.Labels = MessageLabels(db, id);
  m.Snippet = row.text(10);
  m.HasAttachments = row.boolean(11);
  m.Mailbox = row.text(12);
  m.MessageID = row.text(13);
  return m;
}

models::Message FullMessage(Db& db, int64_t user_id, int64_t message_id) {
  auto s = db.prepare(
      "SELECT m.id, m.uid, m.message_id, m.subject, m.from_text, m.to_text, m.cc_text, m.date, m.seen, "
      "m.flagged, m.other_flags, m.body_text, m.body_html, m.unsubscribe FROM messages m "
      "WHERE m.id = ? AND m.user_id = ?");
  s.bindAll(message_id, user_id);
  // NotFound throws, so the reads below have a row. Another user's message fails the user_id
  // condition and gives the same 404 as a missing one.
  if (!s.step()) NotFound("message");
  models::Message m;
  m.ID = std::to_string(s.i64(0));
  m.UID = s.i64(1);
  m.MessageID = s.text(2);
  m.Subject = s.text(3);
  m.From = s.text(4);
  m.To = s.text(5);
  m.Cc = s.text(6);
  if (!s.isNull(7)) m.Date = absl::FromUnixSeconds(s.i64(7));
  m.Flags = Flags(s.boolean(8), s.boolean(9), s.text(10));
  m.BodyText = s.text(11);
  m.BodyHTML = s.text(12);
  if (!s.isNull(13)) {
    // An unsubscribe value that does not decode is left out, and the message still opens.
    if (auto unsubscribe = models::Decode<models::Unsubscribe>(s.text(13)); unsubscribe.ok()) {
      m.Unsubscribe = std::move(*unsubscribe);
    }
  }
  m.Labels = MessageLabels(db, message_id);
  // length(data) reports the byte count without returning the content itself.
  auto a = db.prepare(
      "SELECT idx, filename, content_type, length(data) FROM attachments WHERE message_id = ? ORDER BY idx");
  a.bind(1, message_id);
  while (a.step()) m.Attachments.push_back({a.i64(0), a.text(1), a.text(2), a.i64(3)});
  return m;
}

// The lookup goes by message and index alone; whose message it is has to be settled by the caller
// beforehand.
StoredAttachment LoadAttachment(Db& db, int64_t message_id, int64_t index) {
  auto s =
      db.prepare("SELECT filename, content_type, data FROM attachments WHERE message_id = ? AND idx = ?");
  s.bindAll(message_id, index);
  if (!s.step()) NotFound("attachment");
  return {s.text(0), s.text(1), s.text(2)};
}

std::vector<models::MessageSummary> ConversationMessages(Db& db, int64_t user_id, const std::string& key,
                                                         std::optional<int64_t> mailbox_id) {
  std::vector<models::MessageSummary> out;
  // Without this, messages whose subject gives an empty key would all be joined into one
  // conversation.
  if (key.empty()) return out;
  // This query has no user condition and relies on mailbox_id belonging to the user. It leaves out
  // snoozed messages, and the id settles the order of messages with the same date.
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
