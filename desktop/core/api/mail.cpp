/*
 * Maps each mail operation to a path, a query or JSON body, and the shape of its answer. Lists
 * that arrive under a single key go through FetchWrapped, pages and single objects through Fetch,
 * attachments through `Data`, and actions without a result through `Do`. Errors from the client
 * are returned unchanged. Path segments taken from arguments are escaped here, since the client
 * appends a path as it stands.
 */
#include "core/api/mail.h"

#include "core/api/endpoint.h"

namespace zem::api {
namespace {

constexpr char kMailboxes[] = "mailboxes";
constexpr char kLabels[] = "labels";
constexpr char kMessages[] = "messages";
constexpr char kReminders[] = "reminders";

// Callers append their own suffix to this prefix, so the mailbox must already be escaped: a "/" in
// it becomes "%2F" and cannot start a new segment.
std::string mailboxPath(const std::string& mailbox) {
  return "api/mailboxes/" + pathEscape(mailbox);
}

// Flags and labels share this body and differ only in path. An empty `add` or `remove` is still
// sent, as [].
Status postIds(client::Client& c, const Context& ctx, const std::string& path, const Ids& ids,
               const std::vector<std::string>& add, const std::vector<std::string>& remove) {
  return c.Do(ctx, Send("POST", path, {{"message_ids", ids}, {"add", add}, {"remove", remove}}));
}

}  // namespace

Result<std::vector<models::Mailbox>> Mailboxes(client::Client& c, const Context& ctx) {
  return FetchWrapped<std::vector<models::Mailbox>, kMailboxes>(c, ctx, Get("api/mailboxes"));
}

Result<models::MessagePage> Messages(client::Client& c, const Context& ctx, const std::string& mailbox,
                                     int64_t offset, int64_t limit, const std::string& peer) {
  client::Query q = page(offset, limit);
  // An empty peer leaves the key out altogether instead of sending "peer=".
  if (!peer.empty()) q["peer"] = {peer};
  return Fetch<models::MessagePage>(c, ctx, Get(mailboxPath(mailbox) + "/messages", std::move(q)));
}

Result<std::vector<models::MailLabel>> Labels(client::Client& c, const Context& ctx) {
  return FetchWrapped<std::vector<models::MailLabel>, kLabels>(c, ctx, Get("api/labels"));
}

// For label "a b", offset 50 and limit 25 the request is
// "api/labels/a%20b/messages?limit=25&offset=50"; the query map puts "limit" first.
Result<models::MessagePage> LabelMessages(client::Client& c, const Context& ctx, const std::string& label,
                                          int64_t offset, int64_t limit) {
  return Fetch<models::MessagePage>(
      c, ctx, Get("api/labels/" + pathEscape(label) + "/messages", page(offset, limit)));
}

Result<models::Message> Message(client::Client& c, const Context& ctx, const std::string& mailbox,
                                const std::string& id) {
  return Fetch<models::Message>(
      c, ctx, Get(mailboxPath(mailbox) + "/messages/" + pathEscape(id), {{"raw", {"false"}}}));
}

Result<models::Thread> Thread(client::Client& c, const Context& ctx, const std::string& mailbox,
                              const std::string& subject) {
  // In the body: a subject has no length limit, a URL does.
  return Fetch<models::Thread>(
      c, ctx, Send("POST", mailboxPath(mailbox) + "/thread", nlohmann::ordered_json{{"subject", subject}}));
}

// Uses `Data` because the answer is the file's content, not JSON to decode. The index is a decimal
// number and needs no escaping.
Result<std::string> Attachment(client::Client& c, const Context& ctx, const std::string& mailbox,
                               const std::string& id, int64_t index) {
  return c.Data(ctx, Get(mailboxPath(mailbox) + "/messages/" + pathEscape(id) + "/attachments/" +
                         std::to_string(index)));
}

Result<models::SearchPage> Search(client::Client& c, const Context& ctx, const std::string& query,
                                  int64_t offset, int64_t limit) {
  client::Query q = page(offset, limit);
  // The text goes in as typed; the client form-encodes it when it builds the URL, so escaping it
  // here would encode it twice.
  q["q"] = {query};
  return Fetch<models::SearchPage>(c, ctx, Get("api/search", std::move(q)));
}

// Unlike the other message actions this one reads its answer, the list under "messages".
Result<std::vector<models::MovedMessage>> Move(client::Client& c, const Context& ctx, const Ids& ids,
                                               const std::string& destination) {
  return FetchWrapped<std::vector<models::MovedMessage>, kMessages>(
      c, ctx, Send("POST", "api/messages/move", {{"message_ids", ids}, {"destination", destination}}));
}

Status SetFlags(client::Client& c, const Context& ctx, const Ids& ids, const std::vector<std::string>& add,
                const std::vector<std::string>& remove) {
  return postIds(c, ctx, "api/messages/flags", ids, add, remove);
}

Status ApplyLabels(client::Client& c, const Context& ctx, const Ids& ids, const std::vector<std::string>& add,
                   const std::vector<std::string>& remove) {
  return postIds(c, ctx, "api/messages/labels", ids, add, remove);
}

// The time passes through models::ApiTime, the same conversion the calendar queries use.
Status Remind(client::Client& c, const Context& ctx, const Ids& ids, absl::Time at) {
  return c.Do(
      ctx, Send("POST", "api/messages/remind", {{"message_ids", ids}, {"remind_at", models::ApiTime(at)}}));
}

Result<std::vector<models::Reminder>> Reminders(client::Client& c, const Context& ctx) {
  return FetchWrapped<std::vector<models::Reminder>, kReminders>(c, ctx, Get("api/reminders"));
}

Status CancelReminder(client::Client& c, const Context& ctx, const std::string& id) {
  return c.Do(ctx, Delete("api/reminders/" + pathEscape(id)));
}

}  // namespace zem::api
