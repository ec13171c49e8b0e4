#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/address/address.h"
#include "core/models/schema.h"
#include "core/models/sending.h"

// A message being written, as the interface and the service exchange it.
namespace zem::drafts {

struct Draft {
  std::vector<address::Address> To;
  std::vector<address::Address> Cc;
  std::vector<address::Address> Bcc;
  std::string Subject;
  std::string Body;
  std::string Quoted;     // an earlier message's text, set below the body
  std::string InReplyTo;  // Message-ID of the answered message; empty for new messages and forwards

  // Nothing typed: only the body counts, not recipients, subject or quoted text.
  bool IsEmpty() const;
  // Someone to send to and something to say (typed or quoted).
  bool CanSend() const;
  // The compose request; the quoted text goes below the body after an empty line.
  models::ComposeRequest Request(std::vector<models::OutgoingAttachment> attachments,
                                 models::OptionalTime sendAt = std::nullopt) const;
  // "Ann", "Ann & Bob" or "Ann, Bob & 2 more" over To then Cc.
  std::string RecipientSummary() const;

  bool operator==(const Draft&) const = default;
  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("to", &Draft::To),
                      Key("cc", &Draft::Cc),
                      Key("bcc", &Draft::Bcc),
                      Key("subject", &Draft::Subject),
                      Key("body", &Draft::Body),
                      Key("quoted", &Draft::Quoted),
                      Key("in_reply_to", &Draft::InReplyTo)};
  }
};

// Each address as a header item, joined with ", ".
std::string formatAll(const std::vector<address::Address>& addresses);

}  // namespace zem::drafts
