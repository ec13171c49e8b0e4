#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <absl/time/time.h>

#include "core/accounts/remote_images.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/conversations/conversation.h"
#include "core/dates/dates.h"
#include "core/drafts/draft.h"
#include "core/models/calendar.h"
#include "core/models/discussions.h"
#include "core/models/mail.h"
#include "core/models/people.h"
#include "core/models/sending.h"
#include "core/search/search.h"
#include "core/text/quoted.h"
#include "mailservice/records.h"
#include "mailservice/service_platform.h"

namespace zem::accounts {
class Registry;
}
namespace zem::notify {
class DockBadge;
class NotifierSlot;
}  // namespace zem::notify

namespace zem::mailservice {

class Configuration;
class FileTransfer;
class Sessions;

// The back end: every operation the interface calls. The parts behind them are its own: the sessions
// (sessions.h), the files picked, saved and opened (file_transfer.h) and the configuration
// (configuration.h). Operations may be called concurrently from any thread.
//
//   auto service = NewMailService(platform);
//   (*service)->ServiceStartup(app);
//   Status moved = (*service)->Move(ctx, {"42"}, "Archive");
class MailService {
 public:
  ~MailService();
  MailService(const MailService&) = delete;
  MailService& operator=(const MailService&) = delete;

  // Lifecycle: start-up opens the current account's session, then signs in as ZEM_DEV_LOGIN says
  // ("email:password@server", see devLogin) and obtains the notification facility, each on a task.
  void ServiceStartup(const Context& app);
  void ServiceShutdown();
  void devLogin();

  // Sign-in, accounts and sessions.
  AppState State();
  Result<std::string> SignIn(const Context& ctx, const std::string& server, const std::string& email,
                             const std::string& password);
  Status VerifyCode(const Context& ctx, const std::string& server, const std::string& challenge,
                    const std::string& code);
  Status SwitchAccount(const std::string& id);
  void SignOut(const Context& ctx, const std::string& id);

  // Sidebar and lists.
  Result<mailservice::Meta> Meta(const Context& ctx);
  Result<ListPage> List(const Context& ctx, const Source& source, int64_t offset, int64_t limit);
  std::vector<conversations::ConversationView> Group(const std::vector<models::MessageSummary>& summaries);

  // Threads, messages and message actions.
  Result<ThreadView> Thread(const Context& ctx, const std::string& mailbox, const std::string& subject);
  Result<models::Message> Message(const Context& ctx, const std::string& mailbox, const std::string& id);
  text::QuotedSplit SplitQuoted(const std::string& body);
  Status Move(const Context& ctx, const std::vector<std::string>& ids, const std::string& destination);
  Status SetFlags(const Context& ctx, const std::vector<std::string>& ids,
                  const std::vector<std::string>& add, const std::vector<std::string>& remove);
  Status ApplyLabels(const Context& ctx, const std::vector<std::string>& ids,
                     const std::vector<std::string>& add, const std::vector<std::string>& remove);
  Status Remind(const Context& ctx, const std::vector<std::string>& ids, absl::Time at);
  Result<std::vector<models::Reminder>> Reminders(const Context& ctx);
  Status CancelReminder(const Context& ctx, const std::string& id);
  Result<std::vector<models::Contact>> Contacts(const Context& ctx, const std::string& query, int64_t limit);
  Result<std::optional<models::Person>> Person(const Context& ctx, const std::string& address);
  Result<std::string> Avatar(const Context& ctx, const std::string& address);
  drafts::Draft ReplyDraft(const models::Message& message, const std::string& mode);
  std::vector<dates::TimePreset> TimePresets();
  std::string DescribeTime(absl::Time time);

  // Sending.
  Result<std::string> Send(const Context& ctx, const Outgoing& outgoing);
  Result<std::vector<models::ScheduledSend>> ScheduledSends(const Context& ctx);
  Status CancelScheduledSend(const Context& ctx, const std::string& id);

  // Attachments, files and links.
  Result<std::vector<PickedAttachment>> ChooseAttachments();
  Result<std::string> SaveAttachment(const Context& ctx, const std::string& mailbox, const std::string& id,
                                     int64_t index, const std::string& filename);
  Status OpenAttachment(const Context& ctx, const std::string& mailbox, const std::string& id, int64_t index,
                        const std::string& filename);
  Status OpenURL(const std::string& url);

  // Remote images of the signed-in account: whether to ask, and the senders whose images always show.
  Result<accounts::RemoteImageSettings> RemoteImages();
  Result<accounts::RemoteImageSettings> AllowRemoteImages(const std::string& sender);
  Result<accounts::RemoteImageSettings> DisallowRemoteImages(const std::string& sender);
  Result<accounts::RemoteImageSettings> AskBeforeRemoteImages(bool ask);

  // Search.
  std::vector<std::string> SearchChips();
  search::SearchPartial PartialSearch(const std::string& query);
  std::string CompleteSearch(const std::string& query, const std::string& op, const std::string& address);
  std::string AppendSearchChip(const std::string& chip, const std::string& query);
  std::vector<std::string> RecentSearches();
  std::vector<std::string> RecordSearch(const std::string& query);
  std::vector<std::string> RemoveSearch(const std::string& query);

  Result<std::string> NewVaskLink();

  // Calendar.
  Result<std::vector<models::CalendarEvent>> Events(const Context& ctx, absl::Time from, absl::Time to);
  Result<models::CalendarEvent> Event(const Context& ctx, const std::string& id);
  Result<models::CalendarEvent> CreateEvent(const Context& ctx, const models::NewEvent& event);
  Result<std::string> UpdateEvent(const Context& ctx, const std::string& id, const models::NewEvent& event);
  Status DeleteEvent(const Context& ctx, const std::string& id);

  // Discussions.
  Result<std::vector<models::DiscussionSummary>> Discussions(const Context& ctx);
  Result<models::Discussion> Discussion(const Context& ctx, const std::string& id);
  Result<models::Message> DiscussionMessage(const Context& ctx, const std::string& id,
                                            const std::string& message);
  Result<std::string> SaveDiscussionAttachment(const Context& ctx, const std::string& id,
                                               const std::string& message, int64_t index,
                                               const std::string& filename);
  Status OpenDiscussionAttachment(const Context& ctx, const std::string& id, const std::string& message,
                                  int64_t index, const std::string& filename);
  Result<models::Discussion> StartDiscussion(const Context& ctx, const std::string& message,
                                             const std::string& body,
                                             const std::vector<std::string>& mentions);
  Result<models::Discussion> Comment(const Context& ctx, const std::string& id, const std::string& body,
                                     const std::vector<std::string>& mentions);
  Result<models::Discussion> EditComment(const Context& ctx, const std::string& id,
                                         const std::string& comment, const std::string& body,
                                         const std::vector<std::string>& mentions);
  Status DeleteComment(const Context& ctx, const std::string& id, const std::string& comment);
  Status DiscussionDone(const Context& ctx, const std::string& id, bool done);
  Status RemoveFromDiscussion(const Context& ctx, const std::string& id, const std::string& member);
  Result<std::vector<models::DirectoryEntry>> Directory(const Context& ctx);

  // The parts, for the entry point and the tests.
  Sessions& sessions() { return *sessions_; }
  FileTransfer& files() { return *files_; }
  notify::DockBadge& dockBadge() { return *badge_; }

 private:
  friend Result<std::unique_ptr<MailService>> NewMailService(Platform platform);
  MailService(std::unique_ptr<accounts::Registry> registry, Platform platform);

  absl::Time now() const;
  absl::TimeZone zone() const;

  std::unique_ptr<accounts::Registry> registry_;
  accounts::RemoteImageStore remoteImages_;  // beside the registry's file
  Platform platform_;
  std::unique_ptr<Configuration> config_;
  // The facility once start-up has obtained it, shared with every session's watchers.
  std::shared_ptr<notify::NotifierSlot> notifier_;
  std::shared_ptr<notify::DockBadge> badge_;
  std::unique_ptr<Sessions> sessions_;
  std::unique_ptr<FileTransfer> files_;
  // Ends with the service: the development sign-in and every task that outlives a call.
  Context lifetime_;
};

// Finds the data directory, opens the registry there and makes the service; no session yet.
Result<std::unique_ptr<MailService>> NewMailService(Platform platform);

}  // namespace zem::mailservice
