/*
 * Calls every operation on a service signed in to a test server and checks the JSON kind of each
 * answer against the result type declared for it. The fixture first creates messages, a label, a
 * reminder, events, a discussion and a scheduled send, and stores their ids by name. Each row of
 * the list names those ids with a dollar sign; they are filled in just before the call, which goes
 * directly to the table without HTTP. The rows share one service and run in order, so what one
 * changes is seen by the next.
 */
#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include <gmock/gmock.h>

#include "bridge/service_operations.h"
#include "mailservice/file_transfer.h"
#include "mailservice/service_fixture.h"
#include "testsupport/test_env.h"

namespace zem::bridge {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

enum class Kind { Object, Array, String, Number, Boolean, Null };

// Gives failure messages a word instead of a number. The switch has no default, which lets a
// compiler warn when a kind is added without a name.
const char* kindName(Kind k) {
  switch (k) {
    case Kind::Object:
      return "object";
    case Kind::Array:
      return "array";
    case Kind::String:
      return "string";
    case Kind::Number:
      return "number";
    case Kind::Boolean:
      return "boolean";
    case Kind::Null:
      return "null";
  }
  return "?";
}

// Whole and fractional numbers both count as Number, as WireKind has one kind for them. What
// matches no test falls through to Null.
Kind kindOf(const JSON& v) {
  if (v.is_object()) return Kind::Object;
  if (v.is_array()) return Kind::Array;
  if (v.is_string()) return Kind::String;
  if (v.is_number()) return Kind::Number;
  if (v.is_boolean()) return Kind::Boolean;
  return Kind::Null;
}

// The JSON kinds a value of the declared type may take; nullptr declares no result.
std::set<Kind> declaredKinds(const WireType* type) {
  if (!type) return {Kind::Null};
  switch (type->kind) {
    case WireKind::Text:
    case WireKind::Time:
      return {Kind::String};
    case WireKind::Number:
      return {Kind::Number};
    case WireKind::Boolean:
      return {Kind::Boolean};
    case WireKind::Any:
      return {Kind::Object, Kind::Array, Kind::String, Kind::Number, Kind::Boolean, Kind::Null};
    case WireKind::List:
      return {Kind::Array};
    case WireKind::Map:
    case WireKind::Record:
      return {Kind::Object};
    case WireKind::Optional: {
      // Takes what the element allows and adds null: an optional Text may be a string or null, an
      // optional Record an object or null.
      auto kinds = declaredKinds(type->element);
      kinds.insert(Kind::Null);
      return kinds;
    }
  }
  // An empty set allows nothing, so a kind not handled above fails its row.
  return {};
}

// One call of an operation: its arguments, where "$name" stands for an id the fixture made, and the JSON
// kind its answer must have here, which its declared result type must allow.
struct Row {
  std::string name;
  std::string args;
  Kind kind;
};

// Rows run in order against one signed-in account, so an operation that changes the account comes after
// the ones that need what it changes.
const std::vector<Row>& rows() {
  // VerifyCode completes the sign-in of cy, so SwitchAccount goes back to ann, who owns the ids
  // used later. DeleteEvent and DeleteComment take the spare ids, leaving "$event" and "$comment"
  // to other rows. RecordSearch precedes RecentSearches so there is something to list. SignOut is
  // last, because the rows before it need the session. Line breaks inside the longer arguments are
  // plain JSON whitespace.
  static const std::vector<Row> all = {
      {"State", "[]", Kind::Object},
      {"SignIn", R"(["$server", "ann@zem.example", "pw-ann"])", Kind::String},
      {"VerifyCode", R"(["$server", "$challenge", "$code"])", Kind::Null},
      {"SwitchAccount", R"(["$ann"])", Kind::Null},
      {"Meta", "[]", Kind::Object},
      {"List", R"([{"kind":"inbox"}, 0, 50])", Kind::Object},
      {"Group", R"([[{"id":"1","uid":1,"subject":"Hi","flags":[]}]])", Kind::Array},
      {"Thread", R"(["INBOX", "Budget"])", Kind::Object},
      {"Message", R"(["INBOX", "$message"])", Kind::Object},
      {"SplitQuoted", R"(["Hi\n\n> old"])", Kind::Object},
      {"Move", R"([["$moved"], "Archive"])", Kind::Null},
      {"SetFlags", R"([["$message"], ["\\Seen"], []])", Kind::Null},
      {"ApplyLabels", R"([["$message"], ["$label"], []])", Kind::Null},
      {"Remind", R"([["$message"], "2030-01-07T09:00:00Z"])", Kind::Null},
      {"Reminders", "[]", Kind::Array},
      {"CancelReminder", R"(["$reminder"])", Kind::Null},
      {"Contacts", R"(["ola", 5])", Kind::Array},
      {"Person", R"(["bo@zem.example"])", Kind::Object},
      {"Avatar", R"(["bo@zem.example"])", Kind::String},
      {"ReplyDraft",
       R"([{"id":"1","uid":1,"subject":"Hi","from":"Ola <ola@outside.example>","flags":[],"body_text":"Hello"},
           "reply"])",
       Kind::Object},
      {"TimePresets", "[]", Kind::Array},
      {"DescribeTime", R"(["2026-03-02T09:00:00Z"])", Kind::String},
      {"Send",
       R"([{"draft":{"to":[{"name":"Bo","email":"bo@zem.example"}],"cc":[],"bcc":[],"subject":"Hello",
            "body":"Hi","quoted":"","in_reply_to":""}}])",
       Kind::String},
      {"ScheduledSends", "[]", Kind::Array},
      {"CancelScheduledSend", R"(["$scheduled"])", Kind::Null},
      {"ChooseAttachments", "[]", Kind::Array},
      {"SaveAttachment", R"(["Sent", "$filed", 0, "notes.txt"])", Kind::String},
      {"OpenAttachment", R"(["Sent", "$filed", 0, "notes.txt"])", Kind::Null},
      {"OpenURL", R"(["https://zem.example/"])", Kind::Null},
      {"RemoteImages", "[]", Kind::Object},
      {"AllowRemoteImages", R"(["news@shop.example"])", Kind::Object},
      {"DisallowRemoteImages", R"(["news@shop.example"])", Kind::Object},
      {"AskBeforeRemoteImages", "[false]", Kind::Object},
      {"SearchChips", "[]", Kind::Array},
      {"PartialSearch", R"(["from:ol"])", Kind::Object},
      {"CompleteSearch", R"(["from:ol", "from", "ola@outside.example"])", Kind::String},
      {"AppendSearchChip", R"(["is:unread", "budget"])", Kind::String},
      {"RecordSearch", R"(["budget"])", Kind::Array},
      {"RecentSearches", "[]", Kind::Array},
      {"RemoveSearch", R"(["budget"])", Kind::Array},
      {"NewVaskLink", "[]", Kind::String},
      {"Events", R"(["2026-03-01T00:00:00Z", "2026-04-01T00:00:00Z"])", Kind::Array},
      {"Event", R"(["$event"])", Kind::Object},
      {"CreateEvent",
       R"([{"title":"Review","start_at":"2026-03-03T09:00:00Z","end_at":"2026-03-03T10:00:00Z","all_day":false,
            "location":"","description":"","color":"","send_invites":false}])",
       Kind::Object},
      {"UpdateEvent",
       R"(["$event", {"title":"Plan, moved","start_at":"2026-03-02T11:00:00Z","end_at":"2026-03-02T12:00:00Z",
            "all_day":false,"location":"","description":"","color":"","send_invites":false}])",
       Kind::String},
      {"DeleteEvent", R"(["$spareEvent"])", Kind::Null},
      {"Discussions", "[]", Kind::Array},
      {"Discussion", R"(["$discussion"])", Kind::Object},
      {"DiscussionMessage", R"(["$discussion", "$shared"])", Kind::Object},
      {"SaveDiscussionAttachment", R"(["$discussion", "$shared", 0, "notes.txt"])", Kind::String},
      {"OpenDiscussionAttachment", R"(["$discussion", "$shared", 0, "notes.txt"])", Kind::Null},
      {"StartDiscussion", R"(["$message", "Thoughts?", []])", Kind::Object},
      {"Comment", R"(["$discussion", "More", ["$bo"]])", Kind::Object},
      {"EditComment", R"(["$discussion", "$comment", "Edited", []])", Kind::Object},
      {"DeleteComment", R"(["$discussion", "$spareComment"])", Kind::Null},
      {"DiscussionDone", R"(["$discussion", true])", Kind::Null},
      {"RemoveFromDiscussion", R"(["$discussion", "$bo"])", Kind::Null},
      {"Directory", "[]", Kind::Array},
      {"SignOut", R"(["$ann"])", Kind::Null},
  };
  return all;
}

// The service signed in to a stand-in server that holds one of everything the operations ask about.
class ServiceResultsTest : public mailservice::testing::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // Points temporary files at the test's own directory; TearDown unsets the variable again.
    testsupport::SetEnv(testsupport::TempFolderVariable(), dir_);
    AddServiceOperations(table_, *svc_);
    ids_["server"] = serverURL();
    ids_["bo"] = std::to_string(addUser("bo").id);
    auto cy = addUser("cy", /*totp=*/true);
    ASSERT_THAT(cy.backup_codes, ::testing::Not(IsEmpty()));
    // A backup code does not run out with the clock, so it still works when the VerifyCode row
    // uses it.
    ids_["code"] = cy.backup_codes[0];
    ids_["ann"] = signUp("ann");
    // The account has a second factor, so signing in yields a challenge and goes no further. The
    // calls below still act for ann, who signed up just before.
    auto challenge = svc_->SignIn(ctx_, serverURL(), "cy@zem.example", "pw-cy");
    ASSERT_TRUE(challenge.ok()) << challenge.error().text();
    ids_["challenge"] = *challenge;

    ids_["message"] = deliver("Budget");
    ids_["moved"] = deliver("Lunch");
    auto label = server_->CreateLabel("ann@zem.example", "Work", "blue", "");
    ASSERT_TRUE(label.ok()) << label.error().text();
    ids_["label"] = *label;
    // A message of its own takes this reminder, so "$message" is still without one when the Remind
    // row runs. Two days ahead, it cannot come due during the test.
    std::string later = deliver("Later");
    ASSERT_TRUE(svc_->Remind(ctx_, {later}, absl::Now() + absl::Hours(48)).ok());
    auto reminders = svc_->Reminders(ctx_);
    ASSERT_TRUE(reminders.ok());
    ASSERT_THAT(*reminders, SizeIs(1));
    ids_["reminder"] = (*reminders)[0].ID;

    // Runs after the deliveries above, since it takes the first row of INBOX to be the message it
    // sent, and before the discussion, which needs the "filedInbox" id it stores.
    sendNotes();
    // Answers for the fake file dialogs: the open dialog gives one real file, and both save
    // operations get the same target path.
    shell_->SetOpenFilesResult(std::vector<std::string>{write("picked.txt", "picked")});
    shell_->SetSaveFileResult(dir_ + "/saved.txt");

    ids_["event"] = createEvent("Plan");
    ids_["spareEvent"] = createEvent("Spare");

    // Started on the message with the attachment, so the discussion's attachment rows find one at
    // index 0.
    auto started = svc_->StartDiscussion(ctx_, ids_["filedInbox"], "First", {});
    ASSERT_TRUE(started.ok()) << started.error().text();
    // Mentioning bo brings him into the discussion, so RemoveFromDiscussion has a member to take
    // out.
    auto commented = svc_->Comment(ctx_, started->ID, "Second", {ids_["bo"]});
    ASSERT_TRUE(commented.ok()) << commented.error().text();
    // "First", the text the discussion was started with, counts as a comment, so "Second" makes
    // two: one to edit and one to delete.
    ASSERT_THAT(commented->Comments, SizeIs(2));
    ASSERT_THAT(commented->Messages, ::testing::Not(IsEmpty()));
    ids_["discussion"] = started->ID;
    ids_["comment"] = commented->Comments[0].ID;
    ids_["spareComment"] = commented->Comments[1].ID;
    ids_["shared"] = commented->Messages[0].ID;
  }
  void TearDown() override {
    testsupport::UnsetEnv(testsupport::TempFolderVariable());
    ServiceTest::TearDown();
  }

  // Uses EXPECT because gtest's ASSERT macros only work in functions returning void. On failure
  // the id is empty and setup goes on.
  std::string deliver(const std::string& subject) {
    auto id = server_->Deliver("ann@zem.example", "Ola <ola@outside.example>", subject, "Numbers", "");
    EXPECT_TRUE(id.ok());
    return id.ok() ? *id : std::string();
  }
  std::string write(const std::string& name, const std::string& content) {
    std::string path = dir_ + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // disk before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  std::string createEvent(const std::string& title) {
    models::NewEvent e;
    e.Title = title;
    // This is 2026-03-02T09:00:00Z, inside the March range that the Events row asks for.
    e.StartAt = absl::FromUnixSeconds(1772442000);
    e.EndAt = e.StartAt + absl::Hours(1);
    auto created = svc_->CreateEvent(ctx_, e);
    EXPECT_TRUE(created.ok()) << created.error().text();
    return created.ok() ? created->ID : std::string();
  }
  // A message with one attachment from ann to herself, and a scheduled one that stays waiting.
  void sendNotes() {
    auto picked = svc_->files().pick({write("notes.txt", "notes")});
    ASSERT_THAT(picked, SizeIs(1));
    drafts::Draft d;
    d.To = {address::Address{"Ann", "ann@zem.example"}};
    d.Subject = "Notes";
    d.Body = "attached";
    // The attachment is sent by the id the picker gave it, not by its path.
    ASSERT_TRUE(svc_->Send(ctx_, mailservice::Outgoing{d, {picked[0].ID}}).ok());
    // Ann writes to herself, so the message is in both folders; the id is looked up in each, as
    // the rows read the attachment from Sent and the discussion starts from INBOX.
    for (const auto& [mailbox, key] : {std::pair{"Sent", "filed"}, std::pair{"INBOX", "filedInbox"}}) {
      auto page = svc_->List(ctx_, mailservice::Source{"folder", "", mailbox}, 0, 10);
      ASSERT_TRUE(page.ok());
      ASSERT_THAT(page->Rows, ::testing::Not(IsEmpty()));
      ids_[key] = page->Rows[0].ID;
    }
    mailservice::Outgoing scheduled{d};
    // Going through whole seconds drops the fraction that absl::Now() carries.
    scheduled.SendAt = absl::FromUnixSeconds(absl::ToUnixSeconds(absl::Now() + absl::Hours(30)));
    ASSERT_TRUE(svc_->Send(ctx_, scheduled).ok());
    auto waiting = svc_->ScheduledSends(ctx_);
    ASSERT_TRUE(waiting.ok());
    // The first send had no time set and left at once, so just the second one waits.
    ASSERT_THAT(*waiting, SizeIs(1));
    ids_["scheduled"] = (*waiting)[0].ID;
  }

  JSON argsOf(const Row& row) const {
    std::string text = row.args;
    for (const auto& [name, value] : ids_) {
      // The closing quote is part of the token so that a name never matches the start of a longer
      // one: "$filed" leaves "$filedInbox" alone. With the id 42, ["$filed"] becomes ["42"].
      std::string token = "$" + name + "\"";
      // The search resumes at the quote put back after the value, so inserted text is not scanned
      // again and the loop ends. Values go in unescaped, which requires ids without quotes or
      // backslashes.
      for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value + "\"");
    }
    return JSON::parse(text);
  }

  OperationTable table_;
  std::map<std::string, std::string> ids_;
};

TEST_F(ServiceResultsTest, EveryOperationAnswersWithItsDeclaredKindOfJSON) {
  std::set<std::string> named;
  for (const auto& row : rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(named.insert(row.name).second) << "a second row for " << row.name;
    EXPECT_TRUE(table_.Has(row.name)) << "no operation is registered under this row's name";
    // The missing name is already reported; skipping it lets the other rows still run.
    if (!table_.Has(row.name)) continue;
    auto shape = std::find_if(table_.Shapes().begin(), table_.Shapes().end(),
                              [&](const OperationShape& s) { return s.name == row.name; });
    ASSERT_NE(shape, table_.Shapes().end()) << "registered without a shape";
    // This ties the row to the declaration, and the last check ties the answer to the row. A row
    // also narrows a wide type: where an optional record is declared, a row that says Object
    // rejects null.
    EXPECT_TRUE(declaredKinds(shape->result).count(row.kind))
        << "the declared result type never answers " << kindName(row.kind);
    JSON args = argsOf(row);
    // A dollar sign left over means a name with no stored id. Stopping here reports that, instead
    // of an odd error from the operation.
    ASSERT_EQ(args.dump().find('$'), std::string::npos) << "an id the fixture did not make: " << args.dump();
    CallResult r = table_.Call(row.name, args, ctx_);
    // Ends the whole test, as later rows may depend on what this one did.
    ASSERT_EQ(r.status, CallStatus::Ok) << r.error;
    EXPECT_STREQ(kindName(kindOf(r.result)), kindName(row.kind)) << r.result.dump().substr(0, 200);
  }
  // The other direction: an operation registered without a row here fails too.
  for (const auto& name : table_.Names()) EXPECT_TRUE(named.count(name)) << name << " has no row";
}

}  // namespace
}  // namespace zem::bridge
