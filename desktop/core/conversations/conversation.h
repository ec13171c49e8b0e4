#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/models/mail.h"
#include "core/models/schema.h"

// Messages grouped by base subject into the rows of the message list.
namespace zem::conversations {

inline constexpr std::string_view kNoSubject = "(no subject)";

// One row of the message list as the interface receives it.
struct ConversationView {
  std::string ID;
  std::vector<models::MessageSummary> Messages;
  std::string Subject;
  models::OptionalTime Date;
  bool IsUnread = false;
  bool IsStarred = false;
  bool HasAttachments = false;
  std::string Snippet;
  std::vector<models::MessageLabel> Labels;
  std::string Participants;
  std::string Mailbox;
  bool operator==(const ConversationView&) const = default;
  static constexpr auto fields() {
    using models::Key;
    using V = ConversationView;
    return std::tuple{Key("id", &V::ID),
                      Key("messages", &V::Messages),
                      Key("subject", &V::Subject),
                      Key("date", &V::Date, models::kOpt),
                      Key("is_unread", &V::IsUnread),
                      Key("is_starred", &V::IsStarred),
                      Key("has_attachments", &V::HasAttachments),
                      Key("snippet", &V::Snippet),
                      Key("labels", &V::Labels),
                      Key("participants", &V::Participants),
                      Key("mailbox", &V::Mailbox)};
  }
};

// Messages sharing a grouping key, newest first. ID is the key ("subject:…" or "id:…"), not a server id.
// Every operation below expects at least one message.
struct Conversation {
  std::string ID;
  std::vector<models::MessageSummary> Messages;

  const models::MessageSummary& Latest() const { return Messages.front(); }
  // The oldest message's base subject, as that message words it.
  std::string Subject() const;
  const models::OptionalTime& Date() const { return Latest().Date; }
  bool IsUnread() const;
  bool IsStarred() const;
  bool HasAttachments() const;
  // The newest snippet that is not blank, untrimmed; empty when all are blank.
  std::string Snippet() const;
  // User labels of all messages, newest first, each label id once in its newest form.
  std::vector<models::MessageLabel> Labels() const;
  // Who wrote, oldest first: a full name for a single sender, first names joined with ", " otherwise,
  // the viewer shown as "me".
  std::string Participants(std::string_view me) const;
  // Ids of the messages in the mailbox (an empty mailbox counts as any); all ids when none match.
  std::vector<std::string> IDsIn(std::string_view mailbox) const;
  std::string Mailbox() const;

  ConversationView View(std::string_view me) const&;
  // Moves the messages into the view instead of copying them.
  ConversationView View(std::string_view me) &&;

  bool operator==(const Conversation&) const = default;
  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("id", &Conversation::ID), Key("messages", &Conversation::Messages)};
  }
};

// A conversation holding a copy of the messages sorted newest first (undated last, ties kept in order).
Conversation NewConversation(std::string id, const std::vector<models::MessageSummary>& messages);

// Groups by lower-cased base subject (messages without one stand alone), the first of repeated ids
// counting once; conversations newest first, ties in order of first appearance.
std::vector<Conversation> Group(const std::vector<models::MessageSummary>& messages);
std::vector<Conversation> Group(std::vector<models::MessageSummary>&& messages);

}  // namespace zem::conversations
