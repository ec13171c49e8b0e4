#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include <absl/time/time.h>
#include <nlohmann/json.hpp>

#include "core/accounts/registry.h"
#include "core/accounts/remote_images.h"
#include "core/accounts/secret_backend.h"
#include "core/client/client.h"
#include "core/client/sign_in.h"
#include "core/client/transfer_engine.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/common/scheduler.h"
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
#include "mailservice/session.h"
#include "notify/dock_badge.h"
#include "notify/notifier_slot.h"
#include "notify/watcher_hooks.h"
#include "platform/badge_surface.h"
#include "platform/notifier.h"
#include "platform/shell.h"

namespace zem::mailservice {

// The message with each attachment named by platform::SafeFileName, so that the name the interface shows
// is the one saved and opened.
Result<models::Message> WithSafeAttachmentNames(Result<models::Message> message);

// What the service is given by the program that hosts it. Every part may be left empty: no shell
// means events are dropped and dialogs fail, no secrets means tokens live in memory only.
struct Platform {
  std::shared_ptr<platform::Shell> shell;
  std::shared_ptr<accounts::SecretBackend> secrets;
  std::shared_ptr<platform::Notifier> notifier;
  std::shared_ptr<platform::BadgeSurface> badge;
  std::shared_ptr<client::TransferEngine> http;  // the process's engine when empty
  std::function<absl::Time()> now;               // the system clock when empty
  std::function<absl::TimeZone()> zone;          // the local zone when empty
  std::function<Result<std::string>()> hostName;
  // Where the watchers' debounce timers run; timer threads of the service's own when empty.
  std::shared_ptr<Scheduler> timers;
};

// The back end: every operation the interface calls, the sessions behind them and the events
// raised to the interface. Operations may be called concurrently from any thread.
class MailService {
 public:
  ~MailService();
  MailService(const MailService&) = delete;
  MailService& operator=(const MailService&) = delete;

  // Lifecycle.
  void ServiceStartup(const Context& app);
  void ServiceShutdown();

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

  // Internal steps, public for the entry point, the notification module and the tests.
  using FetchStep = std::function<Result<std::string>(client::Client&)>;
  Result<std::shared_ptr<Session>> current() const;
  std::string me() const;
  bool windowFocused() const;
  void emit(std::string_view name, const nlohmann::ordered_json& payload) const;
  static Result<std::string> dataDir();
  static std::string serverURL();
  static Result<std::string> normaliseServer(std::string_view input);
  std::string deviceName() const;
  void open(const accounts::Account& account);
  void forget(const accounts::Account& account, const std::string& text);
  Status signedIn(const client::SignInResult& result, const std::string& server);
  void devLogin();
  std::vector<PickedAttachment> pick(const std::vector<std::string>& paths);
  void dropped(const std::string& target, const std::vector<std::string>& paths);
  Result<std::string> saveFile(const Context& ctx, const std::string& defaultName, const FetchStep& fetch);
  Status openFile(const Context& ctx, const std::string& name, const FetchStep& fetch);
  Status download(const Context& ctx, const std::string& destination, const FetchStep& fetch);
  // The notification facility's click handler: brings the user to what the notification announced.
  void notificationClicked(const Result<platform::NotificationData>& result);
  notify::DockBadge& dockBadge() { return *badge_; }
  accounts::Registry& registry() { return *registry_; }
  const Platform& platform() const { return platform_; }

 private:
  friend Result<std::unique_ptr<MailService>> NewMailService(Platform platform);
  MailService(std::unique_ptr<accounts::Registry> registry, Platform platform);

  struct PickedFile {
    std::string path;
    std::string contentType;
  };

  absl::Time now() const;
  absl::TimeZone zone() const;
  // Calls `fn` with the current session; without one, fails as signed out and never calls it.
  template <typename Fn>
  std::invoke_result_t<Fn&, Session&> withSession(Fn&& fn) const {
    auto session = current();
    if (!session.ok()) return std::move(session).error();
    return fn(**session);
  }
  // Runs `fn` on a task the service waits for when it is destroyed; nothing once it is closing.
  void startTask(std::function<void()> fn);
  void onStreamEvent(const std::shared_ptr<Session>& session, const client::StreamEvent& event);
  notify::WatcherHooks watcherHooks() const;

  std::unique_ptr<accounts::Registry> registry_;
  accounts::RemoteImageStore remoteImages_;  // beside the registry's file
  Platform platform_;
  // Ends with the service: the development sign-in and every task that outlives a call.
  Context lifetime_;

  mutable std::mutex mu_;  // guards session_, picked_ and the session's me and directory
  std::shared_ptr<Session> session_;
  std::map<std::string, PickedFile> picked_;

  // The facility once start-up has obtained it; it keeps its own lock, held only to read or set it.
  std::shared_ptr<notify::NotifierSlot> notifier_ = std::make_shared<notify::NotifierSlot>();
  std::shared_ptr<notify::DockBadge> badge_;
  std::shared_ptr<Scheduler> timers_;

  std::mutex tasks_mu_;
  bool closing_ = false;
  std::vector<std::thread> tasks_;
};

// Finds the data directory, opens the registry there and makes the service; no session yet.
Result<std::unique_ptr<MailService>> NewMailService(Platform platform);

}  // namespace zem::mailservice
