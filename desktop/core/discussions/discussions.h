#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/client/client.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/models/discussions.h"
#include "core/models/mail.h"

// The discussion endpoints and the organisation directory.
namespace zem::discussions {

// "api/discussions/" + the escaped id, then each part after a "/". Parts are fixed words or values
// the caller has already escaped.
std::string discussionPath(std::string_view id, std::initializer_list<std::string_view> parts = {});

// Empty, without an error, when the server refuses the directory to this account (403).
Result<std::vector<models::DirectoryEntry>> Directory(client::Client& c, const Context& ctx);
// Empty, without an error, when the server refuses the list to this account (403).
Result<std::vector<models::DiscussionSummary>> Discussions(client::Client& c, const Context& ctx, bool inbox,
                                                           int64_t limit);
Result<models::Discussion> Discussion(client::Client& c, const Context& ctx, const std::string& id);
Result<models::Message> DiscussionMessage(client::Client& c, const Context& ctx, const std::string& id,
                                          const std::string& message);
Result<std::string> DiscussionAttachment(client::Client& c, const Context& ctx, const std::string& id,
                                         const std::string& message, int64_t index);
Result<models::Discussion> StartDiscussion(client::Client& c, const Context& ctx, const std::string& message,
                                           const std::string& body, const std::vector<std::string>& mentions);
Result<models::Discussion> PostComment(client::Client& c, const Context& ctx, const std::string& id,
                                       const std::string& body, const std::vector<std::string>& mentions);
Result<models::Discussion> EditComment(client::Client& c, const Context& ctx, const std::string& id,
                                       const std::string& comment, const std::string& body,
                                       const std::vector<std::string>& mentions);
Status DeleteComment(client::Client& c, const Context& ctx, const std::string& id,
                     const std::string& comment);
Status SetDiscussionDone(client::Client& c, const Context& ctx, const std::string& id, bool done);
Status RemoveDiscussionMember(client::Client& c, const Context& ctx, const std::string& id,
                              const std::string& member);

}  // namespace zem::discussions
