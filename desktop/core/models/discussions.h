/*
 * Carries discussions as plain values, in a full form with people, comments and messages and in a
 * summary form with a count and at most one comment. People are embedded by value, so the same
 * person as owner, member and comment author is three copies that do not follow each other's
 * changes. Each fields() list drives both JSON directions and sets the order in which keys are
 * written. kOpt there leaves an empty member out of the output and has no effect on reading.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/models/schema.h"

namespace zem::models {

struct DiscussionPerson {
  std::string ID;
  std::string Email;
  std::string DisplayName;
  // The trimmed display name, or the address when that is blank.
  std::string Name() const;
  bool operator==(const DiscussionPerson&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &DiscussionPerson::ID), Key("email", &DiscussionPerson::Email),
                      Key("display_name", &DiscussionPerson::DisplayName, kOpt)};
  }
};

struct DirectoryEntry {
  std::string ID;
  std::string Email;
  std::string DisplayName;
  std::string JobTitle;
  // Follows the same rule as DiscussionPerson::Name.
  std::string Name() const;
  bool operator==(const DirectoryEntry&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &DirectoryEntry::ID), Key("email", &DirectoryEntry::Email),
                      Key("display_name", &DirectoryEntry::DisplayName, kOpt),
                      Key("job_title", &DirectoryEntry::JobTitle, kOpt)};
  }
};

struct DiscussionComment {
  std::string ID;
  std::string Body;
  // Not kOpt, so a comment that mentions nobody is still written with "mentions":[].
  std::vector<std::string> Mentions;
  std::string CreatedAt;  // the server's stamp, never parsed
  std::string EditedAt;
  // nullopt when the key is missing or null, so test it before use. LatestComment::Author is a
  // plain value instead: it is there in any case, but its texts may be empty.
  std::optional<DiscussionPerson> Author;
  bool operator==(const DiscussionComment&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &DiscussionComment::ID),
                      Key("body", &DiscussionComment::Body),
                      Key("mentions", &DiscussionComment::Mentions),
                      Key("created_at", &DiscussionComment::CreatedAt),
                      Key("edited_at", &DiscussionComment::EditedAt, kOpt),
                      Key("author", &DiscussionComment::Author, kOpt)};
  }
};

struct DiscussionMessage {
  std::string ID;
  std::string MessageID;
  std::string Subject;
  std::string From;
  std::string To;
  std::string Date;  // held as text
  std::string Snippet;
  bool HasAttachments = false;
  std::string Mailbox;
  bool operator==(const DiscussionMessage&) const = default;
  static constexpr auto fields() {
    // Only id is written in every case. A message with just ID "7" and Subject "Hi" becomes
    // {"id":"7","subject":"Hi"}; has_attachments goes too, because false counts as empty.
    return std::tuple{Key("id", &DiscussionMessage::ID),
                      Key("message_id", &DiscussionMessage::MessageID, kOpt),
                      Key("subject", &DiscussionMessage::Subject, kOpt),
                      Key("from", &DiscussionMessage::From, kOpt),
                      Key("to", &DiscussionMessage::To, kOpt),
                      Key("date", &DiscussionMessage::Date, kOpt),
                      Key("snippet", &DiscussionMessage::Snippet, kOpt),
                      Key("has_attachments", &DiscussionMessage::HasAttachments, kOpt),
                      Key("mailbox", &DiscussionMessage::Mailbox, kOpt)};
  }
};

struct Discussion {
  std::string ID;
  std::string Subject;
  bool IsOwner = false;
  // Optional here but a plain value in DiscussionSummary, so code that handles both forms must
  // allow for a discussion without an owner.
  std::optional<DiscussionPerson> Owner;
  std::vector<DiscussionPerson> Members;
  std::vector<DiscussionComment> Comments;
  std::vector<DiscussionMessage> Messages;
  bool operator==(const Discussion&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &Discussion::ID),
                      Key("subject", &Discussion::Subject),
                      Key("is_owner", &Discussion::IsOwner),
                      Key("owner", &Discussion::Owner, kOpt),
                      Key("members", &Discussion::Members),
                      Key("comments", &Discussion::Comments),
                      Key("messages", &Discussion::Messages)};
  }
};

struct LatestComment {
  std::string Body;
  std::string CreatedAt;
  DiscussionPerson Author;
  bool operator==(const LatestComment&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("body", &LatestComment::Body), Key("created_at", &LatestComment::CreatedAt),
                      Key("author", &LatestComment::Author)};
  }
};

struct DiscussionSummary {
  std::string ID;
  std::string Subject;
  bool IsOwner = false;
  DiscussionPerson Owner;
  bool InInbox = false;
  bool Unread = false;
  // Decoding takes 3 and 3.0 alike, while 3.5 fails the whole summary, not just this member.
  int64_t CommentCount = 0;
  std::string LastCommentAt;
  // The type is written with its full namespace because the member has the same name, which would
  // otherwise hide the struct inside this class.
  std::optional<zem::models::LatestComment> LatestComment;
  bool operator==(const DiscussionSummary&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &DiscussionSummary::ID),
                      Key("subject", &DiscussionSummary::Subject),
                      Key("is_owner", &DiscussionSummary::IsOwner),
                      Key("owner", &DiscussionSummary::Owner),
                      Key("in_inbox", &DiscussionSummary::InInbox),
                      Key("unread", &DiscussionSummary::Unread),
                      Key("comment_count", &DiscussionSummary::CommentCount),
                      Key("last_comment_at", &DiscussionSummary::LastCommentAt),
                      Key("latest_comment", &DiscussionSummary::LatestComment, kOpt)};
  }
};

}  // namespace zem::models
