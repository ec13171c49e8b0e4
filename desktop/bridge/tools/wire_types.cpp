// Writes the interface's TypeScript for the bridge from the back end's declarations:
//   zem_wire_types OUT.ts                    write it
//   zem_wire_types --check COMMITTED.ts OUT.ts  write it only when the committed copy is the same
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bridge/service_operations.h"
#include "bridge/typescript.h"
#include "core/accounts/account.h"
#include "core/accounts/remote_images.h"
#include "core/conversations/conversation.h"
#include "core/models/calendar.h"
#include "core/models/discussions.h"
#include "core/models/mail.h"
#include "core/models/mailbox_names.h"
#include "core/models/people.h"
#include "core/models/sending.h"
#include "mailservice/records.h"

namespace {

using namespace zem;
using bridge::Named;
using bridge::Origin;

// The TypeScript name of every record the bridge carries, in the order the file lists them.
std::vector<bridge::RecordName> recordNames() {
  // Origin goes with each entry, not with its namespace: models::NewEvent and models::NewInvitee
  // keep the default, Origin::Service, while the other models records are marked kServer and so
  // may carry null lists and optional values.
  constexpr Origin kServer = Origin::Server;
  // A record newly carried by an operation or event needs an entry here, and an entry nothing
  // carries any more has to go, or WriteTypeScript's rule of one name per carried record is
  // broken. Moving an entry changes the generated text too, so a --check run then reports the
  // committed copy as stale.
  return {
      // Accounts
      Named<accounts::Account>("Account"),
      Named<mailservice::AppState>("AppState"),
      Named<models::User>("User", kServer),
      // Lists
      Named<mailservice::Source>("Source"),
      Named<mailservice::ListPage>("ListPage"),
      Named<mailservice::Meta>("Meta"),
      Named<models::Mailbox>("Mailbox", kServer),
      Named<models::MailLabel>("MailLabel", kServer),
      Named<models::MessageLabel>("MessageLabel", kServer),
      Named<models::MessageSummary>("MessageSummary", kServer),
      Named<conversations::ConversationView>("ConversationView"),
      // Threads and messages
      Named<mailservice::ThreadView>("ThreadView"),
      Named<models::Message>("Message", kServer),
      Named<models::Attachment>("Attachment", kServer),
      Named<models::Unsubscribe>("Unsubscribe", kServer),
      Named<text::QuotedSplit>("QuotedSplit"),
      Named<models::Reminder>("Reminder", kServer),
      Named<models::ScheduledSend>("ScheduledSend", kServer),
      // People
      Named<models::Contact>("Contact", kServer),
      Named<models::Person>("Person", kServer),
      Named<models::PersonLink>("PersonLink", kServer),
      Named<models::PersonRecentMessage>("PersonRecentMessage", kServer),
      Named<models::CompanyInfo>("CompanyInfo", kServer),
      // Composing
      Named<address::Address>("Address"),
      Named<drafts::Draft>("Draft"),
      Named<dates::TimePreset>("TimePreset"),
      Named<mailservice::Outgoing>("Outgoing"),
      Named<mailservice::PickedAttachment>("PickedAttachment"),
      Named<mailservice::DroppedAttachments>("DroppedAttachments"),
      // Reading
      Named<accounts::RemoteImageSettings>("RemoteImageSettings"),
      // Search
      Named<search::SearchPartial>("SearchPartial"),
      // Calendar
      Named<models::CalendarEvent>("CalendarEvent", kServer),
      Named<models::Invitee>("Invitee", kServer),
      Named<models::NewEvent>("NewEvent"),
      Named<models::NewInvitee>("NewInvitee"),
      // Discussions
      Named<models::Discussion>("Discussion", kServer),
      Named<models::DiscussionPerson>("DiscussionPerson", kServer),
      Named<models::DiscussionComment>("DiscussionComment", kServer),
      Named<models::DiscussionMessage>("DiscussionMessage", kServer),
      Named<models::DiscussionSummary>("DiscussionSummary", kServer),
      Named<models::LatestComment>("LatestComment", kServer),
      Named<models::DirectoryEntry>("DirectoryEntry", kServer),
  };
}

// Texts the interface compares with what the back end sends: each object's values are declared once in C++.
std::vector<bridge::WireTexts> texts(const std::vector<bridge::EventShape>& events) {
  // Both objects start with no values and are filled below. Two values of one object must not
  // shorten to the same key, as "INBOX" and "inbox" would.
  bridge::WireTexts mailboxes{
      "MAILBOX", "Mailboxes by name, as the server and the back end address them.", {}};
  // emplace_back is needed because std::string converts from a string_view only explicitly;
  // push_back would not compile.
  for (std::string_view name : models::kMailboxNames) mailboxes.values.emplace_back(name);
  bridge::WireTexts eventNames{"EVENT", "The events' names, as in BridgeEvents.", {}};
  // The names come from the same event list that main puts in the declarations, so the constants
  // and the event types cannot drift apart.
  for (const auto& e : events) eventNames.values.push_back(e.name);
  return {mailboxes, eventNames};
}

// Returns false, with *out untouched, when the file cannot be opened. An empty file gives true and
// an empty text.
bool readFile(const std::string& path, std::string* out) {
  // Binary mode keeps line endings as they are, so the comparison in main is byte for byte.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

}  // namespace

// Exits with 0 when the output was written, 1 when generating, checking or writing failed, and 2
// for a wrong command line, which is refused before any file is touched.
int main(int argc, char** argv) {
  const bool check = argc == 4 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: zem_wire_types OUT.ts\n       zem_wire_types --check COMMITTED.ts OUT.ts\n");
    return 2;
  }
  // The output path is the last argument in both forms: argv[1] of two, or argv[3] of four with
  // --check.
  const std::string out = argv[argc - 1];
  // A failed run leaves no output, so the next build runs it again instead of finding it done.
  std::remove(out.c_str());

  auto events = bridge::ServiceEvents();
  // The initialisers follow WireDeclarations' field order: records, operations, events, texts. The
  // events are fetched once and used for the last two.
  bridge::WireDeclarations d{recordNames(), bridge::ServiceOperationShapes(), events, texts(events)};
  auto ts = bridge::WriteTypeScript(d);
  // The declarations are judged before the output is opened, so a broken rule leaves no file
  // behind.
  if (!ts.ok()) {
    std::fprintf(stderr, "zem_wire_types: %s\n", ts.error().text().c_str());
    return 1;
  }
  if (check) {
    std::string committed;
    // A committed copy that cannot be read counts as stale, like one that differs in a single
    // byte. Returning here, after the removal above and before the output is opened, is what keeps
    // a stale copy from looking like a finished build step.
    if (!readFile(argv[2], &committed) || committed != *ts) {
      std::fprintf(stderr,
                   "zem_wire_types: %s is stale: the bridge's C++ records or operations changed.\n"
                   "Run `make types` to refresh it and commit the result.\n",
                   argv[2]);
      return 1;
    }
  }
  // Binary again, so that no newline is translated and the file holds exactly the text that was
  // compared.
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << *ts;
  // Flushing forces buffered bytes out while a failure can still be reported. The stream also
  // stays failed after an unsuccessful open or write, so this one test covers all three.
  if (!file.flush()) {
    std::fprintf(stderr, "zem_wire_types: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
