#include "bridge/service_operations.h"

namespace zem::bridge {

void AddServiceOperations(OperationTable& t, mailservice::MailService& s) {
  using S = mailservice::MailService;
  t.Add("State", &s, &S::State);
  t.Add("SignIn", &s, &S::SignIn);
  t.Add("VerifyCode", &s, &S::VerifyCode);
  t.Add("SwitchAccount", &s, &S::SwitchAccount);
  t.Add("SignOut", &s, &S::SignOut);

  t.Add("Meta", &s, &S::Meta);
  t.Add("List", &s, &S::List);
  t.Add("Group", &s, &S::Group);

  t.Add("Thread", &s, &S::Thread);
  t.Add("Message", &s, &S::Message);
  t.Add("SplitQuoted", &s, &S::SplitQuoted);
  t.Add("Move", &s, &S::Move);
  t.Add("SetFlags", &s, &S::SetFlags);
  t.Add("Remind", &s, &S::Remind);
  t.Add("Reminders", &s, &S::Reminders);
  t.Add("CancelReminder", &s, &S::CancelReminder);
  t.Add("ApplyLabels", &s, &S::ApplyLabels);
  t.Add("Contacts", &s, &S::Contacts);
  t.Add("Person", &s, &S::Person);
  t.Add("Avatar", &s, &S::Avatar);
  t.Add("ReplyDraft", &s, &S::ReplyDraft);
  t.Add("TimePresets", &s, &S::TimePresets);
  t.Add("DescribeTime", &s, &S::DescribeTime);

  t.Add("Send", &s, &S::Send);
  t.Add("ScheduledSends", &s, &S::ScheduledSends);
  t.Add("CancelScheduledSend", &s, &S::CancelScheduledSend);

  t.Add("ChooseAttachments", &s, &S::ChooseAttachments);
  t.Add("SaveAttachment", &s, &S::SaveAttachment);
  t.Add("OpenAttachment", &s, &S::OpenAttachment);
  t.Add("OpenURL", &s, &S::OpenURL);

  t.Add("SearchChips", &s, &S::SearchChips);
  t.Add("PartialSearch", &s, &S::PartialSearch);
  t.Add("CompleteSearch", &s, &S::CompleteSearch);
  t.Add("AppendSearchChip", &s, &S::AppendSearchChip);
  t.Add("RecentSearches", &s, &S::RecentSearches);
  t.Add("RecordSearch", &s, &S::RecordSearch);
  t.Add("RemoveSearch", &s, &S::RemoveSearch);

  t.Add("NewVaskLink", &s, &S::NewVaskLink);

  t.Add("Events", &s, &S::Events);
  t.Add("Event", &s, &S::Event);
  t.Add("CreateEvent", &s, &S::CreateEvent);
  t.Add("UpdateEvent", &s, &S::UpdateEvent);
  t.Add("DeleteEvent", &s, &S::DeleteEvent);

  t.Add("Discussions", &s, &S::Discussions);
  t.Add("Discussion", &s, &S::Discussion);
  t.Add("DiscussionMessage", &s, &S::DiscussionMessage);
  t.Add("SaveDiscussionAttachment", &s, &S::SaveDiscussionAttachment);
  t.Add("OpenDiscussionAttachment", &s, &S::OpenDiscussionAttachment);
  t.Add("StartDiscussion", &s, &S::StartDiscussion);
  t.Add("Comment", &s, &S::Comment);
  t.Add("EditComment", &s, &S::EditComment);
  t.Add("DeleteComment", &s, &S::DeleteComment);
  t.Add("DiscussionDone", &s, &S::DiscussionDone);
  t.Add("RemoveFromDiscussion", &s, &S::RemoveFromDiscussion);
  t.Add("Directory", &s, &S::Directory);
}

Result<JSON> PickUploaded(mailservice::MailService& service, const std::vector<std::string>& paths) {
  return Encode(service.pick(paths));
}

}  // namespace zem::bridge
