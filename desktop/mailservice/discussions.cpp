// The discussion operations, passed through to the session's client; the directory is kept per session.
#include <string>

#include "core/discussions/discussions.h"
#include "discussions/client_reads.h"
#include "mailservice/mail_service.h"

namespace zem::mailservice {

Result<std::vector<models::DiscussionSummary>> MailService::Discussions(const Context& ctx) {
  return withSession([&](Session& session) { return discussions::InboxDiscussions(*session.client, ctx); });
}

Result<models::Discussion> MailService::Discussion(const Context& ctx, const std::string& id) {
  return withSession([&](Session& session) { return discussions::Discussion(*session.client, ctx, id); });
}

Result<models::Message> MailService::DiscussionMessage(const Context& ctx, const std::string& id,
                                                       const std::string& message) {
  return WithSafeAttachmentNames(withSession(
      [&](Session& session) { return discussions::DiscussionMessage(*session.client, ctx, id, message); }));
}

Result<std::string> MailService::SaveDiscussionAttachment(const Context& ctx, const std::string& id,
                                                          const std::string& message, int64_t index,
                                                          const std::string& filename) {
  return saveFile(ctx, filename, [&](client::Client& c) {
    return discussions::DiscussionAttachment(c, ctx, id, message, index);
  });
}

Status MailService::OpenDiscussionAttachment(const Context& ctx, const std::string& id,
                                             const std::string& message, int64_t index,
                                             const std::string& filename) {
  return openFile(ctx, filename, [&](client::Client& c) {
    return discussions::DiscussionAttachment(c, ctx, id, message, index);
  });
}

Result<models::Discussion> MailService::StartDiscussion(const Context& ctx, const std::string& message,
                                                        const std::string& body,
                                                        const std::vector<std::string>& mentions) {
  return withSession([&](Session& session) {
    return discussions::StartDiscussion(*session.client, ctx, message, body, mentions);
  });
}

Result<models::Discussion> MailService::Comment(const Context& ctx, const std::string& id,
                                                const std::string& body,
                                                const std::vector<std::string>& mentions) {
  return withSession(
      [&](Session& session) { return discussions::PostComment(*session.client, ctx, id, body, mentions); });
}

Result<models::Discussion> MailService::EditComment(const Context& ctx, const std::string& id,
                                                    const std::string& comment, const std::string& body,
                                                    const std::vector<std::string>& mentions) {
  return withSession([&](Session& session) {
    return discussions::EditComment(*session.client, ctx, id, comment, body, mentions);
  });
}

Status MailService::DeleteComment(const Context& ctx, const std::string& id, const std::string& comment) {
  return withSession(
      [&](Session& session) { return discussions::DeleteComment(*session.client, ctx, id, comment); });
}

Status MailService::DiscussionDone(const Context& ctx, const std::string& id, bool done) {
  return withSession(
      [&](Session& session) { return discussions::SetDiscussionDone(*session.client, ctx, id, done); });
}

Status MailService::RemoveFromDiscussion(const Context& ctx, const std::string& id,
                                         const std::string& member) {
  return withSession([&](Session& session) {
    return discussions::RemoveDiscussionMember(*session.client, ctx, id, member);
  });
}

Result<std::vector<models::DirectoryEntry>> MailService::Directory(const Context& ctx) {
  return withSession([&](Session& session) -> Result<std::vector<models::DirectoryEntry>> {
    {
      std::lock_guard lk(mu_);
      if (session.directory) return *session.directory;
    }
    auto entries = discussions::Directory(*session.client, ctx);
    if (!entries.ok()) return std::move(entries).error();
    std::lock_guard lk(mu_);
    session.directory = *entries;
    return std::move(entries).value();
  });
}

}  // namespace zem::mailservice
