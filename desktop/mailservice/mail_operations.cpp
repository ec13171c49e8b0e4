// Lists, threads, messages and the actions on them.
#include <cstdio>
#include <future>
#include <string>
#include <utility>

#include "core/api/mail.h"
#include "core/common/unicode.h"
#include "core/conversations/subject.h"
#include "core/discussions/discussions.h"
#include "core/drafts/reply.h"
#include "core/models/mailbox_names.h"
#include "core/people/people.h"
#include "mailservice/file_transfer.h"
#include "mailservice/mail_service.h"
#include "mailservice/sessions.h"

namespace zem::mailservice {

namespace {

// A text in double quotes with quotes, backslashes and non-printing bytes escaped.
std::string quoteText(std::string_view s) {
  std::string out = "\"";
  // The unsigned type matters: as negative chars, bytes from 0x80 up would pass the c < 0x20 test
  // and be escaped. This way UTF-8 text goes through unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          // Four characters and the null fit easily: byte 0x1b becomes \x1b.
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Fills in the mailbox only where a row has none, so a row that already names its own keeps it.
void withMailbox(std::vector<models::MessageSummary>& rows, const std::string& mailbox) {
  for (auto& m : rows) {
    if (m.Mailbox.empty()) m.Mailbox = mailbox;
  }
}

// Puts the page's own rows first and the related ones, from the paired mailbox, after them. Rows
// can therefore be longer than OwnCount, and only the first OwnCount entries belong to the listed
// mailbox.
ListPage fromPage(models::MessagePage page, const std::string& mailbox) {
  ListPage out;
  withMailbox(page.Messages, mailbox);
  // Must be read before Messages is moved into Rows below.
  out.OwnCount = static_cast<int64_t>(page.Messages.size());
  out.Count = page.Count;
  out.Rows = std::move(page.Messages);
  for (auto& r : page.Related) out.Rows.push_back(std::move(r));
  return out;
}

// A label's or a search's page: its rows as they come, with no related messages or mailbox to add.
template <class Page>
Result<ListPage> rowsOf(Result<Page> page) {
  if (!page.ok()) return std::move(page).error();
  ListPage out;
  // Every row here is the page's own, so OwnCount equals the number of rows; it too is read before
  // the move.
  out.OwnCount = static_cast<int64_t>(page->Messages.size());
  out.Count = page->Count;
  out.Rows = std::move(page->Messages);
  return out;
}

// Strips characters of the set from both ends and keeps those in the middle. With the set " ,;",
// the text " ,;ola;, " has b = 3 and e = 5, which gives "ola". The result points into `s`, so `s`
// must outlive it.
std::string_view trimSet(std::string_view s, std::string_view set) {
  size_t b = s.find_first_not_of(set);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(set);
  return s.substr(b, e - b + 1);
}

// Runs `read` on a task of its own, storing its value in `field` or its error in `err`.
template <class T, class Read>
std::future<void> readInto(T& field, std::optional<Error>& err, Read read) {
  // The async policy starts a real concurrent task instead of deferring the read until someone
  // waits. The task keeps references to the field and the error slot, so both must live until the
  // future is joined, while `read` is copied in.
  return std::async(std::launch::async, [&field, &err, read] {
    auto r = read();
    if (r.ok())
      field = std::move(r).value();
    else
      err = r.error();
  });
}

}  // namespace

// Loads the user, labels and mailboxes at the same time, so the wait is about that of the slowest
// request and not the sum. One failure fails the whole call, and no partial result is returned.
Result<mailservice::Meta> MailService::Meta(const Context& ctx) {
  return sessions_->withSession([&](Session& session) -> Result<mailservice::Meta> {
    client::Client& c = *session.client;
    mailservice::Meta meta;
    std::optional<Error> errs[3];
    // Each task owns one field and one error slot; nothing is read before all three are joined.
    auto user = readInto(meta.User, errs[0], [&] { return c.Me(ctx); });
    auto labels = readInto(meta.Labels, errs[1], [&] { return api::Labels(c, ctx); });
    auto mailboxes = readInto(meta.Mailboxes, errs[2], [&] { return api::Mailboxes(c, ctx); });
    user.wait();
    labels.wait();
    mailboxes.wait();
    // Errors are checked in slot order, not in the order they happened: if labels and mailboxes
    // both fail, the labels error is the one returned.
    for (auto& e : errs) {
      if (e) return *e;
    }
    // Records the address that Group and ReplyDraft later read through me(). An empty address is
    // not stored, so it can't replace one already known.
    if (!meta.User.Email.empty()) sessions_->setMe(session, meta.User.Email);
    return meta;
  });
}

// Chooses the request by source.Kind, and each kind reads its own field: a folder uses Name, a
// label uses ID and a search uses Query. Inbox and folder pages may carry related rows from a
// paired mailbox; label and search pages don't.
Result<ListPage> MailService::List(const Context& ctx, const Source& source, int64_t offset, int64_t limit) {
  return sessions_->withSession([&](Session& session) -> Result<ListPage> {
    client::Client& c = *session.client;
    if (source.Kind == "inbox") {
      // The last argument names the mailbox whose related messages come along, so replies in Sent
      // appear with the inbox conversation they belong to.
      auto page = api::Messages(c, ctx, models::kInbox, offset, limit, models::kSent);
      if (!page.ok()) return std::move(page).error();
      return fromPage(std::move(page).value(), models::kInbox);
    }
    if (source.Kind == "folder") {
      // Sent and the inbox are each other's peer. Any other folder gets an empty peer, so
      // "Archive" is requested without a paired mailbox.
      std::string peer = source.Name == models::kSent    ? models::kInbox
                         : source.Name == models::kInbox ? models::kSent
                                                         : "";
      auto page = api::Messages(c, ctx, source.Name, offset, limit, peer);
      if (!page.ok()) return std::move(page).error();
      return fromPage(std::move(page).value(), source.Name);
    }
    if (source.Kind == "label") {
      return rowsOf(api::LabelMessages(c, ctx, source.ID, offset, limit));
    }
    if (source.Kind == "search") {
      return rowsOf(api::Search(c, ctx, source.Query, offset, limit));
    }
    // Kinds are compared exactly, so "Inbox" ends up here too. Quoting keeps an empty kind or one
    // with control characters readable in the message.
    return Error::Invalid("unknown list " + quoteText(source.Kind));
  });
}

std::vector<conversations::ConversationView> MailService::Group(
    const std::vector<models::MessageSummary>& summaries) {
  // Read once, so all conversations of this call are shown for the same viewer even if the account
  // changes meanwhile.
  std::string viewer = sessions_->me();
  std::vector<conversations::ConversationView> out;
  for (auto& conv : conversations::Group(summaries)) out.push_back(std::move(conv).View(viewer));
  return out;
}

Result<ThreadView> MailService::Thread(const Context& ctx, const std::string& mailbox,
                                       const std::string& subject) {
  return sessions_->withSession([&](Session& session) -> Result<ThreadView> {
    client::Client& c = *session.client;
    // Reply and forward prefixes are removed first, so opening "Re: Fwd: Budget" asks for the
    // thread "Budget".
    auto thread = api::Thread(c, ctx, mailbox, conversations::BaseSubject(subject));
    if (!thread.ok()) return std::move(thread).error();
    ThreadView view;
    view.Messages = std::move(thread->Messages);
    view.CanDiscuss = thread->CanDiscuss;
    for (const auto& d : thread->Discussions) {
      // One discussion that fails to load must not keep the thread from opening.
      auto full = discussions::Discussion(c, ctx, d.ID);
      if (full.ok()) view.Discussions.push_back(std::move(full).value());
    }
    return view;
  });
}

Result<models::Message> MailService::Message(const Context& ctx, const std::string& mailbox,
                                             const std::string& id) {
  // The names are changed after the session step has finished, and an error from that step passes
  // through as it is.
  return WithSafeAttachmentNames(sessions_->withSession(
      [&](Session& session) { return api::Message(*session.client, ctx, mailbox, id); }));
}

text::QuotedSplit MailService::SplitQuoted(const std::string& body) {
  return text::SplitQuoted(body);
}

Status MailService::Move(const Context& ctx, const std::vector<std::string>& ids,
                         const std::string& destination) {
  return sessions_->withSession([&](Session& session) -> Status {
    auto moved = api::Move(*session.client, ctx, ids, destination);
    // Callers learn only whether the move worked; the value of a successful move is dropped.
    if (!moved.ok()) return std::move(moved).error();
    return OkStatus();
  });
}

Status MailService::SetFlags(const Context& ctx, const std::vector<std::string>& ids,
                             const std::vector<std::string>& add, const std::vector<std::string>& remove) {
  return sessions_->withSession(
      [&](Session& session) { return api::SetFlags(*session.client, ctx, ids, add, remove); });
}

Status MailService::ApplyLabels(const Context& ctx, const std::vector<std::string>& ids,
                                const std::vector<std::string>& add, const std::vector<std::string>& remove) {
  return sessions_->withSession(
      [&](Session& session) { return api::ApplyLabels(*session.client, ctx, ids, add, remove); });
}

Status MailService::Remind(const Context& ctx, const std::vector<std::string>& ids, absl::Time at) {
  return sessions_->withSession([&](Session& session) { return api::Remind(*session.client, ctx, ids, at); });
}

Result<std::vector<models::Reminder>> MailService::Reminders(const Context& ctx) {
  return sessions_->withSession([&](Session& session) { return api::Reminders(*session.client, ctx); });
}

Status MailService::CancelReminder(const Context& ctx, const std::string& id) {
  return sessions_->withSession(
      [&](Session& session) { return api::CancelReminder(*session.client, ctx, id); });
}

Result<std::vector<models::Contact>> MailService::Contacts(const Context& ctx, const std::string& query,
                                                           int64_t limit) {
  return sessions_->withSession([&](Session& session) -> Result<std::vector<models::Contact>> {
    // Takes off the separators left around a name typed in a recipient list, so "ola, " searches
    // for "ola". A query of nothing but separators becomes an empty one.
    return people::Contacts(*session.client, ctx, std::string(trimSet(query, " ,;")), limit);
  });
}

Result<std::optional<models::Person>> MailService::Person(const Context& ctx, const std::string& address) {
  return sessions_->withSession([&](Session& session) {
    return people::Person(*session.client, ctx, text::ToLower(text::TrimSpace(address)));
  });
}

Result<std::string> MailService::Avatar(const Context& ctx, const std::string& address) {
  return sessions_->withSession([&](Session& session) {
    // Normalised the same way as in Person, so both lookups use one form of the address.
    return people::Avatar(*session.client, ctx, text::ToLower(text::TrimSpace(address)));
  });
}

drafts::Draft MailService::ReplyDraft(const models::Message& message, const std::string& mode) {
  // The viewer's address comes from the session state at the time of the call, so the same message
  // can give other recipients after signing out.
  return drafts::ReplyDraft(mode, sessions_->me(), zone(), message);
}

std::vector<dates::TimePreset> MailService::TimePresets() {
  // Uses the service's own now() and zone(), not the system's directly, so a clock or zone
  // supplied by the platform decides the presets.
  return dates::Presets(now(), zone());
}

std::string MailService::DescribeTime(absl::Time time) {
  return dates::DescribeTime(time, now(), zone());
}

}  // namespace zem::mailservice
