#pragma once

#include <string>
#include <string_view>

namespace zem::address {

// A "mailto:" link cut down to what a compose window needs: the address part and the fields to, cc, bcc,
// subject and body (named in any case, percent-encoded or not), in their order and as written. Every other
// field, such as one that asks the mailer to attach a file, and the fragment are dropped.
std::string MailtoForCompose(std::string_view url);

}  // namespace zem::address
