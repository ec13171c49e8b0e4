#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zem::models {

struct DiscussionPerson {
  std::string ID;
  std::string Email;
  std::string DisplayName;
  // The trimmed display name, or the address when that is blank.
  std::string Name() const;
  bool operator==(const DiscussionPerson&) const = default;
};

struct DirectoryEntry {
  std::string ID;
  std::string Email;
  std::string DisplayName;
  std::string JobTitle;
  std::string Name() const;
  bool operator==(const DirectoryEntry&) const = default;
};

struct DiscussionComment {
  std::string ID;
  std::string Body;
  std::vector<std::string> Mentions;
  std::string CreatedAt;  // the server's stamp, never parsed
  std::string EditedAt;
  std::optional<DiscussionPerson> Author;
  bool operator==(const DiscussionComment&) const = default;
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
};

struct Discussion {
  std::string ID;
  std::string Subject;
  bool IsOwner = false;
  std::optional<DiscussionPerson> Owner;
  std::vector<DiscussionPerson> Members;
  std::vector<DiscussionComment> Comments;
  std::vector<DiscussionMessage> Messages;
  bool operator==(const Discussion&) const = default;
};

struct LatestComment {
  std::string Body;
  std::string CreatedAt;
  DiscussionPerson Author;
  bool operator==(const LatestComment&) const = default;
};

struct DiscussionSummary {
  std::string ID;
  std::string Subject;
  bool IsOwner = false;
  DiscussionPerson Owner;
  bool InInbox = false;
  bool Unread = false;
  int64_t CommentCount = 0;
  std::string LastCommentAt;
  std::optional<zem::models::LatestComment> LatestComment;
  bool operator==(const DiscussionSummary&) const = default;
};

}  // namespace zem::models
