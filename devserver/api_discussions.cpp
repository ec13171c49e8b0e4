// Discussions on threads among colleagues, and the organisation directory.
#include <set>

#include "core/models/discussions.h"
#include "devserver/mail_store.h"
#include "devserver/records.h"
#include "devserver/routes.h"

namespace zem::devserver {

namespace {

// What access checks and thread lookup need of a discussion. No message id is kept: owner and key
// (the base_subject column) together select the messages it is about, so later mail with the same
// key belongs to it too.
struct DiscussionRow {
  int64_t id = 0;
  int64_t owner = 0;
  std::string subject;
  std::string key;
};

// Called where no discussion is named yet, by list and start. The routes for an existing
// discussion go through memberOrNotFound instead.
void requireOrg(const UserRow& user) {
  if (!user.org_id) Refuse(403, "discussions need an organisation, and this account has none");
}

// Only members see a discussion; to everyone else it does not exist.
DiscussionRow memberOrNotFound(Db& db, const UserRow& user, const std::string& id_text) {
  int64_t id = ParseId(id_text, "discussion");
  auto s = db.prepare(
      "SELECT d.id, d.owner_id, d.subject, d.base_subject FROM discussions d "
      "JOIN discussion_members dm ON dm.discussion_id = d.id WHERE d.id = ? AND dm.user_id = ?");
  s.bindAll(id, user.id);
  if (!s.step()) NotFound("discussion");
  // Follows the field order of DiscussionRow; base_subject becomes key.
  return {s.i64(0), s.i64(1), s.text(2), s.text(3)};
}

// A user who can no longer be loaded is still returned, as an id with empty address and name, so
// that old comments and member lists can be shown.
models::DiscussionPerson person(Db& db, int64_t user_id) {
  auto u = LoadUser(db, user_id);
  if (!u) return {std::to_string(user_id), "", ""};
  return {std::to_string(u->id), u->email, u->display_name};
}

// Ordered by rowid, which puts the owner first: start adds the owner before anyone else, and the
// member route refuses to remove them.
std::vector<int64_t> members(Db& db, int64_t discussion) {
  auto s = db.prepare("SELECT user_id FROM discussion_members WHERE discussion_id = ? ORDER BY rowid");
  s.bind(1, discussion);
  std::vector<int64_t> out;
  while (s.step()) out.push_back(s.i64(0));
  return out;
}

// Records a change for each member at the time of the call, the acting user included. Call it
// after addMembers to reach newcomers, but before a removal to reach the person being removed.
void announce(Db& db, int64_t discussion, Changes& changes) {
  for (int64_t m : members(db, discussion)) changes.discussion(m);
}

// Mentions name colleagues by id; a mentioned colleague who is not yet a member joins.
std::vector<int64_t> readMentions(Db& db, const UserRow& user, const Json& body) {
  std::vector<int64_t> out;
  for (const auto& text : StringList(body, "mentions")) {
    int64_t id = 0;
    // ParseId refuses malformed text with an answer of its own. Catching it gives a malformed id
    // and an unknown one the same 400, naming the entry in mentions.
    try {
      id = ParseId(text, "person");
    } catch (const ApiError&) {
      Refuse(400, "unknown person " + text + " in mentions");
    }
    auto u = LoadUser(db, id);
    // Nobody joins at this point. Callers run addMembers only after the whole list has passed, so
    // one bad id leaves the membership unchanged. Repeated ids stay in the list.
    if (!u || u->org_id != user.org_id) Refuse(400, "unknown person " + text + " in mentions");
    out.push_back(id);
  }
  return out;
}

// With the pair unique in the table, OR IGNORE leaves an existing member's row alone, so being
// mentioned again resets neither done nor read_up_to.
void addMembers(Db& db, int64_t discussion, const std::vector<int64_t>& users) {
  for (int64_t u : users) {
    db.prepare("INSERT OR IGNORE INTO discussion_members (discussion_id, user_id) VALUES (?, ?)")
        .bindAll(discussion, u)
        .run();
  }
}

std::string readBody(const Json& body) {
  std::string text = StringField(body, "body", true);
  // Blanks are only tested for, not trimmed: a comment with text between spaces is stored exactly
  // as it was sent.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) Refuse(400, "a comment cannot be empty");
  return text;
}

// Stores the comment, lets mentioned colleagues join, and then updates the members' inbox and read
// state. The author must already be a member, because the updates touch existing rows only.
int64_t addComment(App& app, const DiscussionRow& d, const UserRow& author, const std::string& text,
                   const std::vector<int64_t>& mentions) {
  // Ids are saved as a JSON array of strings, the form comment() decodes: mentions of 3 and 7
  // become ["3","7"].
  Json ids = Json::array();
  for (int64_t m : mentions) ids.push_back(std::to_string(m));
  app.db
      .prepare(
          "INSERT INTO discussion_comments (discussion_id, author_id, body, mentions, created_at) "
          "VALUES (?, ?, ?, ?, ?)")
      .bindAll(d.id, author.id, text, ids.dump(), absl::ToUnixSeconds(app.now()))
      .run();
  // Must be read before addMembers, whose own inserts would replace the last insert id.
  int64_t id = app.db.lastInsertId();
  addMembers(app.db, d.id, mentions);
  // A new comment brings the discussion back to everyone's discussion inbox; the author has read it.
  app.db.prepare("UPDATE discussion_members SET done = 0 WHERE discussion_id = ? AND user_id <> ?")
      .bindAll(d.id, author.id)
      .run();
  // The read mark is a comment id, so setting it to this one also marks earlier comments by others
  // as read for the author.
  app.db.prepare("UPDATE discussion_members SET read_up_to = ? WHERE discussion_id = ? AND user_id = ?")
      .bindAll(id, d.id, author.id)
      .run();
  return id;
}

// Expects the columns id, body, mentions, created_at, edited_at, author_id. Mentions that cannot
// be decoded are left out and the comment is still returned.
models::DiscussionComment comment(Db& db, const Stmt& s) {
  models::DiscussionComment c;
  c.ID = std::to_string(s.i64(0));
  c.Body = s.text(1);
  if (auto mentions = models::Decode<std::vector<std::string>>(s.text(2)); mentions.ok()) {
    c.Mentions = std::move(*mentions);
  }
  c.CreatedAt = WireTime(absl::FromUnixSeconds(s.i64(3)));
  // NULL means the comment was never edited; EditedAt then keeps its default.
  if (!s.isNull(4)) c.EditedAt = WireTime(absl::FromUnixSeconds(s.i64(4)));
  c.Author = person(db, s.i64(5));
  return c;
}

// The owner's messages of the discussed conversation, as members see them.
std::vector<models::DiscussionMessage> threadMessages(Db& db, const DiscussionRow& d) {
  std::vector<models::DiscussionMessage> out;
  // Reads the owner's mail whoever is viewing, so a member can see messages missing from their own
  // mailboxes. It is looked up anew on each call and stores no copy.
  for (auto& m : ConversationMessages(db, d.owner, d.key, std::nullopt)) {
    out.push_back({std::move(m.ID), std::move(m.MessageID), std::move(m.Subject), std::move(m.From),
                   std::move(m.To), m.Date ? WireTime(*m.Date) : std::string(), std::move(m.Snippet),
                   m.HasAttachments, std::move(m.Mailbox)});
  }
  return out;
}

// Gathers members, comments from oldest to newest, and messages into one answer. Only IsOwner
// depends on the viewer.
models::Discussion discussion(Db& db, const DiscussionRow& d, const UserRow& viewer) {
  models::Discussion out;
  out.ID = std::to_string(d.id);
  out.Subject = d.subject;
  out.IsOwner = d.owner == viewer.id;
  out.Owner = person(db, d.owner);
  for (int64_t m : members(db, d.id)) out.Members.push_back(person(db, m));
  auto s = db.prepare(
      "SELECT id, body, mentions, created_at, edited_at, author_id FROM discussion_comments "
      "WHERE discussion_id = ? ORDER BY id");
  s.bind(1, d.id);
  while (s.step()) out.Comments.push_back(comment(db, s));
  out.Messages = threadMessages(db, d);
  return out;
}

Json discussionJson(Db& db, const DiscussionRow& d, const UserRow& viewer) {
  return WriteRecord(discussion(db, d, viewer));
}

// Moves one member's read mark to the newest comment, or to 0 when there is none. With comments 4
// and 9 the mark becomes 9, and a later comment 12 by someone else counts as unread.
void markRead(Db& db, int64_t discussion, int64_t user) {
  db.prepare(
        "UPDATE discussion_members SET read_up_to = (SELECT coalesce(max(id), 0) FROM discussion_comments "
        "WHERE discussion_id = ?1) WHERE discussion_id = ?1 AND user_id = ?2")
      .bindAll(discussion, user)
      .run();
}

// The state of a discussion for one member; count is the same for each of them, unread and done
// are personal.
struct Activity {
  int64_t count = 0;
  bool unread = false;
  bool done = false;
};

// Unread needs a comment that is both above the member's read mark and by someone else. With the
// mark at 9, a colleague's comment 12 makes the discussion unread, while the member's own does
// not.
Activity activity(Db& db, int64_t discussion, int64_t user) {
  auto s = db.prepare(
      "SELECT (SELECT count(*) FROM discussion_comments WHERE discussion_id = dm.discussion_id), "
      "EXISTS (SELECT 1 FROM discussion_comments c WHERE c.discussion_id = dm.discussion_id "
      "AND c.id > dm.read_up_to AND c.author_id <> dm.user_id), dm.done "
      "FROM discussion_members dm WHERE dm.discussion_id = ? AND dm.user_id = ?");
  s.bindAll(discussion, user);
  // Without a membership row the defaults apply: no comments, nothing unread, not done.
  if (!s.step()) return {};
  return {s.i64(0), s.boolean(1), s.boolean(2)};
}

void list(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user) {
  requireOrg(user);
  int64_t limit = IntParam(req, "limit", 20, 1, 200);
  std::string inbox = QueryParam(req, "inbox");
  // Other values, or no parameter at all, list the finished discussions too.
  bool only_inbox = inbox == "true" || inbox == "1";
  // The newest comment id serves as the sort key, so the most recently discussed come first and
  // those without comments last. Binding 0 for the second parameter makes its condition true for
  // each row and so switches the done filter off.
  auto s = app.db.prepare(
      "SELECT d.id, d.owner_id, d.subject, d.base_subject, "
      "(SELECT max(c.id) FROM discussion_comments c WHERE c.discussion_id = d.id) AS last "
      "FROM discussions d JOIN discussion_members dm ON dm.discussion_id = d.id "
      "WHERE dm.user_id = ? AND (? = 0 OR dm.done = 0) ORDER BY last DESC, d.id DESC LIMIT ?");
  s.bindAll(user.id, only_inbox, limit);
  // Rows are read to the end before the loop below runs further queries for each of them. A
  // missing newest comment is carried as 0.
  std::vector<std::pair<DiscussionRow, int64_t>> rows;
  while (s.step()) rows.push_back({{s.i64(0), s.i64(1), s.text(2), s.text(3)}, s.isNull(4) ? 0 : s.i64(4)});
  std::vector<models::DiscussionSummary> out;
  for (const auto& [d, last] : rows) {
    Activity a = activity(app.db, d.id, user.id);
    models::DiscussionSummary& j = out.emplace_back();
    j.ID = std::to_string(d.id);
    j.Subject = d.subject;
    j.IsOwner = d.owner == user.id;
    j.Owner = person(app.db, d.owner);
    j.InInbox = !a.done;
    j.Unread = a.unread;
    j.CommentCount = a.count;
    // False once the last comment has been deleted; both latest-comment fields then keep their
    // defaults.
    if (last > 0) {
      auto c = app.db.prepare("SELECT body, created_at, author_id FROM discussion_comments WHERE id = ?");
      c.bind(1, last);
      if (c.step()) {
        j.LastCommentAt = WireTime(absl::FromUnixSeconds(c.i64(1)));
        j.LatestComment = models::LatestComment{c.text(0), j.LastCommentAt, person(app.db, c.i64(2))};
      }
    }
  }
  SendJson(res, 200, Json{{"discussions", WriteRecord(out)}});
}

// Opens a discussion on one of the user's own messages, together with its first comment. Text,
// mentions and message are all checked before the first INSERT, so a refused request leaves no
// discussion without a comment.
void start(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user,
           Changes& changes) {
  requireOrg(user);
  Json body = ParseObject(req);
  int64_t message = ParseId(StringField(body, "message_id", true), "message");
  std::string text = readBody(body);
  auto mentions = readMentions(app.db, user, body);
  // A message of another user gives the same 404 as one that does not exist.
  auto s = app.db.prepare("SELECT subject FROM messages WHERE id = ? AND user_id = ?");
  s.bindAll(message, user.id);
  if (!s.step()) NotFound("message");
  // The base subject is kept for display, and the ConversationKey made from it is what later finds
  // the thread's messages.
  std::string subject = BaseSubject(s.text(0));
  if (subject.empty()) Refuse(400, "a message without a subject cannot be discussed");
  app.db.prepare("INSERT INTO discussions (owner_id, subject, base_subject, created_at) VALUES (?, ?, ?, ?)")
      .bindAll(user.id, subject, ConversationKey(subject), absl::ToUnixSeconds(app.now()))
      .run();
  DiscussionRow d{app.db.lastInsertId(), user.id, subject, ConversationKey(subject)};
  // The owner has to join before the comment is added. Otherwise addComment would find no row for
  // the owner's read mark, and announce would not reach them.
  addMembers(app.db, d.id, {user.id});
  addComment(app, d, user, text, mentions);
  announce(app.db, d.id, changes);
  SendJson(res, 200, discussionJson(app.db, d, user));
}

struct CommentRow {
  int64_t id = 0;
  int64_t author = 0;
};

// The comment must belong to this very discussion. An id from another one gives 404, even if the
// user is a member there as well.
CommentRow commentOrNotFound(Db& db, const DiscussionRow& d, const std::string& id_text) {
  int64_t id = ParseId(id_text, "comment");
  auto s = db.prepare("SELECT id, author_id FROM discussion_comments WHERE id = ? AND discussion_id = ?");
  s.bindAll(id, d.id);
  if (!s.step()) NotFound("comment");
  return {s.i64(0), s.i64(1)};
}

// Serves a message or one of its attachments, after checking first that the user is a member and
// then that the message belongs to the discussion.
void discussionMessage(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& user,
                       bool attachment) {
  DiscussionRow d = memberOrNotFound(app.db, user, req.matches[1]);
  int64_t message = ParseId(req.matches[2], "message");
  // Members see the owner's messages of the discussed conversation, and nothing else of the owner's.
  auto s = app.db.prepare(
      "SELECT 1 FROM messages m JOIN mailboxes mb ON mb.id = m.mailbox_id WHERE m.id = ? AND m.user_id = ? "
      "AND m.base_subject = ? AND mb.name NOT IN ('Trash', 'Junk')");
  // The owner's id is bound, not the viewer's, because the discussed mail is the owner's. Messages
  // the owner has moved to Trash or Junk are not found.
  s.bindAll(message, d.owner, d.key);
  if (!s.step()) NotFound("message");
  if (!attachment) {
    // Loaded under the owner's id for the same reason.
    SendJson(res, 200, WriteRecord(FullMessage(app.db, d.owner, message)));
    return;
  }
  std::string index_text = req.matches[3];
  // Index 0 is taken directly; other text has to get through ParseId.
  int64_t index = index_text == "0" ? 0 : ParseId(index_text, "attachment");
  auto a = LoadAttachment(app.db, message, index);
  res.status = 200;
  res.set_content(a.data, a.content_type.empty() ? "application/octet-stream" : a.content_type);
}

}  // namespace

// Finds discussions by the user's membership and the conversation key, whoever owns them. A member
// who has mail with the same key therefore sees them next to their own thread.
std::vector<models::ThreadDiscussion> ThreadDiscussions(Db& db, int64_t user_id, const std::string& key) {
  auto s = db.prepare(
      "SELECT d.id, d.owner_id, d.subject FROM discussions d JOIN discussion_members dm "
      "ON dm.discussion_id = d.id WHERE dm.user_id = ? AND d.base_subject = ? ORDER BY d.id");
  s.bindAll(user_id, key);
  std::vector<std::tuple<int64_t, int64_t, std::string>> rows;
  while (s.step()) rows.emplace_back(s.i64(0), s.i64(1), s.text(2));
  std::vector<models::ThreadDiscussion> out;
  for (const auto& [id, owner, subject] : rows) {
    Activity a = activity(db, id, user_id);
    out.push_back({std::to_string(id), subject, owner == user_id, a.unread, a.count});
  }
  return out;
}

void RegisterDiscussionRoutes(httplib::Server& http, App& app) {
  using Req = const httplib::Request&;
  using Res = httplib::Response&;
  http.Get("/api/org/directory", app.authed([&app](Req, Res res, const UserRow& u, Changes&) {
    if (!u.org_id) Refuse(403, "this account belongs to no organisation");
    // Every member, the user too: leaving the user out of the people to mention is the client's business.
    auto s = app.db.prepare(
        "SELECT id, email, display_name, job_title FROM users WHERE org_id = ? ORDER BY display_name, email");
    s.bind(1, *u.org_id);
    std::vector<models::DirectoryEntry> entries;
    while (s.step()) entries.push_back({std::to_string(s.i64(0)), s.text(1), s.text(2), s.text(3)});
    SendJson(res, 200, Json{{"entries", WriteRecord(entries)}});
  }));
  http.Get("/api/discussions",
           app.authed([&app](Req req, Res res, const UserRow& u, Changes&) { list(app, req, res, u); }));
  http.Post("/api/discussions", app.authed([&app](Req req, Res res, const UserRow& u, Changes& c) {
    start(app, req, res, u, c);
  }));
  http.Get(R"(/api/discussions/([^/]+))", app.authed([&app](Req req, Res res, const UserRow& u, Changes& c) {
    DiscussionRow d = memberOrNotFound(app.db, u, req.matches[1]);
    // Has to be read before markRead clears it. Opening a discussion already read records no
    // change.
    if (activity(app.db, d.id, u.id).unread) c.discussion(u.id);
    markRead(app.db, d.id, u.id);
    SendJson(res, 200, discussionJson(app.db, d, u));
  }));
  http.Get(R"(/api/discussions/([^/]+)/messages/([^/]+))",
           app.authed([&app](Req req, Res res, const UserRow& u, Changes&) {
             discussionMessage(app, req, res, u, false);
           }));
  http.Get(R"(/api/discussions/([^/]+)/messages/([^/]+)/attachments/([^/]+))",
           app.authed([&app](Req req, Res res, const UserRow& u, Changes&) {
             discussionMessage(app, req, res, u, true);
           }));
  http.Post(R"(/api/discussions/([^/]+)/comments)",
            app.authed([&app](Req req, Res res, const UserRow& u, Changes& c) {
              DiscussionRow d = memberOrNotFound(app.db, u, req.matches[1]);
              Json body = ParseObject(req);
              std::string text = readBody(body);
              // readMentions runs while the arguments are evaluated, so a bad mention is refused
              // before the comment is stored.
              addComment(app, d, u, text, readMentions(app.db, u, body));
              announce(app.db, d.id, c);
              SendJson(res, 200, discussionJson(app.db, d, u));
            }));
  http.Patch(R"(/api/discussions/([^/]+)/comments/([^/]+))", app.authed([&app](Req req, Res res,
                                                                               const UserRow& u, Changes& c) {
    DiscussionRow d = memberOrNotFound(app.db, u, req.matches[1]);
    CommentRow comment = commentOrNotFound(app.db, d, req.matches[2]);
    // This holds for the discussion's owner too, who cannot edit what others wrote.
    if (comment.author != u.id) Refuse(403, "only the author can edit a comment");
    Json body = ParseObject(req);
    std::string text = readBody(body);
    auto mentions = readMentions(app.db, u, body);
    Json ids = Json::array();
    for (int64_t m : mentions) ids.push_back(std::to_string(m));
    // The comment keeps its id and the done flags are not touched, so an edit neither makes the
    // discussion unread nor returns it to anyone's inbox.
    app.db.prepare("UPDATE discussion_comments SET body = ?, mentions = ?, edited_at = ? WHERE id = ?")
        .bindAll(text, ids.dump(), absl::ToUnixSeconds(app.now()), comment.id)
        .run();
    // Newly mentioned colleagues join; those whose mention was taken out remain members.
    addMembers(app.db, d.id, mentions);
    announce(app.db, d.id, c);
    SendJson(res, 200, discussionJson(app.db, d, u));
  }));
  http.Delete(R"(/api/discussions/([^/]+)/comments/([^/]+))",
              app.authed([&app](Req req, Res res, const UserRow& u, Changes& c) {
                DiscussionRow d = memberOrNotFound(app.db, u, req.matches[1]);
                CommentRow comment = commentOrNotFound(app.db, d, req.matches[2]);
                if (comment.author != u.id) Refuse(403, "only the author can delete a comment");
                app.db.prepare("DELETE FROM discussion_comments WHERE id = ?").bind(1, comment.id).run();
                // A deleted comment no longer counts as unread, so the state may change for each
                // member.
                announce(app.db, d.id, c);
                SendJson(res, 200, Json{{"status", "deleted"}});
              }));
  http.Post(R"(/api/discussions/([^/]+)/done)",
            app.authed([&app](Req req, Res res, const UserRow& u, Changes& c) {
              DiscussionRow d = memberOrNotFound(app.db, u, req.matches[1]);
              Json body = ParseObject(req);
              if (!body.contains("done") || !body["done"].is_boolean())
                Refuse(400, "\"done\" must be true or false");
              // Applies to this member only, and lasts until someone else comments, when
              // addComment sets it back to 0.
              app.db.prepare("UPDATE discussion_members SET done = ? WHERE discussion_id = ? AND user_id = ?")
                  .bindAll(body["done"].get<bool>(), d.id, u.id)
                  .run();
              c.discussion(u.id);
              SendJson(res, 200, Json{{"status", "ok"}});
            }));
  http.Delete(R"(/api/discussions/([^/]+)/members/([^/]+))",
              app.authed([&app](Req req, Res res, const UserRow& u, Changes& c) {
                DiscussionRow d = memberOrNotFound(app.db, u, req.matches[1]);
                int64_t member = ParseId(req.matches[2], "member");
                if (member == d.owner)
                  Refuse(400, "the owner cannot leave or be removed from the discussion");
                // Leaving is open to members other than the owner; removing somebody else is for
                // the owner alone.
                if (member != u.id && u.id != d.owner) Refuse(403, "only the owner can remove other members");
                // Comes before the DELETE because announce reads the member list, and the removed
                // person has to hear of it too.
                announce(app.db, d.id, c);
                app.db.prepare("DELETE FROM discussion_members WHERE discussion_id = ? AND user_id = ?")
                    .bindAll(d.id, member)
                    .run();
                // No row deleted means the person was not a member.
                if (app.db.changes() == 0) NotFound("member");
                SendJson(res, 200, Json{{"status", "removed"}});
              }));
}

}  // namespace zem::devserver
