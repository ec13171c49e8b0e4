#pragma once

#include <httplib.h>

#include <vector>

#include "core/models/calendar.h"
#include "core/models/mail.h"
#include "core/models/sending.h"
#include "devserver/app.h"
#include "devserver/mail_store.h"
#include "devserver/server.h"

// Each area of the API registers its own routes.
namespace zem::devserver {

void RegisterAuthRoutes(httplib::Server& http, App& app);
void RegisterMailRoutes(httplib::Server& http, App& app);
void RegisterActionRoutes(httplib::Server& http, App& app);
void RegisterComposeRoutes(httplib::Server& http, App& app);
void RegisterPeopleRoutes(httplib::Server& http, App& app);
void RegisterCalendarRoutes(httplib::Server& http, App& app);
void RegisterDiscussionRoutes(httplib::Server& http, App& app);

// Creates the user with its mailboxes and system labels; the caller holds the lock in a transaction.
CreatedUser InsertUser(Db& db, const NewUser& user);

// Work that falls due with time: reminders coming back and scheduled sends going out.
void FireDueReminders(App& app, Changes& changes);
void FireDueSends(App& app, Changes& changes);

// Delivery of a message from outside to a local user's INBOX; its id.
int64_t DeliverIncoming(App& app, const UserRow& to, const std::string& from, const std::string& subject,
                        const std::string& body_text, const std::string& body_html, Changes& changes);

std::optional<UserRow> FindUserByEmail(Db& db, const std::string& email);

// Request bodies read and checked as their routes do before anything is stored; ApiError (400) otherwise.
struct Outgoing {
  models::ComposeRequest request;
  std::vector<StoredAttachment> attachments;
  std::vector<Address> recipients;
};
Outgoing ReadCompose(const Json& body);
models::NewEvent ReadNewEvent(const Json& body);
models::NewInvitee ReadNewInvitee(const Json& body);

}  // namespace zem::devserver

namespace zem::devserver {

// The brief discussion records of the user's discussions on the conversation `key`.
std::vector<models::ThreadDiscussion> ThreadDiscussions(Db& db, int64_t user_id, const std::string& key);

// One page of the user's messages that `query` selects, newest first, with the total count.
struct SearchResult {
  std::vector<models::MessageSummary> messages;
  int64_t count = 0;
};
SearchResult RunSearch(Db& db, int64_t user_id, const std::string& query, int64_t limit, int64_t offset);
// Total and unread counts of a query, for smart labels.
std::pair<int64_t, int64_t> CountSearch(Db& db, int64_t user_id, const std::string& query);

}  // namespace zem::devserver
