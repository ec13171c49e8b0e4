/*
 * Plain records for reminders, scheduled sends and outgoing messages, each paired with the list
 * that ties its members to JSON keys. Schema falls back to a record's own fields(), and the codec
 * writes the keys in that list's order. Equality is defaulted over the members, not the list, so a
 * member added without a Key would still be compared but would not reach the JSON.
 */
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "core/models/mail.h"
#include "core/models/schema.h"

namespace zem::models {

// The details marked kOpt vanish from the JSON when empty, while uid and mailbox are written even
// as 0 and empty text.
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
  static constexpr auto fields() {
    return std::tuple{Key("id", &Reminder::ID),
                      Key("remind_at", &Reminder::RemindAt),
                      Key("message_id", &Reminder::MessageID),
                      Key("uid", &Reminder::UID),
                      Key("subject", &Reminder::Subject, kOpt),
                      Key("from", &Reminder::From, kOpt),
                      Key("date", &Reminder::Date, kOpt),
                      Key("flags", &Reminder::Flags, kOpt),
                      Key("snippet", &Reminder::Snippet, kOpt),
                      Key("mailbox", &Reminder::Mailbox)};
  }
};

// An empty Error drops its key; an empty Status is still written.
struct ScheduledSend {
  std::string ID;
  Time SendAt;
  std::string To;
  std::string Subject;
  std::string Status;
  std::string Error;
  bool operator==(const ScheduledSend&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("id", &ScheduledSend::ID),         Key("send_at", &ScheduledSend::SendAt),
                      Key("to", &ScheduledSend::To),         Key("subject", &ScheduledSend::Subject),
                      Key("status", &ScheduledSend::Status), Key("error", &ScheduledSend::Error, kOpt)};
  }
};

// Base64 turns three bytes into four characters and pads the remainder, so a 10-byte file fills
// Content with 16 characters.
struct OutgoingAttachment {
  std::string Filename;
  std::string ContentType;
  std::string Content;  // standard Base64 with padding
  bool operator==(const OutgoingAttachment&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("filename", &OutgoingAttachment::Filename),
                      Key("content_type", &OutgoingAttachment::ContentType),
                      Key("content", &OutgoingAttachment::Content)};
  }
};

// With no attachments the key is still written, as [], but send_at is left out altogether when
// SendAt holds no time.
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
  static constexpr auto fields() {
    return std::tuple{Key("to", &ComposeRequest::To),
                      Key("cc", &ComposeRequest::Cc),
                      Key("bcc", &ComposeRequest::Bcc),
                      Key("subject", &ComposeRequest::Subject),
                      Key("body", &ComposeRequest::Body),
                      Key("in_reply_to", &ComposeRequest::InReplyTo),
                      Key("attachments", &ComposeRequest::Attachments),
                      Key("send_at", &ComposeRequest::SendAt, kOpt)};
  }
};

// Neither key has kOpt, so false and an empty ID are written too.
struct SendResult {
  bool Scheduled = false;
  std::string ID;
  bool operator==(const SendResult&) const = default;
  static constexpr auto fields() {
    return std::tuple{Key("scheduled", &SendResult::Scheduled), Key("id", &SendResult::ID)};
  }
};

}  // namespace zem::models
