#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/models/mail.h"

namespace zem::models {

struct Reminder {
  std::string ID;
  Time RemindAt;
  std::string MessageID;
  int64_t UID = 0;
  std::string Subject;
  std::string From;
  OptionalTime Date;
  std::vector<std::string> Flags;
  std::string Snippet;
  std::string Mailbox;
  bool operator==(const Reminder&) const = default;
};

struct ScheduledSend {
  std::string ID;
  Time SendAt;
  std::string To;
  std::string Subject;
  std::string Status;
  std::string Error;
  bool operator==(const ScheduledSend&) const = default;
};

struct OutgoingAttachment {
  std::string Filename;
  std::string ContentType;
  std::string Content;  // standard Base64 with padding
  bool operator==(const OutgoingAttachment&) const = default;
};

struct ComposeRequest {
  std::string To;
  std::string Cc;
  std::string Bcc;
  std::string Subject;
  std::string Body;
  std::string InReplyTo;
  std::vector<OutgoingAttachment> Attachments;
  OptionalTime SendAt;
  bool operator==(const ComposeRequest&) const = default;
};

struct SendResult {
  bool Scheduled = false;
  std::string ID;
  bool operator==(const SendResult&) const = default;
};

}  // namespace zem::models
