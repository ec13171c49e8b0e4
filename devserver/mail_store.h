#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <absl/time/time.h>

#include "core/models/mail.h"
#include "core/models/mailbox_names.h"
#include "devserver/http_util.h"
#include "devserver/sqlite.h"
#include "devserver/text_util.h"

// Storage of users' mail: mailboxes, messages, their flags, labels and attachments. Callers hold the
// database lock and run inside a transaction.
namespace zem::devserver {

bool IsMailboxName(std::string_view name);

struct StoredAttachment {
  std::string filename;
  std::string content_type;
  std::string data;
};

struct NewMessage {
  int64_t user_id = 0;
  std::string mailbox = models::kInbox;
  std::string message_id;  // generated when empty
  std::string in_reply_to;
  std::string subject;
  std::string from;
  std::string to;
  std::string cc;
  std::string bcc;
  std::optional<absl::Time> date;
  bool seen = false;
  bool flagged = false;
  std::string body_text;
  std::string body_html;
  std::optional<models::Unsubscribe> unsubscribe;
  std::vector<StoredAttachment> attachments;
  std::vector<int64_t> label_ids;
};

void CreateMailboxes(Db& db, int64_t user_id);
std::optional<int64_t> MailboxId(Db& db, int64_t user_id, std::string_view name);
// The next UID of a mailbox, reserved.
int64_t TakeUid(Db& db, int64_t mailbox_id);
std::string NewMessageId();

// Stores the message and remembers its sender (for incoming mail) or recipients (for sent mail) as
// the user's contacts.
int64_t InsertMessage(Db& db, const NewMessage& m);
void RecordContact(Db& db, int64_t user_id, const Address& a, absl::Time when);

// Columns of a message summary, in the order SummaryFromRow reads them; the query must join
// `messages m` with `mailboxes mb`.
inline constexpr const char* kSummaryColumns =
    "m.id, m.uid, m.subject, m.from_text, m.to_text, m.date, m.size, m.seen, m.flagged, m.other_flags, "
    "m.snippet, m.has_attachments, mb.name, m.message_id";
models::MessageSummary SummaryFromRow(Db& db, const Stmt& row);
std::vector<std::string> Flags(bool seen, bool flagged, const std::string& other_flags);
std::vector<models::MessageLabel> MessageLabels(Db& db, int64_t message_id);
// The whole message of the user; a 404 when the user has no such message.
models::Message FullMessage(Db& db, int64_t user_id, int64_t message_id);
StoredAttachment LoadAttachment(Db& db, int64_t message_id, int64_t index);

// Summaries of the user's messages whose conversation key is `key`, oldest first. With a mailbox
// only that mailbox; without one every mailbox but Trash and Junk.
std::vector<models::MessageSummary> ConversationMessages(Db& db, int64_t user_id, const std::string& key,
                                                         std::optional<int64_t> mailbox_id);

}  // namespace zem::devserver
