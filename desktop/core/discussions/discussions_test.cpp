/*
 * Checks the discussion calls against a fake server, from the path text up to the decoded result.
 * One table fixes the method, path, query and body that go out for each endpoint. A separate test
 * covers what comes back: which refusals turn into empty lists and which stay errors.
 */
#include "core/discussions/discussions.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/client/client_test_support.h"

namespace zem::discussions {
namespace {

using zem::testing::ClientFixture;
using zem::testing::drop;
using zem::testing::ExpectWires;
using zem::testing::Reply;
using zem::testing::Wire;

TEST(DiscussionPath, EscapesTheIdAndJoinsTheParts) {
  EXPECT_EQ(discussionPath("d1"), "api/discussions/d1");
  // The id's slash is escaped while "c%2F2" comes through unchanged, which proves that parts are
  // not escaped a second time.
  EXPECT_EQ(discussionPath("d/1", {"comments", "c%2F2"}), "api/discussions/d%2F1/comments/c%2F2");
  EXPECT_EQ(discussionPath("d 1", {"messages", "m1", "attachments", "3"}),
            "api/discussions/d%201/messages/m1/attachments/3");
}

TEST(DiscussionEndpoints, SendTheirMethodPathQueryAndBody) {
  const Context ctx;
  // A row holds a label, the call, then the expected method, path, query and body. Calls that
  // return a Result are wrapped in drop, while those that return a Status are used directly. The
  // inbox row expects "inbox" before "limit" although the code sets the limit first, and the other
  // list row expects no inbox key.
  const Wire cases[] = {
      {"Directory", [&](auto& c) { return drop(Directory(c, ctx)); }, "GET", "/api/org/directory", "", ""},
      {"Discussions of the inbox", [&](auto& c) { return drop(Discussions(c, ctx, true, 20)); }, "GET",
       "/api/discussions", "inbox=true&limit=20", ""},
      {"Discussions, all", [&](auto& c) { return drop(Discussions(c, ctx, false, 5)); }, "GET",
       "/api/discussions", "limit=5", ""},
      {"Discussion", [&](auto& c) { return drop(Discussion(c, ctx, "d/1")); }, "GET",
       "/api/discussions/d%2F1", "", ""},
      {"DiscussionMessage", [&](auto& c) { return drop(DiscussionMessage(c, ctx, "d1", "m/2")); }, "GET",
       "/api/discussions/d1/messages/m%2F2", "", ""},
      {"DiscussionAttachment", [&](auto& c) { return drop(DiscussionAttachment(c, ctx, "d1", "m2", 3)); },
       "GET", "/api/discussions/d1/messages/m2/attachments/3", "", ""},
      {"StartDiscussion without mentions",
       [&](auto& c) { return drop(StartDiscussion(c, ctx, "m1", "Look", {})); }, "POST", "/api/discussions",
       "", R"({"message_id":"m1","body":"Look","mentions":[]})"},
      {"PostComment", [&](auto& c) { return drop(PostComment(c, ctx, "d1", "Hi @ann", {"u1"})); }, "POST",
       "/api/discussions/d1/comments", "", R"({"body":"Hi @ann","mentions":["u1"]})"},
      {"EditComment", [&](auto& c) { return drop(EditComment(c, ctx, "d/1", "c/2", "Fixed", {})); }, "PATCH",
       "/api/discussions/d%2F1/comments/c%2F2", "", R"({"body":"Fixed","mentions":[]})"},
      {"DeleteComment", [&](auto& c) { return DeleteComment(c, ctx, "d1", "c 2"); }, "DELETE",
       "/api/discussions/d1/comments/c%202", "", ""},
      {"SetDiscussionDone false", [&](auto& c) { return SetDiscussionDone(c, ctx, "d1", false); }, "POST",
       "/api/discussions/d1/done", "", R"({"done":false})"},
      {"SetDiscussionDone true", [&](auto& c) { return SetDiscussionDone(c, ctx, "d1", true); }, "POST",
       "/api/discussions/d1/done", "", R"({"done":true})"},
      {"RemoveDiscussionMember", [&](auto& c) { return RemoveDiscussionMember(c, ctx, "d1", "u/1"); },
       "DELETE", "/api/discussions/d1/members/u%2F1", "", ""},
  };
  ClientFixture f;
  // One empty object answers all the calls here, so the rows test what is sent and say nothing
  // about decoded fields.
  f.server.otherwise(Reply::Json(200, "{}"));
  // A fatal failure inside a helper function ends just that helper; this macro makes it end the
  // test too.
  ASSERT_NO_FATAL_FAILURE(ExpectWires(f, cases));
}

TEST(DiscussionEndpoints, ForbiddenListsAreEmptyButOtherRefusalsAreErrors) {
  ClientFixture f;
  // One refusal carries an error text and the next an empty body, so the two lists show that the
  // status alone decides.
  f.server.on("GET", "/api/org/directory", Reply::Json(403, R"({"error":"no organisation"})"));
  f.server.on("GET", "/api/discussions", Reply::Json(403, ""));
  // The same 403 on a single discussion has to stay an error, with the text taken from the reply's
  // "error" field.
  f.server.on("GET", "/api/discussions/d1", Reply::Json(403, R"({"error":"not a member"})"));

  auto directory = Directory(*f.client, Context());
  ASSERT_TRUE(directory.ok());
  EXPECT_TRUE(directory->empty());
  auto list = Discussions(*f.client, Context(), true, 20);
  ASSERT_TRUE(list.ok());
  EXPECT_TRUE(list->empty());
  auto one = Discussion(*f.client, Context(), "d1");
  ASSERT_FALSE(one.ok());
  EXPECT_EQ(one.error().status, 403);
  EXPECT_EQ(one.error().text(), "not a member");

  // Registering the route again replaces its earlier 403, so the next call sees a 500, which must
  // not be hidden as an empty list.
  f.server.on("GET", "/api/org/directory", Reply::Json(500, ""));
  auto failed = Directory(*f.client, Context());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().status, 500);

  // The list is read from under "entries", and Name() gives the display name without its
  // surrounding spaces.
  f.server.on(
      "GET", "/api/org/directory",
      Reply::Json(200, R"({"entries":[{"id":"u1","email":"ann@x.test","display_name":"  Ann Lee "}]})"));
  auto entries = Directory(*f.client, Context());
  ASSERT_TRUE(entries.ok());
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].Name(), "Ann Lee");
}

}  // namespace
}  // namespace zem::discussions
