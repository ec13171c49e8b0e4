/*
 * Builds the draft for answering or forwarding a message. ReplyDraft parses the address headers,
 * picks recipients by mode, removes repeats through dedupe, then chooses the quote style and
 * subject. The body is left empty for the user's own text, with the original placed in Quoted.
 */
#include "core/drafts/reply.h"

#include "core/common/unicode.h"
#include "core/conversations/subject.h"
#include "core/dates/dates.h"
#include "core/text/plain_text.h"

namespace zem::drafts {
namespace {

using address::Address;

// The header values are copied as received, not parsed, and the body gets no "> " marks.
std::string quoteForward(const models::Message& m, const std::string& date, const std::string& body) {
  std::string out = "---------- Forwarded message ----------\n";
  out += "From: " + m.From + "\n";
  out += "Date: " + date + "\n";
  out += "Subject: " + m.Subject + "\n";
  out += "To: " + m.To + "\n";
  out += "\n";
  out += body;
  return out;
}

// Lines are split at "\n" only, so a carriage return stays at its line's end.
std::string quoteReply(const Address& sender, const std::string& date, std::string_view body) {
  std::string out = "On " + date + ", " + sender.DisplayName() + " wrote:";
  size_t start = 0;
  while (true) {
    const size_t end = body.find('\n', start);
    // The prefix is written before looking for the end, so an empty body still gives one "> " line
    // and "Hi\n" gives "> Hi" followed by an empty "> ".
    out += "\n> ";
    out += body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace

std::vector<Address> dedupe(const std::vector<Address>& list, std::string_view meLower,
                            const absl::flat_hash_set<std::string>& taken) {
  std::vector<Address> out;
  absl::flat_hash_set<std::string> kept;
  for (const Address& a : list) {
    std::string lower = text::ToLower(a.Email);
    if (lower == meLower || taken.contains(lower)) continue;
    // The insert fails for an address already kept, so the first spelling and name win.
    if (!kept.insert(std::move(lower)).second) continue;
    out.push_back(a);
  }
  return out;
}

std::string ReplySubject(std::string_view subject) {
  const std::string base = conversations::BaseSubject(subject);
  return base.empty() ? std::string() : "Re: " + base;
}

std::string ForwardSubject(std::string_view subject) {
  return "Fwd: " + conversations::BaseSubject(subject);
}

Draft ReplyDraft(std::string_view mode, std::string_view me, absl::TimeZone tz,
                 const models::Message& message) {
  const std::string meLower = text::ToLower(me);
  const Address sender = address::ParseAddress(message.From);
  std::vector<Address> to = address::ParseAddressList(message.To);
  std::vector<Address> cc = address::ParseAddressList(message.Cc);
  // When the viewer wrote the message, a reply goes to its recipients instead of back to the
  // viewer.
  const bool own = text::ToLower(sender.Email) == meLower;

  Draft d;
  if (mode == kReply) {
    d.To = own ? std::move(to) : std::vector<Address>{sender};
  } else if (mode == kReplyAll) {
    // Placed first so that the sender leads the list and, if also named in To, keeps the entry
    // from the From header.
    if (!own) to.insert(to.begin(), sender);
    d.To = std::move(to);
    d.Cc = std::move(cc);
  }
  // To has to be final before its addresses are collected, because Cc then drops those already in
  // To.
  d.To = dedupe(d.To, meLower);
  absl::flat_hash_set<std::string> taken;
  for (const Address& a : d.To) taken.insert(text::ToLower(a.Email));
  d.Cc = dedupe(d.Cc, meLower, taken);

  const std::string body =
      text::IsBlank(message.BodyText) ? text::PlainText(message.BodyHTML) : message.BodyText;
  const std::string date = dates::FullDate(message.Date, tz);
  if (mode == kForward) {
    d.Quoted = quoteForward(message, date, body);
    d.Subject = ForwardSubject(message.Subject);
  } else {
    d.Quoted = quoteReply(sender, date, body);
    d.Subject = ReplySubject(message.Subject);
    d.InReplyTo = message.MessageID;
  }
  return d;
}

}  // namespace zem::drafts
