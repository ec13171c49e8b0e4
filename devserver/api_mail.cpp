// Reading mail: mailboxes, pages with their peer messages, labels and smart labels, messages,
// threads, attachments, search and contact suggestions.
#include "core/models/mailbox_names.h"
#include "core/models/people.h"
#include "devserver/mail_store.h"
#include "devserver/records.h"
#include "devserver/routes.h"
#include "devserver/search_query.h"

namespace zem::devserver {

namespace {

constexpr int64_t kMaxPage = 500;

// Binds values from position first on, with the type held in each variant choosing between integer
// and text. It does not return the next free position, so callers work that out from
// params.size().
void bindParams(Stmt& s, const std::vector<SqlParam>& params, int first = 1) {
  int i = first;
  for (const auto& p : params) {
    if (std::holds_alternative<int64_t>(p)) {
      s.bind(i++, std::get<int64_t>(p));
    } else {
      s.bind(i++, std::get<std::string>(p));
    }
  }
}

// An unknown name and a mailbox the user does not have both end in the same 404. MailboxId is
// asked only about names that passed the check.
int64_t mailboxOrNotFound(Db& db, const UserRow& user, const std::string& name) {
  auto id = IsMailboxName(name) ? MailboxId(db, user.id, name) : std::nullopt;
  if (!id) NotFound("mailbox " + name);
  return *id;
}

void mailboxes(App& app, httplib::Response& res, const UserRow& user) {
  std::vector<models::Mailbox> list;
  for (auto name : models::kMailboxNames) {
    // Dereferenced unchecked: each user must have a mailbox for every name in kMailboxNames.
    int64_t id = *MailboxId(app.db, user.id, name);
    // In SQLite seen = 0 yields 1 or 0, so the sum counts unread messages. Over no rows it is
    // NULL, which coalesce turns into 0. Snoozed messages are in neither number.
    auto s = app.db.prepare(
        "SELECT count(*), coalesce(sum(seen = 0), 0) FROM messages WHERE mailbox_id = ? AND snoozed = 0");
    s.bind(1, id);
    s.step();
    list.push_back({std::string(name), std::string(name), s.i64(0), s.i64(1)});
  }
  SendJson(res, 200, Json{{"mailboxes", WriteRecord(list)}});
}

// Returns one page of a mailbox and, when a peer is named, the peer's messages from the same
// conversations, such as replies in Sent beside the Inbox.
void messagesPage(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user) {
  std::string name = req.matches[1];
  int64_t mailbox = mailboxOrNotFound(app.db, user, name);
  int64_t limit = IntParam(req, "limit", 50, 1, kMaxPage);
  int64_t offset = IntParam(req, "offset", 0, 0, INT64_MAX / 2);
  std::string peer = QueryParam(req, "peer");
  std::optional<int64_t> peer_id;
  if (!peer.empty()) {
    // An unknown peer is a bad parameter and gives 400, whereas an unknown mailbox in the path
    // gives 404.
    if (!IsMailboxName(peer)) Refuse(400, "unknown peer mailbox " + peer);
    peer_id = MailboxId(app.db, user.id, peer);
  }
  models::MessagePage page;
  Json keys = Json::array();
  {
    // base_subject is added at the end, as column 14, so the columns SummaryFromRow reads stay
    // where they are in the other queries.
    auto s = app.db.prepare(
        "SELECT m.id, m.uid, m.subject, m.from_text, m.to_text, m.date, m.size, m.seen, m.flagged, "
        "m.other_flags, m.snippet, m.has_attachments, mb.name, m.message_id, m.base_subject FROM messages m "
        "JOIN mailboxes mb ON mb.id = m.mailbox_id WHERE m.mailbox_id = ? AND m.snoozed = 0 "
        "ORDER BY m.date DESC, m.id DESC LIMIT ? OFFSET ?");
    s.bindAll(mailbox, limit, offset);
    while (s.step()) {
      page.Messages.push_back(SummaryFromRow(app.db, s));
      // Messages with an empty base subject supply no key; otherwise they would be related to all
      // of the peer's messages that have none either.
      if (!s.text(14).empty()) keys.push_back(s.text(14));
    }
  }
  // With a peer the page always says which of its mail is related, [] when none is.
  const bool with_related = peer_id && *peer_id != mailbox;
  // Without keys nothing could match, so the query is skipped and Related stays empty. Naming the
  // mailbox itself as its peer counts as having no peer.
  if (with_related && !keys.empty()) {
    // The keys travel as one JSON array that json_each unpacks, so the SQL stays the same however
    // many there are. There is no LIMIT: related mail is returned in full, not page by page.
    auto s = app.db.prepare(
        "SELECT m.id, m.uid, m.subject, m.from_text, m.to_text, m.date, m.size, m.seen, m.flagged, "
        "m.other_flags, m.snippet, m.has_attachments, mb.name, m.message_id FROM messages m "
        "JOIN mailboxes mb ON mb.id = m.mailbox_id WHERE m.mailbox_id = ? AND m.snoozed = 0 "
        "AND m.base_subject IN (SELECT value FROM json_each(?)) ORDER BY m.date DESC, m.id DESC");
    s.bindAll(*peer_id, keys.dump());
    while (s.step()) page.Related.push_back(SummaryFromRow(app.db, s));
  }
  // Counts the whole mailbox, not the page, so with 120 messages and a limit of 50 Count is still
  // 120.
  auto c = app.db.prepare(
      "SELECT count(*), coalesce(sum(seen = 0), 0) FROM messages WHERE mailbox_id = ? AND snoozed = 0");
  c.bind(1, mailbox);
  c.step();
  page.Count = c.i64(0);
  page.Unseen = c.i64(1);
  page.Limit = limit;
  page.Offset = offset;
  using P = models::MessagePage;
  // Related is named only when a peer was used, so a client can tell an empty result from a
  // request without a peer.
  SendJson(res, 200,
           with_related ? WriteKeeping(page, &P::Related, &P::Count, &P::Unseen, &P::Limit, &P::Offset)
                        : WriteKeeping(page, &P::Count, &P::Unseen, &P::Limit, &P::Offset));
}

struct LabelRow {
  int64_t id = 0;
  std::string name, color, query;
  bool system = false;
  int64_t sort_order = 0;
};

LabelRow labelOrNotFound(Db& db, const UserRow& user, const std::string& id_text) {
  int64_t id = ParseId(id_text, "label");
  auto s = db.prepare(
      "SELECT id, name, color, system, sort_order, query FROM labels WHERE id = ? AND user_id = ?");
  s.bindAll(id, user.id);
  if (!s.step()) NotFound("label");
  // The struct holds query before system, while the SELECT returns it last; hence column 5 comes
  // ahead of 3 and 4.
  return {s.i64(0), s.text(1), s.text(2), s.text(5), s.boolean(3), s.i64(4)};
}

// A smart label gets its messages from a search, a plain one from message_labels. A query made
// only of blanks leaves the label plain.
bool isSmart(const LabelRow& l) {
  return l.query.find_first_not_of(" \t\r\n") != std::string::npos;
}

void labels(App& app, httplib::Response& res, const UserRow& user) {
  // The label rows are read to the end before the counting queries run for each of them.
  std::vector<LabelRow> rows;
  {
    auto s = app.db.prepare(
        "SELECT id, name, color, system, sort_order, query FROM labels WHERE user_id = ? ORDER BY "
        "sort_order, id");
    s.bind(1, user.id);
    while (s.step()) rows.push_back({s.i64(0), s.text(1), s.text(2), s.text(5), s.boolean(3), s.i64(4)});
  }
  std::vector<models::MailLabel> list;
  for (const auto& l : rows) {
    models::MailLabel& j = list.emplace_back();
    j.ID = std::to_string(l.id);
    j.Name = l.name;
    j.Color = l.color;
    j.System = l.system;
    j.SortOrder = l.sort_order;
    j.Query = l.query;
    if (isSmart(l)) {
      // Uses the same search condition as RunSearch, so Total agrees with the Count on the label's
      // page.
      std::tie(j.Total, j.Unread) = CountSearch(app.db, user.id, l.query);
    } else {
      // These conditions must stay the same as in labelMessages, or the total in the list would
      // differ from what the page shows. Snoozed messages and those in Trash or Junk are left out
      // of both.
      auto s = app.db.prepare(
          "SELECT count(*), coalesce(sum(m.seen = 0), 0) FROM message_labels ml "
          "JOIN messages m ON m.id = ml.message_id JOIN mailboxes mb ON mb.id = m.mailbox_id "
          "WHERE ml.label_id = ? AND m.snoozed = 0 AND mb.name NOT IN ('Trash', 'Junk')");
      s.bind(1, l.id);
      s.step();
      j.Total = s.i64(0);
      j.Unread = s.i64(1);
    }
  }
  SendJson(res, 200, Json{{"labels", WriteRecord(list)}});
}

void labelMessages(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user) {
  LabelRow label = labelOrNotFound(app.db, user, req.matches[1]);
  int64_t limit = IntParam(req, "limit", 50, 1, kMaxPage);
  int64_t offset = IntParam(req, "offset", 0, 0, INT64_MAX / 2);
  models::MessagePage page;
  // Both branches fill the messages and the count; only the source differs. RunSearch returns the
  // two together, while a plain label needs a second query because LIMIT cuts the first one short.
  if (isSmart(label)) {
    auto found = RunSearch(app.db, user.id, label.query, limit, offset);
    page.Messages = std::move(found.messages);
    page.Count = found.count;
  } else {
    auto s = app.db.prepare(
        "SELECT m.id, m.uid, m.subject, m.from_text, m.to_text, m.date, m.size, m.seen, m.flagged, "
        "m.other_flags, m.snippet, m.has_attachments, mb.name, m.message_id FROM message_labels ml "
        "JOIN messages m ON m.id = ml.message_id JOIN mailboxes mb ON mb.id = m.mailbox_id "
        "WHERE ml.label_id = ? AND m.snoozed = 0 AND mb.name NOT IN ('Trash', 'Junk') "
        "ORDER BY m.date DESC, m.id DESC LIMIT ? OFFSET ?");
    s.bindAll(label.id, limit, offset);
    while (s.step()) page.Messages.push_back(SummaryFromRow(app.db, s));
    auto c = app.db.prepare(
        "SELECT count(*) FROM message_labels ml JOIN messages m ON m.id = ml.message_id "
        "JOIN mailboxes mb ON mb.id = m.mailbox_id "
        "WHERE ml.label_id = ? AND m.snoozed = 0 AND mb.name NOT IN ('Trash', 'Junk')");
    c.bind(1, label.id);
    c.step();
    page.Count = c.i64(0);
  }
  page.Limit = limit;
  page.Offset = offset;
  // A label's page has no unread count of its own.
  SendJson(res, 200,
           WriteKeeping(page, &models::MessagePage::Count, &models::MessagePage::Limit,
                        &models::MessagePage::Offset));
}

// The subject comes in a POST body, where its length does not matter, or in the query of the older GET.
void thread(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user) {
  std::string name = req.matches[1];
  int64_t mailbox = mailboxOrNotFound(app.db, user, name);
  std::string subject;
  if (req.method == "POST") {
    subject = StringField(ParseObject(req), "subject", true);
  } else {
    // Only a missing parameter is refused here; an empty subject is let through and handled by its
    // key.
    if (!req.has_param("subject")) Refuse(400, "\"subject\" is required");
    subject = req.get_param_value("subject");
  }
  // Has to be the function start uses for base_subject in discussions, since ThreadDiscussions
  // compares the two for equality.
  std::string key = ConversationKey(subject);
  // A conversation spans the mailboxes; in Trash or Junk only what lies there belongs to it.
  bool bin = name == models::kTrash || name == models::kJunk;
  models::Thread thread;
  thread.Messages = ConversationMessages(app.db, user.id, key, bin ? std::optional(mailbox) : std::nullopt);
  // An empty key is not looked up: start refuses messages without a subject, so no discussion
  // would have one.
  if (!key.empty()) thread.Discussions = ThreadDiscussions(app.db, user.id, key);
  // start needs an organisation and the id of one of the user's messages, so both must be present
  // before discussing is offered.
  thread.CanDiscuss = user.org_id.has_value() && !thread.Messages.empty();
  SendJson(res, 200, WriteRecord(thread));
}

}  // namespace

// Runs a search for one page and for the total. Both statements use the same WHERE text and
// parameters, so count covers all matches and not just those returned.
SearchResult RunSearch(Db& db, int64_t user_id, const std::string& query, int64_t limit, int64_t offset) {
  SqlWhere where = BuildSearchWhere(user_id, ParseSearch(query));
  SearchResult out;
  auto s = db.prepareOnce(std::string("SELECT ") + kSummaryColumns +
                          " FROM messages m JOIN mailboxes mb ON mb.id = m.mailbox_id WHERE " + where.sql +
                          " ORDER BY m.date DESC, m.id DESC LIMIT ? OFFSET ?");
  bindParams(s, where.params);
  // The condition takes the first positions, and LIMIT and OFFSET follow. With three search
  // parameters the limit is number 4 and the offset number 5.
  s.bind(static_cast<int>(where.params.size()) + 1, limit);
  s.bind(static_cast<int>(where.params.size()) + 2, offset);
  while (s.step()) out.messages.push_back(SummaryFromRow(db, s));
  auto c = db.prepareOnce("SELECT count(*) FROM messages m JOIN mailboxes mb ON mb.id = m.mailbox_id WHERE " +
                          where.sql);
  // This statement has no LIMIT or OFFSET, so the search parameters are all it needs.
  bindParams(c, where.params);
  c.step();
  out.count = c.i64(0);
  return out;
}

// Returns total and unread for a query without loading any messages, which is all the label list
// needs. The order of the pair matters, as labels() unpacks it into Total and Unread.
std::pair<int64_t, int64_t> CountSearch(Db& db, int64_t user_id, const std::string& query) {
  SqlWhere where = BuildSearchWhere(user_id, ParseSearch(query));
  auto c = db.prepareOnce(
      "SELECT count(*), coalesce(sum(m.seen = 0), 0) FROM messages m JOIN mailboxes mb ON mb.id = "
      "m.mailbox_id "
      "WHERE " +
      where.sql);
  bindParams(c, where.params);
  c.step();
  return {c.i64(0), c.i64(1)};
}

void RegisterMailRoutes(httplib::Server& http, App& app) {
  http.Get("/api/mailboxes", app.authed([&app](const httplib::Request&, httplib::Response& res,
                                               const UserRow& u, Changes&) { mailboxes(app, res, u); }));
  http.Get(R"(/api/mailboxes/([^/]+)/messages)",
           app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u,
                             Changes&) { messagesPage(app, req, res, u); }));
  http.Get(
      R"(/api/mailboxes/([^/]+)/messages/([^/]+))",
      app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u, Changes&) {
        mailboxOrNotFound(app.db, u, req.matches[1]);
        SendJson(res, 200, WriteRecord(FullMessage(app.db, u.id, ParseId(req.matches[2], "message"))));
      }));
  http.Get(
      R"(/api/mailboxes/([^/]+)/messages/([^/]+)/attachments/([^/]+))",
      app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u, Changes&) {
        mailboxOrNotFound(app.db, u, req.matches[1]);
        int64_t id = ParseId(req.matches[2], "message");
        // LoadAttachment is given no user, so ownership has to be settled here before it is
        // called.
        auto owner = app.db.prepare("SELECT 1 FROM messages WHERE id = ? AND user_id = ?");
        owner.bindAll(id, u.id);
        if (!owner.step()) NotFound("message");
        std::string index_text = req.matches[3];
        // As for discussions, index 0 is taken directly and other text goes through ParseId.
        int64_t index = index_text == "0" ? 0 : ParseId(index_text, "attachment");
        auto a = LoadAttachment(app.db, id, index);
        res.status = 200;
        // Asks the browser to download the file instead of showing it in place.
        res.set_header("Content-Disposition", "attachment");
        res.set_content(a.data, a.content_type.empty() ? "application/octet-stream" : a.content_type);
      }));
  // One handler serves both methods; thread() looks at the method to decide where the subject
  // comes from.
  auto threadRoute = app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u,
                                       Changes&) { thread(app, req, res, u); });
  http.Get(R"(/api/mailboxes/([^/]+)/thread)", threadRoute);
  http.Post(R"(/api/mailboxes/([^/]+)/thread)", threadRoute);
  http.Get("/api/labels", app.authed([&app](const httplib::Request&, httplib::Response& res, const UserRow& u,
                                            Changes&) { labels(app, res, u); }));
  http.Get(R"(/api/labels/([^/]+)/messages)",
           app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u,
                             Changes&) { labelMessages(app, req, res, u); }));
  http.Get("/api/search", app.authed([&app](const httplib::Request& req, httplib::Response& res,
                                            const UserRow& u, Changes&) {
    int64_t limit = IntParam(req, "limit", 50, 1, kMaxPage);
    int64_t offset = IntParam(req, "offset", 0, 0, INT64_MAX / 2);
    auto found = RunSearch(app.db, u.id, QueryParam(req, "q"), limit, offset);
    // Echoes the limit and offset actually used, so a client that sent neither learns the defaults
    // of 50 and 0.
    models::SearchPage page{std::move(found.messages), found.count, limit, offset};
    using P = models::SearchPage;
    SendJson(res, 200, WriteKeeping(page, &P::Count, &P::Limit, &P::Offset));
  }));
  http.Get("/api/contacts", app.authed([&app](const httplib::Request& req, httplib::Response& res,
                                              const UserRow& u, Changes&) {
    int64_t limit = IntParam(req, "limit", 10, 1, 100);
    // The escaping goes with the ESCAPE clause below, so that a typed % or _ stands for itself. An
    // empty q gives "%%", which matches any text, and so suggests the most used contacts.
    std::string pattern = "%" + LikeEscape(QueryParam(req, "q")) + "%";
    auto s = app.db.prepare(
        "SELECT name, email FROM contacts WHERE user_id = ? AND email <> ? "
        "AND (email LIKE ? ESCAPE '\\' OR name LIKE ? ESCAPE '\\') "
        "ORDER BY uses DESC, last_used DESC, email LIMIT ?");
    // The pattern is bound twice, once for the address and once for the name. The user's own
    // address is bound to be left out of the suggestions.
    s.bindAll(u.id, u.email, pattern, pattern, limit);
    std::vector<models::Contact> list;
    while (s.step()) list.push_back({s.text(0), s.text(1)});
    SendJson(res, 200, Json{{"contacts", WriteRecord(list)}});
  }));
}

}  // namespace zem::devserver
