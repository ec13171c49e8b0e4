/*
 * Checks which leading prefixes are taken off a subject and which look-alikes stay, through the
 * function that returns a string.
 */
#include "core/conversations/subject.h"

#include <gtest/gtest.h>

namespace zem::conversations {
namespace {

// Outer trimming covers Unicode spaces, but the gap between prefixes does not. In the last case
// "Re:" goes, the match stops at the no-break space, and the final trim removes that space,
// leaving "Fwd: Lunch".
TEST(BaseSubjectTest, StripsReplyAndForwardPrefixes) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"Lunch", "Lunch"},
      {"Re: lunch", "lunch"},
      {"RE: Fwd: LUNCH", "LUNCH"},
      {"re:re:RE:  Fw :fwd:Lunch", "Lunch"},
      {"  Re :\tLunch  ", "Lunch"},
      {"\u00a0Re: Lunch\u2003", "Lunch"},
      {" \u00a0 Re: Caf\u00e9 \u2003\t", "Caf\u00e9"},
      {"\u00e9t\u00e9", "\u00e9t\u00e9"},
      {"Re:", ""},
      {"Re: Fwd:   ", ""},
      {"", ""},
      {"   ", ""},
      // Only leading prefixes, and only these three.
      {"Lunch Re: plans", "Lunch Re: plans"},
      {"[team] Re: Lunch", "[team] Re: Lunch"},
      {"AW: Lunch", "AW: Lunch"},
      {"Fwdd: Lunch", "Fwdd: Lunch"},
      {"Re Lunch", "Re Lunch"},
      {"Reply: Lunch", "Reply: Lunch"},
      {"Re[2]: Lunch", "Re[2]: Lunch"},
      // Between prefixes only ASCII white space counts.
      {"Re:\u00a0Fwd: Lunch", "Fwd: Lunch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(BaseSubject(c.in), c.want);
  }
}

}  // namespace
}  // namespace zem::conversations
