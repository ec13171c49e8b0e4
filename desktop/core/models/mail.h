#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <absl/time/time.h>

// Mail records as the server sends and receives them. Their JSON forms live in json_*.h.
namespace zem::models {

using Time = absl::Time;
using OptionalTime = std::optional<absl::Time>;  // a nullable time: empty means no time

struct Mailbox {
  std::string ID;
  std::string Name;
  int64_t Total = 0;
  int64_t Unseen = 0;
  bool operator==(const Mailbox&) const = default;
};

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
};

struct MessageLabel {
  std::string ID;
  std::string Name;
  std::string Color;
  bool System = false;
  bool operator==(const MessageLabel&) const = default;
};

struct MessageSummary {
  std::string ID;
  int64_t UID = 0;
  std::string Subject;
  std::string From;
  std::string To;
  OptionalTime Date;
  int64_t Size = 0;
  std::vector<std::string> Flags;
  std::vector<MessageLabel> Labels;
  std::string Snippet;
  bool HasAttachments = false;
  std::string Mailbox;
  std::string MessageID;
  bool operator==(const MessageSummary&) const = default;
};

struct Attachment {
  int64_t Index = 0;
  std::string Filename;
  std::string ContentType;
  int64_t Size = 0;
  bool operator==(const Attachment&) const = default;
};

struct Unsubscribe {
  bool OneClick = false;
  bool Mailto = false;
  std::string URL;
  std::string Host;
  bool operator==(const Unsubscribe&) const = default;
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
  std::optional<zem::models::Unsubscribe> Unsubscribe;
  bool operator==(const Message&) const = default;
};

struct MessagePage {
  std::vector<MessageSummary> Messages;
  std::vector<MessageSummary> Related;
  int64_t Count = 0;
  int64_t Unseen = 0;
  int64_t Limit = 0;
  int64_t Offset = 0;
  bool operator==(const MessagePage&) const = default;
};

struct SearchPage {
  std::vector<MessageSummary> Messages;
  int64_t Count = 0;
  int64_t Limit = 0;
  int64_t Offset = 0;
  bool operator==(const SearchPage&) const = default;
};

struct ThreadDiscussion {
  std::string ID;
  std::string Subject;
  bool IsOwner = false;
  bool Unread = false;
  int64_t CommentCount = 0;
  bool operator==(const ThreadDiscussion&) const = default;
};

struct Thread {
  std::vector<MessageSummary> Messages;
  std::vector<ThreadDiscussion> Discussions;
  bool CanDiscuss = false;
  bool operator==(const Thread&) const = default;
};

struct MovedMessage {
  std::string ID;
  int64_t UID = 0;
  std::string Mailbox;
  bool operator==(const MovedMessage&) const = default;
};

}  // namespace zem::models
