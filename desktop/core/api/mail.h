/*
 * Declares free functions that make one logical server call through the given client and return
 * when it has finished or failed. The client may renew its token and repeat a refused request
 * within that call. Failures come back in the Result or Status, so check it before using the
 * value.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <absl/time/time.h>

#include "core/client/client.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/models/mail.h"
#include "core/models/sending.h"

// The mail endpoints: mailboxes, labels, messages, threads, search, message actions and reminders.
namespace zem::api {

using Ids = std::vector<std::string>;

// An answer without the "mailboxes" key gives an empty list, not an error.
Result<std::vector<models::Mailbox>> Mailboxes(client::Client& c, const Context& ctx);
// A page of one mailbox; `peer` (when not empty) asks for that mailbox's related messages too.
Result<models::MessagePage> Messages(client::Client& c, const Context& ctx, const std::string& mailbox,
                                     int64_t offset, int64_t limit, const std::string& peer);
Result<std::vector<models::MailLabel>> Labels(client::Client& c, const Context& ctx);
// Offset and limit are sent as given, with no range check.
Result<models::MessagePage> LabelMessages(client::Client& c, const Context& ctx, const std::string& label,
                                          int64_t offset, int64_t limit);
Result<models::Message> Message(client::Client& c, const Context& ctx, const std::string& mailbox,
                                const std::string& id);
// The thread is looked up by its subject within one mailbox, not by a message id.
Result<models::Thread> Thread(client::Client& c, const Context& ctx, const std::string& mailbox,
                              const std::string& subject);
// The string holds raw bytes and may contain zeros, so use its size, not a terminator.
Result<std::string> Attachment(client::Client& c, const Context& ctx, const std::string& mailbox,
                               const std::string& id, int64_t index);
Result<models::SearchPage> Search(client::Client& c, const Context& ctx, const std::string& query,
                                  int64_t offset, int64_t limit);

// The result comes from the server's answer and is not checked against `ids`.
Result<std::vector<models::MovedMessage>> Move(client::Client& c, const Context& ctx, const Ids& ids,
                                               const std::string& destination);
// One call can both add and remove, and applies the same change to every id.
Status SetFlags(client::Client& c, const Context& ctx, const Ids& ids, const std::vector<std::string>& add,
                const std::vector<std::string>& remove);
Status ApplyLabels(client::Client& c, const Context& ctx, const Ids& ids, const std::vector<std::string>& add,
                   const std::vector<std::string>& remove);
Status Remind(client::Client& c, const Context& ctx, const Ids& ids, absl::Time at);
Result<std::vector<models::Reminder>> Reminders(client::Client& c, const Context& ctx);
// Takes the id of a reminder, not that of the message it concerns.
Status CancelReminder(client::Client& c, const Context& ctx, const std::string& id);

}  // namespace zem::api
