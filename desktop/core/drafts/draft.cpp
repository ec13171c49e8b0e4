/*
 * Answers questions about a draft and turns it into a compose request. Request leans on formatAll
 * for its three recipient headers, and nothing here changes the draft.
 */
#include "core/drafts/draft.h"

#include "core/common/unicode.h"

namespace zem::drafts {

bool Draft::IsEmpty() const {
  return text::IsBlank(Body);
}

bool Draft::CanSend() const {
  const bool hasRecipient = !To.empty() || !Cc.empty() || !Bcc.empty();
  return hasRecipient && (!text::IsBlank(Body) || !Quoted.empty());
}

models::ComposeRequest Draft::Request(std::vector<models::OutgoingAttachment> attachments,
                                      models::OptionalTime sendAt) const {
  models::ComposeRequest r;
  r.To = formatAll(To);
  r.Cc = formatAll(Cc);
  r.Bcc = formatAll(Bcc);
  r.Subject = Subject;
  // The body is not trimmed first, so "Hi\n" with a quote has three line feeds before the quoted
  // text.
  r.Body = Quoted.empty() ? Body : Body + "\n\n" + Quoted;
  r.InReplyTo = InReplyTo;
  r.Attachments = std::move(attachments);
  r.SendAt = sendAt;
  return r;
}

std::string Draft::RecipientSummary() const {
  std::vector<std::string> names;
  names.reserve(To.size() + Cc.size());
  // Bcc is left out, so a draft with blind copies alone has an empty summary.
  for (const auto* list : {&To, &Cc}) {
    for (const address::Address& a : *list)
      names.push_back(a.Name.empty() ? a.Email : address::FirstName(a.Name));
  }
  switch (names.size()) {
    case 0:
      return {};
    case 1:
      return names[0];
    case 2:
      return names[0] + " & " + names[1];
    default:
      // Two names are shown, so four recipients give "2 more" and three give "1 more".
      return names[0] + ", " + names[1] + " & " + std::to_string(names.size() - 2) + " more";
  }
}

std::string formatAll(const std::vector<address::Address>& addresses) {
  std::string out;
  for (const address::Address& a : addresses) {
    if (!out.empty()) out += ", ";
    out += a.Formatted();
  }
  return out;
}

}  // namespace zem::drafts
