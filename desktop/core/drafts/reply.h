#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_set.h>
#include <absl/time/time.h>

#include "core/address/address.h"
#include "core/drafts/draft.h"
#include "core/models/mail.h"

// Preparing replies, replies to all and forwards of a received message.
namespace zem::drafts {

inline constexpr std::string_view kReply = "reply";
inline constexpr std::string_view kReplyAll = "replyAll";
inline constexpr std::string_view kForward = "forward";

// A prepared draft for the mode ("reply", "replyAll", "forward"; any other text gets no recipients and is
// quoted like a reply). `me` is the viewer's address; the zone prints the quoted message's date.
Draft ReplyDraft(std::string_view mode, std::string_view me, absl::TimeZone tz,
                 const models::Message& message);

// The list without repeats, without the viewer and without taken addresses, compared in lower case;
// kept entries are unchanged. `meLower` and `taken` are already lower-cased.
std::vector<address::Address> dedupe(const std::vector<address::Address>& list, std::string_view meLower,
                                     const absl::flat_hash_set<std::string>& taken = {});

// "Re: " and the base subject, or empty text when there is none.
std::string ReplySubject(std::string_view subject);
// "Fwd: " and the base subject ("Fwd: " alone when there is none).
std::string ForwardSubject(std::string_view subject);

}  // namespace zem::drafts
