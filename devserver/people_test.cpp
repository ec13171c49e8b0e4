/*
 * Checks what the people lookup answers for a correspondent, a role address, a colleague and a
 * stranger. The test signs up three users and delivers two messages to one of them before any
 * lookup, because a correspondent is expected to be known only to the user who had the mail.
 */
#include "devserver/test_fixture.h"

namespace zem::devserver::testing {
namespace {

class PeopleTest : public DevServerTest {};

TEST_F(PeopleTest, CorrespondentsAndColleaguesAreKnown) {
  Session mara = signUp("mara");
  Session theo = signUp("theo");
  Session olga = signUp("olga", "Other Org");
  std::string id = deliver(mara.email, "Hello", "Lena Fischer <lena@northwind.example>");
  deliver(mara.email, "News", "News <newsletter@weekly.example>");

  Json lena = body(get("/api/people/lena@northwind.example", mara.token));
  EXPECT_EQ(lena["name"], "Lena Fischer");
  EXPECT_EQ(lena["colleague"], false);
  EXPECT_EQ(lena["role_address"], false);
  EXPECT_EQ(lena["phones"], Json::array());
  ASSERT_EQ(lena["recent"].size(), 1u);
  EXPECT_EQ(lena["recent"][0]["id"], id);
  EXPECT_EQ(lena["avatar"], "");

  EXPECT_EQ(body(get("/api/people/newsletter@weekly.example", mara.token))["role_address"], true);
  // Upper case on purpose: the lookup has to match addresses without regard to case.
  Json colleague = body(get("/api/people/THEO@zem.example", mara.token));
  EXPECT_EQ(colleague["colleague"], true);
  EXPECT_EQ(colleague["company"], "Zem Labs");
  // olga shares theo's mail domain but signed up under another organisation, so the domain alone
  // must not make a colleague.
  EXPECT_EQ(body(get("/api/people/olga@zem.example", mara.token))["colleague"], false);

  EXPECT_EQ(get("/api/people/stranger@nowhere.example", mara.token)->status, 404);
  EXPECT_EQ(get("/api/people/lena@northwind.example", olga.token)->status, 404) << "not olga's correspondent";
  EXPECT_EQ(get("/api/people/lena@northwind.example/avatar", mara.token)->status, 404);
}

}  // namespace
}  // namespace zem::devserver::testing
