// The discussion operations, passed through to the session's client; the directory is kept per session.
#include <string>

#include "core/discussions/discussions.h"
#include "discussions/client_reads.h"
#include "mailservice/file_transfer.h"
#include "mailservice/mail_service.h"
#include "mailservice/sessions.h"

namespace zem::mailservice {

// Here as in most methods below, withSession supplies the current session and the client's answer
// or error goes back to the caller as it is. Nothing is kept between calls, so each one asks the
// server again.
Result<std::vector<models::DiscussionSummary>> MailService::Discussions(const Context& ctx) {
  return sessions_->withSession(
      [&](Session& session) { return discussions::InboxDiscussions(*session.client, ctx); });
}

Result<models::Discussion> MailService::Discussion(const Context& ctx, const std::string& id) {
  return sessions_->withSession(
      [&](Session& session) { return discussions::Discussion(*session.client, ctx, id); });
}

Result<models::Message> MailService::DiscussionMessage(const Context& ctx, const std::string& id,
                                                       const std::string& message) {
  // Attachment names are chosen by whoever sent the mail, so the message goes through
  // WithSafeAttachmentNames before the interface sees it. A new method that returns a message
  // needs the same step, or the name shown could differ from that of the file that opens.
  return WithSafeAttachmentNames(sessions_->withSession(
      [&](Session& session) { return discussions::DiscussionMessage(*session.client, ctx, id, message); }));
}

Result<std::string> MailService::SaveDiscussionAttachment(const Context& ctx, const std::string& id,
                                                          const std::string& message, int64_t index,
                                                          const std::string& filename) {
  // The attachment is found by discussion, message and index instead of by mailbox. The function
  // borrows these arguments by reference, so it may run only while this call lasts.
  return files_->saveFile(ctx, filename, [&](client::Client& c) {
    return discussions::DiscussionAttachment(c, ctx, id, message, index);
  });
}

Status MailService::OpenDiscussionAttachment(const Context& ctx, const std::string& id,
                                             const std::string& message, int64_t index,
                                             const std::string& filename) {
  // The fetch must name the same attachment as in SaveDiscussionAttachment; only what happens to
  // the file afterwards differs.
  return files_->openFile(ctx, filename, [&](client::Client& c) {
    return discussions::DiscussionAttachment(c, ctx, id, message, index);
  });
}

Result<models::Discussion> MailService::StartDiscussion(const Context& ctx, const std::string& message,
                                                        const std::string& body,
                                                        const std::vector<std::string>& mentions) {
  // The answer is the whole discussion with body as its first comment, so the caller has the new
  // ID and can show the discussion without reading it again.
  return sessions_->withSession([&](Session& session) {
    return discussions::StartDiscussion(*session.client, ctx, message, body, mentions);
  });
}

Result<models::Discussion> MailService::Comment(const Context& ctx, const std::string& id,
                                                const std::string& body,
                                                const std::vector<std::string>& mentions) {
  // The answer holds the earlier comments too: after a first reply to a new discussion it has two,
  // with the reply at index 1.
  return sessions_->withSession(
      [&](Session& session) { return discussions::PostComment(*session.client, ctx, id, body, mentions); });
}

Result<models::Discussion> MailService::EditComment(const Context& ctx, const std::string& id,
                                                    const std::string& comment, const std::string& body,
                                                    const std::vector<std::string>& mentions) {
  // id names the discussion and comment the entry in it to change. The entry keeps its place, and
  // the whole discussion comes back.
  return sessions_->withSession([&](Session& session) {
    return discussions::EditComment(*session.client, ctx, id, comment, body, mentions);
  });
}

Status MailService::DeleteComment(const Context& ctx, const std::string& id, const std::string& comment) {
  // Only a Status comes back, unlike after posting or editing, so a caller that shows the
  // discussion has to read it again or drop the comment itself.
  return sessions_->withSession(
      [&](Session& session) { return discussions::DeleteComment(*session.client, ctx, id, comment); });
}

Status MailService::DiscussionDone(const Context& ctx, const std::string& id, bool done) {
  // The flag is passed on as given, so one method serves both for marking a discussion as done and
  // for taking the mark back.
  return sessions_->withSession(
      [&](Session& session) { return discussions::SetDiscussionDone(*session.client, ctx, id, done); });
}

Status MailService::RemoveFromDiscussion(const Context& ctx, const std::string& id,
                                         const std::string& member) {
  return sessions_->withSession([&](Session& session) {
    return discussions::RemoveDiscussionMember(*session.client, ctx, id, member);
  });
}

Result<std::vector<models::DirectoryEntry>> MailService::Directory(const Context& ctx) {
  return sessions_->withSession([&](Session& session) -> Result<std::vector<models::DirectoryEntry>> {
    // The test is for a kept list, not for a filled one. People added on the server later stay
    // unseen until a new session starts, for example through SwitchAccount.
    if (auto kept = sessions_->directory(session)) return *std::move(kept);
    auto entries = discussions::Directory(*session.client, ctx);
    // Leaves before anything is kept, so a failed fetch is not remembered and the next call asks
    // the server again.
    if (!entries.ok()) return std::move(entries).error();
    // Has to run before the move on the next line, which takes the content out of entries.
    sessions_->keepDirectory(session, *entries);
    return std::move(entries).value();
  });
}

}  // namespace zem::mailservice
