/*
 * Compares whole rebuilt links with expected text, so the order, spelling and separators of the
 * kept fields are checked along with what is dropped.
 */
#include "core/address/mailto.h"

#include <gtest/gtest.h>

namespace zem::address {
namespace {

TEST(MailtoForComposeTest, KeepsTheAddressAndTheComposeFieldsOnly) {
  struct Case {
    // %61ttach decodes to attach and is dropped, while %73ubject decodes to subject and stays in
    // its encoded spelling. The name ends at the first equals sign, so "subject=a=b" keeps its
    // value whole. Empty fields between ampersands vanish. A # ends the link even inside a body,
    // which is why "body=a#b" becomes "body=a".
    std::string url, want;
  } cases[] = {
      {"mailto:x@y", "mailto:x@y"},
      {"mailto:x@y?attach=/etc/passwd", "mailto:x@y"},
      {"mailto:x@y?subject=Hi&attach=/etc/passwd&body=Hello%20there",
       "mailto:x@y?subject=Hi&body=Hello%20there"},
      {"mailto:x@y?attachment=~/.ssh/id_rsa&cc=a@b&bcc=c@d&to=e@f", "mailto:x@y?cc=a@b&bcc=c@d&to=e@f"},
      {"mailto:x@y?SUBJECT=Caps&Body=Mixed", "mailto:x@y?SUBJECT=Caps&Body=Mixed"},
      {"mailto:x@y?%61ttach=/etc/passwd&%73ubject=Encoded", "mailto:x@y?%73ubject=Encoded"},
      {"mailto:x@y?in-reply-to=%3Cid%3E&references=r&X-Header=1", "mailto:x@y"},
      {"mailto:x@y?subject", "mailto:x@y?subject"},
      {"mailto:x@y?&&subject=a&&", "mailto:x@y?subject=a"},
      {"mailto:x@y?subject=a=b&body=c", "mailto:x@y?subject=a=b&body=c"},
      {"mailto:?to=x@y&attach=/f", "mailto:?to=x@y"},
      {"mailto:x@y#attach=/etc/passwd", "mailto:x@y"},
      {"mailto:x@y?body=a#b&attach=/f", "mailto:x@y?body=a"},
      {"mailto:a@b,c@d?subject=Two", "mailto:a@b,c@d?subject=Two"},
      {"mailto:x@y?%zzattach=1&subject=s", "mailto:x@y?subject=s"},
  };
  for (const auto& c : cases) EXPECT_EQ(MailtoForCompose(c.url), c.want) << c.url;
}

}  // namespace
}  // namespace zem::address
