/*
 * Turns calls about discussions and the organisation directory into HTTP requests on a client, and
 * the replies into Results. Nothing is kept between calls. Paths below a single discussion come
 * from discussionPath, while the collection and the directory use fixed paths. Replies with a
 * model go through api::Fetch, lists held under a key through api::FetchWrapped, and calls that
 * report just success or failure through the client's Do.
 */
#include "core/discussions/discussions.h"

#include "core/api/endpoint.h"

namespace zem::discussions {
namespace {

// The wrapper keys are named arrays because they are passed as template arguments, where a string
// literal is not allowed.
constexpr char kEntries[] = "entries";
constexpr char kDiscussions[] = "discussions";

// A server that refuses the list to this account is treated as having none.
template <class T>
Result<std::vector<T>> emptyWhenForbidden(Result<std::vector<T>> r) {
  // Just status 403 becomes an empty list; another failure, such as a 500, goes back to the caller
  // as it came.
  if (!r.ok() && client::statusOf(r.error()) == 403) return std::vector<T>();
  return r;
}

}  // namespace

std::string discussionPath(std::string_view id, std::initializer_list<std::string_view> parts) {
  // The id is escaped here but the parts are not, so "d/1" with {"comments", "c%2F2"} gives
  // "api/discussions/d%2F1/comments/c%2F2". An unescaped "/" in a part would add a path segment.
  std::string out = "api/discussions/" + api::pathEscape(id);
  for (std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out;
}

Result<std::vector<models::DirectoryEntry>> Directory(client::Client& c, const Context& ctx) {
  return emptyWhenForbidden(api::FetchWrapped<std::vector<models::DirectoryEntry>, kEntries>(
      c, ctx, api::Get("api/org/directory")));
}

Result<std::vector<models::DiscussionSummary>> Discussions(client::Client& c, const Context& ctx, bool inbox,
                                                           int64_t limit) {
  client::Query q{{"limit", {std::to_string(limit)}}};
  // The key is left out when inbox is false, rather than sent as "false".
  if (inbox) q["inbox"] = {"true"};
  return emptyWhenForbidden(api::FetchWrapped<std::vector<models::DiscussionSummary>, kDiscussions>(
      c, ctx, api::Get("api/discussions", std::move(q))));
}

Result<models::Discussion> Discussion(client::Client& c, const Context& ctx, const std::string& id) {
  return api::Fetch<models::Discussion>(c, ctx, api::Get(discussionPath(id)));
}

Result<models::Message> DiscussionMessage(client::Client& c, const Context& ctx, const std::string& id,
                                          const std::string& message) {
  return api::Fetch<models::Message>(c, ctx,
                                     api::Get(discussionPath(id, {"messages", api::pathEscape(message)})));
}

Result<std::string> DiscussionAttachment(client::Client& c, const Context& ctx, const std::string& id,
                                         const std::string& message, int64_t index) {
  // The reply comes back as a string through Data, with no model decoded from it. The index is
  // written as a decimal number, so it needs no escaping.
  return c.Data(ctx, api::Get(discussionPath(
                         id, {"messages", api::pathEscape(message), "attachments", std::to_string(index)})));
}

Result<models::Discussion> StartDiscussion(client::Client& c, const Context& ctx, const std::string& message,
                                           const std::string& body,
                                           const std::vector<std::string>& mentions) {
  // An empty mentions list is still sent, as "mentions":[].
  return api::Fetch<models::Discussion>(
      c, ctx,
      api::Send("POST", "api/discussions",
                {{"message_id", message}, {"body", body}, {"mentions", mentions}}));
}

Result<models::Discussion> PostComment(client::Client& c, const Context& ctx, const std::string& id,
                                       const std::string& body, const std::vector<std::string>& mentions) {
  // The result is decoded as a whole discussion, not as the single comment.
  return api::Fetch<models::Discussion>(
      c, ctx, api::Send("POST", discussionPath(id, {"comments"}), {{"body", body}, {"mentions", mentions}}));
}

Result<models::Discussion> EditComment(client::Client& c, const Context& ctx, const std::string& id,
                                       const std::string& comment, const std::string& body,
                                       const std::vector<std::string>& mentions) {
  return api::Fetch<models::Discussion>(
      c, ctx,
      api::Send("PATCH", discussionPath(id, {"comments", api::pathEscape(comment)}),
                {{"body", body}, {"mentions", mentions}}));
}

Status DeleteComment(client::Client& c, const Context& ctx, const std::string& id,
                     const std::string& comment) {
  return c.Do(ctx, api::Delete(discussionPath(id, {"comments", api::pathEscape(comment)})));
}

Status SetDiscussionDone(client::Client& c, const Context& ctx, const std::string& id, bool done) {
  // Marking and unmarking share this path and method; the flag in the body tells them apart.
  return c.Do(ctx, api::Send("POST", discussionPath(id, {"done"}), {{"done", done}}));
}

Status RemoveDiscussionMember(client::Client& c, const Context& ctx, const std::string& id,
                              const std::string& member) {
  return c.Do(ctx, api::Delete(discussionPath(id, {"members", api::pathEscape(member)})));
}

}  // namespace zem::discussions
