/*
 * Drives the operation table through a real HTTP server on the loopback address, backed by a
 * service with no account signed in. One list of calls serves two tests: its names must equal the
 * table's names, and each of its calls must come back with the listed answer. Further tests cover
 * arguments that are refused, an unknown name, and uploaded files, which go straight to the
 * service without HTTP. The fixture builds the service, the table, the server and the client in
 * that order, and takes them down from the client inwards.
 */
#include "bridge/service_operations.h"

#include <httplib.h>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/http_server.h"
#include "platform/fake/fake_shell.h"
#include "testsupport/fake_secret_backend.h"
#include "testsupport/test_env.h"

namespace zem::bridge {
namespace {

using ::testing::UnorderedElementsAreArray;

const std::string kToken(64, 'd');
// Answers are compared as whole bodies, so this has to match the service's wording to the letter.
const std::string kSignedOut = "Your session has ended. Sign in again.";

// A signed-out service behind the HTTP transport: every operation answers without a mail server,
// either with its value or with the signed-out error, which still proves the name and the argument
// decoding reached it.
class ServiceOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempDir("zem-bridge-service-");
    // Set before the service is created, so that the service finds this test's own directory.
    testsupport::SetEnv("ZEM_MAIL_DATA_DIR", dir_);
    mailservice::Platform p;
    p.shell = shell_;
    p.secrets = std::make_shared<zem::testing::FakeSecretBackend>();
    auto svc = mailservice::NewMailService(p);
    ASSERT_TRUE(svc.ok());
    service_ = std::move(svc).value();
    AddServiceOperations(table_, *service_);
    ServerOptions o;
    // Port 0 lets the system pick a free one, so parallel runs do not collide; Start returns the
    // port to connect to.
    o.port = 0;
    o.token = kToken;
    o.threads = 4;
    server_ = std::make_unique<HttpServer>(table_, events_, o);
    auto port = server_->Start();
    ASSERT_TRUE(port.ok());
    client_ = std::make_unique<httplib::Client>("127.0.0.1", *port);
  }
  void TearDown() override {
    client_.reset();
    // Null when an assertion in SetUp failed early, since gtest still runs TearDown then. The
    // server stops before the service goes, because its table calls into that service.
    if (server_) server_->Stop();
    service_.reset();
    std::filesystem::remove_all(dir_);
  }
  // The name goes in the path and the arguments in the body, as a JSON array. The result tests
  // false when no response came back, so callers check it before reading the status.
  httplib::Result call(const std::string& name, const std::string& body) {
    return client_->Post(("/bridge/call/" + name).c_str(), {{"X-Zem-Token", kToken}}, body,
                         "application/json");
  }

  std::string dir_;
  std::shared_ptr<platform::FakeShell> shell_ = std::make_shared<platform::FakeShell>();
  std::unique_ptr<mailservice::MailService> service_;
  OperationTable table_;
  EventHub events_;
  // Declared after the table and the event hub it is built from: members are destroyed in reverse
  // order, so the server goes before them.
  std::unique_ptr<HttpServer> server_;
  std::unique_ptr<httplib::Client> client_;
};

// One operation's request and what it must answer. An empty `answer` accepts any value, as long as
// the body has a "result" key and so is not an error.
struct Call {
  std::string name;
  std::string args;
  // The expected answer: {"result": …} or {"error": …}.
  std::string answer;
};

const std::string kOutgoing =
    R"({"draft":{"to":[{"name":"","email":"b@x.example"}],"cc":[],"bcc":[],"subject":"s",)"
    R"("body":"b","quoted":"","in_reply_to":""},"attachments":[]})";
const std::string kMessage =
    R"({"id":"1","uid":1,"subject":"Hi","from":"Ann <a@x.example>","to":"b@x.example",)"
    R"("flags":[],"body_text":"Hello"})";
const std::string kEvent =
    R"({"title":"t","start_at":"2026-03-02T09:00:00Z","end_at":"2026-03-02T10:00:00Z",)"
    R"("all_day":false,"location":"","description":"","color":"","send_invites":false})";
const std::string kSummary = R"({"id":"1","uid":1,"subject":"Hi","from":"Ann <a@x.example>","flags":[]})";

// Gives {"error":"Your session has ended. Sign in again."} without spaces, exactly as it arrives
// on the wire.
std::string failed() {
  return R"({"error":")" + kSignedOut + R"("})";
}

// One row per operation. Where no account is needed the row expects a real value, such as "x
// from:" for appending the chip "from:" to "  x  ". No dialog result is set on the fake shell, so
// choosing attachments gives an empty list and saving gives an empty path, while opening an
// attachment reports the ended session. Signing out an unknown id answers null, but switching to
// one is an error.
const std::vector<Call>& calls() {
  static const std::vector<Call> all = {
      {"State", "[]", ""},
      {"SignIn", R"(["ftp://x", "a@x.example", "pw"])",
       "{\"error\":\"That server address isn\u2019t a URL.\"}"},
      {"VerifyCode", R"(["ftp://x", "challenge", "123"])",
       "{\"error\":\"That server address isn\u2019t a URL.\"}"},
      {"SwitchAccount", R"(["nobody"])",
       "{\"error\":\"That account isn\u2019t signed in on this computer.\"}"},
      {"SignOut", R"(["nobody"])", R"({"result":null})"},
      {"Meta", "[]", failed()},
      {"List", R"([{"kind":"inbox"}, 0, 50])", failed()},
      {"Group", "[[" + kSummary + "]]", ""},
      {"Thread", R"(["INBOX", "Re: Hi"])", failed()},
      {"Message", R"(["INBOX", "1"])", failed()},
      {"SplitQuoted", R"(["Hi\n\n> old"])", R"({"result":{"visible":"Hi","quoted":"> old"}})"},
      {"Move", R"([["1"], "Archive"])", failed()},
      {"SetFlags", R"([["1"], ["\\Seen"], []])", failed()},
      {"Remind", R"([["1"], "2026-03-02T09:00:00Z"])", failed()},
      {"Reminders", "[]", failed()},
      {"CancelReminder", R"(["r1"])", failed()},
      {"ApplyLabels", R"([["1"], ["l1"], []])", failed()},
      {"Contacts", R"(["ann", 5])", failed()},
      {"Person", R"(["a@x.example"])", failed()},
      {"Avatar", R"(["a@x.example"])", failed()},
      {"ReplyDraft", "[" + kMessage + R"(, "reply"])", ""},
      {"TimePresets", "[]", ""},
      {"DescribeTime", R"(["2026-03-02T09:00:00Z"])", ""},
      {"Send", "[" + kOutgoing + "]", failed()},
      {"ScheduledSends", "[]", failed()},
      {"CancelScheduledSend", R"(["s1"])", failed()},
      {"ChooseAttachments", "[]", R"({"result":[]})"},
      {"SaveAttachment", R"(["INBOX", "1", 0, "a.txt"])", R"({"result":""})"},
      {"OpenAttachment", R"(["INBOX", "1", 0, "a.txt"])", failed()},
      {"OpenURL", R"(["file:///etc/passwd"])",
       R"({"error":"Only web, mail and phone links open from here."})"},
      {"RemoteImages", "[]", failed()},
      {"AllowRemoteImages", R"(["news@shop.example"])", failed()},
      {"DisallowRemoteImages", R"(["news@shop.example"])", failed()},
      {"AskBeforeRemoteImages", "[false]", failed()},
      {"SearchChips", "[]", R"({"result":["to:","from:","has:attachment","is:unread"]})"},
      {"PartialSearch", R"(["-to:bo"])", R"({"result":{"person_operator":"to","term":"bo"}})"},
      {"CompleteSearch", R"(["is:unread fr", "from", "a@x.example"])",
       R"({"result":"is:unread from:a@x.example"})"},
      {"AppendSearchChip", R"(["from:", "  x  "])", R"({"result":"x from:"})"},
      {"RecentSearches", "[]", R"({"result":[]})"},
      {"RecordSearch", R"(["x"])", R"({"result":[]})"},
      {"RemoveSearch", R"(["x"])", R"({"result":[]})"},
      {"NewVaskLink", "[]", ""},
      {"Events", R"(["2026-03-02T00:00:00Z", "2026-03-09T00:00:00Z"])", failed()},
      {"Event", R"(["e1"])", failed()},
      {"CreateEvent", "[" + kEvent + "]", failed()},
      {"UpdateEvent", R"(["e1", )" + kEvent + "]", failed()},
      {"DeleteEvent", R"(["e1"])", failed()},
      {"Discussions", "[]", failed()},
      {"Discussion", R"(["d1"])", failed()},
      {"DiscussionMessage", R"(["d1", "m1"])", failed()},
      {"SaveDiscussionAttachment", R"(["d1", "m1", 0, "a.txt"])", R"({"result":""})"},
      {"OpenDiscussionAttachment", R"(["d1", "m1", 0, "a.txt"])", failed()},
      {"StartDiscussion", R"(["m1", "body", []])", failed()},
      {"Comment", R"(["d1", "body", ["u1"]])", failed()},
      {"EditComment", R"(["d1", "c1", "body", []])", failed()},
      {"DeleteComment", R"(["d1", "c1"])", failed()},
      {"DiscussionDone", R"(["d1", true])", failed()},
      {"RemoveFromDiscussion", R"(["d1", "u1"])", failed()},
      {"Directory", "[]", failed()},
  };
  return all;
}

TEST_F(ServiceOperationsTest, TheTableHoldsExactlyTheInterfacesOperations) {
  std::vector<std::string> names;
  for (const auto& c : calls()) names.push_back(c.name);
  // Compares in both directions and counts duplicates: a registration without a row fails, and so
  // does a row without a registration.
  EXPECT_THAT(table_.Names(), UnorderedElementsAreArray(names));
}

TEST_F(ServiceOperationsTest, EveryOperationIsReachableByNameOverHTTP) {
  for (const auto& c : calls()) {
    auto r = call(c.name, c.args);
    ASSERT_TRUE(r) << c.name;
    // An error from the operation itself also comes with status 200; the body tells the two apart.
    EXPECT_EQ(r->status, 200) << c.name << ": " << r->body;
    if (!c.answer.empty()) {
      EXPECT_EQ(r->body, c.answer) << c.name;
    } else {
      auto body = nlohmann::json::parse(r->body);
      EXPECT_TRUE(body.contains("result")) << c.name << ": " << r->body;
    }
  }
}

// The cases are an argument too few, text for a number, text that is no time, text for a boolean,
// and an argument too many.
TEST_F(ServiceOperationsTest, ArgumentsThatDoNotFitAreRefusedBeforeTheOperationRuns) {
  const std::pair<std::string, std::string> bad[] = {
      {"List", R"([{"kind":"inbox"}, 0])"},
      {"List", R"([{"kind":"inbox"}, "zero", 50])"},
      {"Remind", R"([["1"], "not a time"])"},
      {"DiscussionDone", R"(["d1", "yes"])"},
      {"SearchChips", R"([1])"},
  };
  for (const auto& [name, args] : bad) {
    auto r = call(name, args);
    ASSERT_TRUE(r);
    // With fitting arguments List answers 200 and the ended-session error, so a 400 shows that the
    // call was stopped before reaching it.
    EXPECT_EQ(r->status, 400) << name << " " << args << ": " << r->body;
  }
  // An unknown name gets its own status, distinct from bad arguments.
  auto missing = call("Nothing", "[]");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
}

TEST_F(ServiceOperationsTest, UploadedFilesBecomePickedAttachmentsAndFoldersAreSkipped) {
  std::string path = dir_ + "/a.txt";
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs("hi", f);
  // Closing flushes the two bytes to disk, which the size check below relies on.
  fclose(f);
  // `dir_` is an existing folder, so this mixes a usable path with one to be skipped.
  auto picked = PickUploaded(*service_, {path, dir_});
  ASSERT_TRUE(picked.ok());
  ASSERT_EQ(picked->size(), 1u);
  EXPECT_EQ((*picked)[0]["filename"], "a.txt");
  EXPECT_EQ((*picked)[0]["size"], 2);
}

}  // namespace
}  // namespace zem::bridge
