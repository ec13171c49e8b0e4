/*
 * Plain value records for mail, each made of public members, a defaulted equality and a fields()
 * tuple that ties JSON keys to members. The encoder walks that tuple, so it decides which members
 * are written, under which key and in what order; the order of the members themselves has no
 * effect on the JSON. A key marked kOpt is left out when its member is empty, zero or false, and
 * an unmarked key is written whatever its value. The larger records hold the smaller ones by
 * value, so copying a page copies its messages.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <absl/time/time.h>

#include "core/models/schema.h"

// Mail records as the server sends and receives them, each with its JSON keys (codec: json.h).
namespace zem::models {

using Time = absl::Time;
using OptionalTime = std::optional<absl::Time>;  // a nullable time: empty means no time

// No key is optional here, so a mailbox with nothing in it still reports "total":0 and "unseen":0.
struct Mailbox {
  std::string ID;
  std::string Name;
  int64_t Total = 0;
  int64_t Unseen = 0;
  // Compares the declared members, not the fields() tuple, so a member missing from the tuple
  // still takes part and would make a decoded copy differ from its source.
  bool operator==(const Mailbox&) const = default;
  // Must stay usable in a constant expression, because the encoder turns each entry into a
  // compile-time constant and tests its flags with if constexpr.
  static constexpr auto fields() {
    return std::tuple{Key("id", &Mailbox::ID), Key("name", &Mailbox::Name), Key("total", &Mailbox::Total),
                      Key("unseen", &Mailbox::Unseen)};
  }
};

// A zero sort order, an empty color and an empty query are left out, while zero totals and a false
// system flag are written. On the wire a sort order of 0 therefore looks the same as none.
struct MailLabel {
  std::string ID;
  std::string Name;
  std::string Color;
  bool System = false;
  int64_t SortOrder = 0;
  std::string Query;
  int64_t Total = 0;
  int64_t Unread = 0;
  bool operator==(const MailLabel&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &MailLabel::ID),
                      Key("name", &MailLabel::Name),
                      Key("color", &MailLabel::Color, kOpt),
                      Key("system", &MailLabel::System),
                      Key("sort_order", &MailLabel::SortOrder, kOpt),
                      Key("query", &MailLabel::Query, kOpt),
                      Key("total", &MailLabel::Total),
                      Key("unread", &MailLabel::Unread)};
  }
};

struct MessageLabel {
  std::string ID;
  std::string Name;
  std::string Color;
  bool System = false;
  bool operator==(const MessageLabel&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &MessageLabel::ID), Key("name", &MessageLabel::Name),
                      Key("color", &MessageLabel::Color, kOpt), Key("system", &MessageLabel::System)};
  }
};

// The tests fill this by position, so a new member placed in the middle shifts the values after
// it; strings next to strings would shift without a compile error.
struct MessageSummary {
  std::string ID;
  int64_t UID = 0;
  std::string Subject;
  std::string From;
  std::string To;
  // Absence is the empty optional, not the epoch: a date set to 1970-01-01T00:00:00Z is still
  // written.
  OptionalTime Date;
  int64_t Size = 0;
  // Written even when there are none, as "flags":[], whereas an empty label list drops its key.
  std::vector<std::string> Flags;
  std::vector<MessageLabel> Labels;
  std::string Snippet;
  bool HasAttachments = false;
  // A text that hides the Mailbox record's name inside this struct; naming the record here would
  // need zem::models::Mailbox.
  std::string Mailbox;
  std::string MessageID;
  bool operator==(const MessageSummary&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &MessageSummary::ID),
                      Key("uid", &MessageSummary::UID),
                      Key("subject", &MessageSummary::Subject, kOpt),
                      Key("from", &MessageSummary::From, kOpt),
                      Key("to", &MessageSummary::To, kOpt),
                      Key("date", &MessageSummary::Date, kOpt),
                      Key("size", &MessageSummary::Size, kOpt),
                      Key("flags", &MessageSummary::Flags),
                      Key("labels", &MessageSummary::Labels, kOpt),
                      Key("snippet", &MessageSummary::Snippet, kOpt),
                      Key("has_attachments", &MessageSummary::HasAttachments, kOpt),
                      Key("mailbox", &MessageSummary::Mailbox, kOpt),
                      Key("message_id", &MessageSummary::MessageID, kOpt)};
  }
};

// Index 0 is a valid value and its key is not optional, so the first attachment still carries
// "index":0.
struct Attachment {
  int64_t Index = 0;
  std::string Filename;
  std::string ContentType;
  int64_t Size = 0;
  bool operator==(const Attachment&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("index", &Attachment::Index), Key("filename", &Attachment::Filename),
                      Key("content_type", &Attachment::ContentType), Key("size", &Attachment::Size)};
  }
};

// The two booleans are written even when false, so an Unsubscribe that is present but blank gives
// {"one_click":false,"mailto":false}, distinct from a message that has none.
struct Unsubscribe {
  bool OneClick = false;
  bool Mailto = false;
  std::string URL;
  std::string Host;
  bool operator==(const Unsubscribe&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("one_click", &Unsubscribe::OneClick), Key("mailto", &Unsubscribe::Mailto),
                      Key("url", &Unsubscribe::URL, kOpt), Key("host", &Unsubscribe::Host, kOpt)};
  }
};

struct Message {
  std::string ID;
  int64_t UID = 0;
  std::string MessageID;
  std::string Subject;
  std::string From;
  std::string To;
  std::string Cc;
  OptionalTime Date;
  std::vector<std::string> Flags;
  std::vector<MessageLabel> Labels;
  std::vector<zem::models::Attachment> Attachments;
  std::string BodyText;
  std::string BodyHTML;
  // The type is qualified because the member has the same name: an unqualified Unsubscribe would
  // change its meaning within the class, which C++ does not allow. Left out only when the optional
  // holds nothing.
  std::optional<zem::models::Unsubscribe> Unsubscribe;
  bool operator==(const Message&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &Message::ID),
                      Key("uid", &Message::UID),
                      Key("message_id", &Message::MessageID, kOpt),
                      Key("subject", &Message::Subject, kOpt),
                      Key("from", &Message::From, kOpt),
                      Key("to", &Message::To, kOpt),
                      Key("cc", &Message::Cc, kOpt),
                      Key("date", &Message::Date, kOpt),
                      Key("flags", &Message::Flags),
                      Key("labels", &Message::Labels, kOpt),
                      Key("attachments", &Message::Attachments, kOpt),
                      Key("body_text", &Message::BodyText, kOpt),
                      Key("body_html", &Message::BodyHTML, kOpt),
                      Key("unsubscribe", &Message::Unsubscribe, kOpt)};
  }
};

// Only the message list is sure to be written. The counts and paging values vanish at zero, so a
// page with limit 50 and offset 0 shows "limit":50 and no offset key.
struct MessagePage {
  std::vector<MessageSummary> Messages;
  std::vector<MessageSummary> Related;
  int64_t Count = 0;
  int64_t Unseen = 0;
  int64_t Limit = 0;
  int64_t Offset = 0;
  bool operator==(const MessagePage&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("messages", &MessagePage::Messages), Key("related", &MessagePage::Related, kOpt),
                      Key("count", &MessagePage::Count, kOpt), Key("unseen", &MessagePage::Unseen, kOpt),
                      Key("limit", &MessagePage::Limit, kOpt), Key("offset", &MessagePage::Offset, kOpt)};
  }
};

struct SearchPage {
  std::vector<MessageSummary> Messages;
  int64_t Count = 0;
  int64_t Limit = 0;
  int64_t Offset = 0;
  bool operator==(const SearchPage&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("messages", &SearchPage::Messages), Key("count", &SearchPage::Count, kOpt),
                      Key("limit", &SearchPage::Limit, kOpt), Key("offset", &SearchPage::Offset, kOpt)};
  }
};

struct ThreadDiscussion {
  std::string ID;
  std::string Subject;
  bool IsOwner = false;
  bool Unread = false;
  int64_t CommentCount = 0;
  bool operator==(const ThreadDiscussion&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &ThreadDiscussion::ID), Key("subject", &ThreadDiscussion::Subject),
                      Key("is_owner", &ThreadDiscussion::IsOwner), Key("unread", &ThreadDiscussion::Unread),
                      Key("comment_count", &ThreadDiscussion::CommentCount)};
  }
};

// None of the keys is optional, so a thread with nothing in it gives two empty lists and
// "can_discuss":false.
struct Thread {
  std::vector<MessageSummary> Messages;
  std::vector<ThreadDiscussion> Discussions;
  bool CanDiscuss = false;
  bool operator==(const Thread&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("messages", &Thread::Messages), Key("discussions", &Thread::Discussions),
                      Key("can_discuss", &Thread::CanDiscuss)};
  }
};

struct MovedMessage {
  std::string ID;
  int64_t UID = 0;
  std::string Mailbox;
  bool operator==(const MovedMessage&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &MovedMessage::ID), Key("uid", &MovedMessage::UID),
                      Key("mailbox", &MovedMessage::Mailbox)};
  }
};

}  // namespace zem::models
