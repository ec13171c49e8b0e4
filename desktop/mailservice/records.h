/*
 * Plain records that carry state, lists and outgoing messages between the mail service and the
 * interface. Each struct holds data and a static fields(), which pairs a JSON key with a pointer
 * to each of its members. A new member therefore has to be added in both places, or the JSON form
 * will not carry it. The structs are aggregates that callers may fill by position, so the order of
 * members is part of their use.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/accounts/account.h"
#include "core/drafts/draft.h"
#include "core/models/discussions.h"
#include "core/models/json.h"
#include "core/models/mail.h"
#include "core/models/people.h"

// Records the service adds for the interface, in the same JSON form as the server's records.
namespace zem::mailservice {

struct AppState {
  std::vector<accounts::Account> Accounts;
  // Empty when there is no current account, so readers test it before taking the ID.
  std::optional<accounts::Account> Current;
  std::string DefaultServer;
  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("accounts", &AppState::Accounts), Key("current", &AppState::Current),
                      Key("default_server", &AppState::DefaultServer)};
  }
};

// Filled by position in places: {"folder", "", "Sent"} sets Kind, ID and Name and leaves Query
// empty. All four members are strings, so a changed order would still compile and put values in
// the wrong ones.
struct Source {
  std::string Kind;
  std::string ID;
  std::string Name;
  std::string Query;
  static constexpr auto fields() {
    using models::Key;
    using models::kOpt;
    return std::tuple{Key("kind", &Source::Kind), Key("id", &Source::ID, kOpt),
                      Key("name", &Source::Name, kOpt), Key("query", &Source::Query, kOpt)};
  }
};

struct ListPage {
  std::vector<models::MessageSummary> Rows;
  int64_t OwnCount = 0;
  int64_t Count = 0;
  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("rows", &ListPage::Rows), Key("own_count", &ListPage::OwnCount),
                      Key("count", &ListPage::Count)};
  }
};

struct Meta {
  models::User User;
  std::vector<models::MailLabel> Labels;
  std::vector<models::Mailbox> Mailboxes;
  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("user", &Meta::User), Key("labels", &Meta::Labels),
                      Key("mailboxes", &Meta::Mailboxes)};
  }
};

struct ThreadView {
  std::vector<models::MessageSummary> Messages;
  std::vector<models::Discussion> Discussions;
  bool CanDiscuss = false;
  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("messages", &ThreadView::Messages), Key("discussions", &ThreadView::Discussions),
                      Key("can_discuss", &ThreadView::CanDiscuss)};
  }
};

struct Outgoing {
  drafts::Draft Draft;
  // IDs of picked files, not their contents or paths; MailService::Send looks each one up and
  // reads the file then. An ID listed twice attaches the file twice.
  std::vector<std::string> Attachments;
  // Empty means send now. It also decides which warning the user sees when the server's answer is
  // lost.
  models::OptionalTime SendAt;
  models::OptionalTime RemindAt;
  // Used by Send for the reminder: with RemindAt set but this list empty, the message goes out and
  // no reminder is made.
  std::vector<std::string> ThreadIDs;
  // Chosen by the composer once per message and kept with its draft, so that trying again after a lost
  // answer cannot send it twice.
  std::string IdempotencyKey;
  static constexpr auto fields() {
    using models::Key;
    using models::kOpt;
    return std::tuple{Key("draft", &Outgoing::Draft),
                      Key("attachments", &Outgoing::Attachments, kOpt),
                      Key("send_at", &Outgoing::SendAt, kOpt),
                      Key("remind_at", &Outgoing::RemindAt, kOpt),
                      Key("thread_ids", &Outgoing::ThreadIDs, kOpt),
                      Key("idempotency_key", &Outgoing::IdempotencyKey, kOpt)};
  }
};

struct PickedAttachment {
  std::string ID;
  std::string Filename;
  std::string ContentType;
  int64_t Size = 0;
  // Compares all four members, so the same file under another ID counts as different.
  bool operator==(const PickedAttachment&) const = default;
  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("id", &PickedAttachment::ID), Key("filename", &PickedAttachment::Filename),
                      Key("content_type", &PickedAttachment::ContentType),
                      Key("size", &PickedAttachment::Size)};
  }
};

struct DroppedAttachments {
  std::string Target;
  std::vector<PickedAttachment> Files;
  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("target", &DroppedAttachments::Target), Key("files", &DroppedAttachments::Files)};
  }
};

}  // namespace zem::mailservice
