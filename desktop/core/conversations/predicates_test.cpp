/*
 * Checks the flag, label and user name predicates on small hand-made records, with near misses
 * that a looser comparison would accept.
 */
#include "core/conversations/predicates.h"

#include <gtest/gtest.h>

namespace zem::conversations {
namespace {

// Wrong case, a missing backslash or a trailing space makes a flag a different one. A starred
// message can still be unread, as the "\Flagged" case shows.
TEST(PredicatesTest, FlagsAreComparedExactly) {
  struct Case {
    std::vector<std::string> flags;
    bool unread;
    bool starred;
  };
  const Case cases[] = {
      {{}, true, false},
      {{"\\Seen"}, false, false},
      {{"\\Flagged"}, true, true},
      {{"\\Answered", "\\Seen", "\\Flagged"}, false, true},
      {{"\\seen", "\\FLAGGED"}, true, false},
      {{"Seen", "Flagged"}, true, false},
      {{"\\Seen "}, true, false},
  };
  for (const Case& c : cases) {
    models::MessageSummary m;
    m.Flags = c.flags;
    SCOPED_TRACE(testing::PrintToString(c.flags));
    EXPECT_EQ(IsUnread(m), c.unread);
    EXPECT_EQ(IsStarred(m), c.starred);
  }
}

// A no-break space counts as blank too, so the second query is still no saved search.
TEST(PredicatesTest, SmartLabelHasANonBlankQuery) {
  models::MailLabel label;
  EXPECT_FALSE(IsSmart(label));
  label.Query = " \t\u00a0";
  EXPECT_FALSE(IsSmart(label));
  label.Query = "from:ann";
  EXPECT_TRUE(IsSmart(label));
}

// The ideographic space U+3000 is blank as well, while " Ann " is kept with its spaces.
TEST(PredicatesTest, UserNameFallsBackToEmailWhenDisplayNameBlank) {
  struct Case {
    std::string display;
    std::string want;
  };
  const Case cases[] = {
      {"Ann Lee", "Ann Lee"},
      {" Ann ", " Ann "},
      {"", "ann@example.com"},
      {"  \u3000", "ann@example.com"},
  };
  for (const Case& c : cases) {
    models::User u;
    u.Email = "ann@example.com";
    u.DisplayName = c.display;
    EXPECT_EQ(Name(u), c.want) << c.display;
  }
}

}  // namespace
}  // namespace zem::conversations
