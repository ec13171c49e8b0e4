/*
 * Binds member functions of the mail service to the text names the interface calls them by, along
 * with the names of their arguments. One private function makes all the registrations and runs in
 * two ways: with a live service, to fill a table that can be called, and with a null one, to fill
 * a local table read just for its shapes. Since both use the same list, the callable operations
 * and the described ones cannot drift apart. Events are listed by hand with their payload types,
 * and uploaded files take a separate path into the service's file picker.
 */
#include "bridge/service_operations.h"

#include "bridge/internal/shape_of.h"
#include "core/common/ui_events.h"
#include "mailservice/file_transfer.h"

namespace zem::bridge {

namespace {

// `s` is null for a table made only for its shapes.
void addAll(OperationTable& t, mailservice::MailService* s) {
  using S = mailservice::MailService;
  t.Add("State", s, &S::State);
  // Names go in the order of the method's parameters, one each, leaving out the call's context:
  // SignIn takes a context, a server, an email and a password, and gets three names.
  t.Add("SignIn", s, &S::SignIn, {"server", "email", "password"});
  t.Add("VerifyCode", s, &S::VerifyCode, {"server", "challenge", "code"});
  t.Add("SwitchAccount", s, &S::SwitchAccount, {"id"});
  t.Add("SignOut", s, &S::SignOut, {"id"});

  t.Add("Meta", s, &S::Meta);
  // A record counts as one argument however many keys it has, so a call sends [{"kind":"inbox"},
  // 0, 50] for these three names.
  t.Add("List", s, &S::List, {"source", "offset", "limit"});
  t.Add("Group", s, &S::Group, {"summaries"});

  t.Add("Thread", s, &S::Thread, {"mailbox", "subject"});
  t.Add("Message", s, &S::Message, {"mailbox", "id"});
  t.Add("SplitQuoted", s, &S::SplitQuoted, {"body"});
  t.Add("Move", s, &S::Move, {"ids", "destination"});
  t.Add("SetFlags", s, &S::SetFlags, {"ids", "add", "remove"});
  t.Add("Remind", s, &S::Remind, {"ids", "at"});
  t.Add("Reminders", s, &S::Reminders);
  t.Add("CancelReminder", s, &S::CancelReminder, {"id"});
  t.Add("ApplyLabels", s, &S::ApplyLabels, {"ids", "add", "remove"});
  t.Add("Contacts", s, &S::Contacts, {"query", "limit"});
  t.Add("Person", s, &S::Person, {"address"});
  t.Add("Avatar", s, &S::Avatar, {"address"});
  t.Add("ReplyDraft", s, &S::ReplyDraft, {"message", "mode"});
  t.Add("TimePresets", s, &S::TimePresets);
  t.Add("DescribeTime", s, &S::DescribeTime, {"time"});

  t.Add("Send", s, &S::Send, {"outgoing"});
  t.Add("ScheduledSends", s, &S::ScheduledSends);
  t.Add("CancelScheduledSend", s, &S::CancelScheduledSend, {"id"});

  t.Add("ChooseAttachments", s, &S::ChooseAttachments);
  t.Add("SaveAttachment", s, &S::SaveAttachment, {"mailbox", "id", "index", "filename"});
  t.Add("OpenAttachment", s, &S::OpenAttachment, {"mailbox", "id", "index", "filename"});
  t.Add("OpenURL", s, &S::OpenURL, {"url"});
  t.Add("RemoteImages", s, &S::RemoteImages);
  t.Add("AllowRemoteImages", s, &S::AllowRemoteImages, {"sender"});
  t.Add("DisallowRemoteImages", s, &S::DisallowRemoteImages, {"sender"});
  t.Add("AskBeforeRemoteImages", s, &S::AskBeforeRemoteImages, {"ask"});

  t.Add("SearchChips", s, &S::SearchChips);
  t.Add("PartialSearch", s, &S::PartialSearch, {"query"});
  t.Add("CompleteSearch", s, &S::CompleteSearch, {"query", "op", "address"});
  t.Add("AppendSearchChip", s, &S::AppendSearchChip, {"chip", "query"});
  t.Add("RecentSearches", s, &S::RecentSearches);
  t.Add("RecordSearch", s, &S::RecordSearch, {"query"});
  t.Add("RemoveSearch", s, &S::RemoveSearch, {"query"});

  t.Add("NewVaskLink", s, &S::NewVaskLink);

  t.Add("Events", s, &S::Events, {"from", "to"});
  t.Add("Event", s, &S::Event, {"id"});
  t.Add("CreateEvent", s, &S::CreateEvent, {"event"});
  t.Add("UpdateEvent", s, &S::UpdateEvent, {"id", "event"});
  t.Add("DeleteEvent", s, &S::DeleteEvent, {"id"});

  t.Add("Discussions", s, &S::Discussions);
  t.Add("Discussion", s, &S::Discussion, {"id"});
  t.Add("DiscussionMessage", s, &S::DiscussionMessage, {"id", "message"});
  t.Add("SaveDiscussionAttachment", s, &S::SaveDiscussionAttachment, {"id", "message", "index", "filename"});
  t.Add("OpenDiscussionAttachment", s, &S::OpenDiscussionAttachment, {"id", "message", "index", "filename"});
  t.Add("StartDiscussion", s, &S::StartDiscussion, {"message", "body", "mentions"});
  t.Add("Comment", s, &S::Comment, {"id", "body", "mentions"});
  t.Add("EditComment", s, &S::EditComment, {"id", "comment", "body", "mentions"});
  t.Add("DeleteComment", s, &S::DeleteComment, {"id", "comment"});
  t.Add("DiscussionDone", s, &S::DiscussionDone, {"id", "done"});
  t.Add("RemoveFromDiscussion", s, &S::RemoveFromDiscussion, {"id", "member"});
  t.Add("Directory", s, &S::Directory);
}

}  // namespace

void AddServiceOperations(OperationTable& t, mailservice::MailService& s) {
  addAll(t, &s);
}

std::vector<OperationShape> ServiceOperationShapes() {
  // Local because its entries have no service behind them; the shapes leave by value and the table
  // is never handed out to be called.
  OperationTable t;
  addAll(t, nullptr);
  return t.Shapes();
}

std::vector<EventShape> ServiceEvents() {
  using internal::kShape;
  // Each payload type is stated here by hand, so it has to match what is raised under that name.
  return {
      {events::kAccountsChanged, kShape<std::string>},
      {events::kMailChanged, kShape<std::string>},
      {events::kDiscussionsChanged, kShape<std::string>},
      {events::kMenu, kShape<std::string>},
      {events::kAttachmentsDropped, kShape<mailservice::DroppedAttachments>},
      {events::kNotificationOpen, kShape<models::MessageSummary>},
      {events::kNotificationDiscussion, kShape<std::string>},
  };
}

// A folder among the paths is skipped without an error, so the answer can hold fewer entries than
// `paths`: a two-byte a.txt and a folder give one object, with filename "a.txt" and size 2.
Result<JSON> PickUploaded(mailservice::MailService& service, const std::vector<std::string>& paths) {
  return bridge::ToWire(service.files().pick(paths));
}

}  // namespace zem::bridge
