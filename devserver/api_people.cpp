// What the server knows about an address, and people's pictures.
#include "core/models/people.h"
#include "devserver/crypto.h"
#include "devserver/mail_store.h"
#include "devserver/records.h"
#include "devserver/routes.h"

namespace zem::devserver {

namespace {

// What is gathered about one address from several tables. The phones and links members hold JSON
// text rather than lists, and start as "[]" so that an address without a people row still decodes
// to empty lists.
struct Known {
  bool found = false;
  std::string name, title, department, company, location, bio, phones = "[]", links = "[]", avatar;
  bool role = false;
};

Known lookup(Db& db, const UserRow& viewer, const std::string& email) {
  Known k;
  {
    auto s = db.prepare(
        "SELECT name, title, department, company, location, bio, phones, links, role_address, avatar "
        "FROM people WHERE email = ?");
    s.bind(1, email);
    if (s.step()) {
      // The values follow the member order of Known, not the column order, so avatar (column 9)
      // comes before role_address (column 8). Adding a member or a column means matching both
      // lists again.
      k = {true,      s.text(0), s.text(1), s.text(2), s.text(3),   s.text(4),
           s.text(5), s.text(6), s.text(7), s.text(9), s.boolean(8)};
    }
  }
  // Sources are merged by precedence: the people row, then the user account, then the viewer's
  // contact. Later ones fill blanks only, so a row with a name but no title keeps its name and
  // takes the account's job title.
  if (auto u = FindUserByEmail(db, email)) {
    k.found = true;
    if (k.name.empty()) k.name = u->display_name;
    if (k.title.empty()) k.title = u->job_title;
    if (k.company.empty() && u->org_id) {
      auto s = db.prepare("SELECT name FROM orgs WHERE id = ?");
      s.bind(1, *u->org_id);
      if (s.step()) k.company = s.text(0);
    }
  }
  // Contacts are read for this viewer alone, so an address in somebody else's contacts does not
  // become known here.
  auto c = db.prepare("SELECT name FROM contacts WHERE user_id = ? AND email = ?");
  c.bindAll(viewer.id, email);
  if (c.step()) {
    k.found = true;
    if (k.name.empty()) k.name = c.text(0);
  }
  if (!k.found) {
    // Someone the user has mail from or to, even if never recorded as a contact.
    auto m = db.prepare("SELECT 1 FROM messages WHERE user_id = ? AND from_addr = ? LIMIT 1");
    m.bindAll(viewer.id, email);
    // A match makes the address known but supplies no details, so the name stays empty.
    k.found = m.step();
  }
  return k;
}

void person(App& app, const httplib::Request& req, httplib::Response& res, const UserRow& viewer) {
  std::string email = Lower(std::string(req.matches[1]));
  // The code below relies on NotFound leaving the handler, as nothing returns after it.
  if (!LooksLikeEmail(email)) NotFound("person");
  Known k = lookup(app.db, viewer, email);
  if (!k.found) NotFound("person");
  bool colleague = false;
  // Both sides are optional, and two empty optionals compare equal. Without this check, two users
  // with no organisation would count as colleagues.
  if (viewer.org_id) {
    auto u = FindUserByEmail(app.db, email);
    colleague = u && u->org_id == viewer.org_id;
  }
  models::Person p;
  p.Email = email;
  p.Name = k.name;
  p.Title = k.title;
  p.Department = k.department;
  p.Company = k.company;
  p.Location = k.location;
  p.Bio = k.bio;
  if (!k.avatar.empty()) p.Avatar = "data:image/png;base64," + crypto::Base64(k.avatar);
  // Text that does not decode leaves the list as it was in the new record, and the request still
  // succeeds.
  if (auto phones = models::Decode<std::vector<std::string>>(k.phones); phones.ok()) p.Phones = *phones;
  if (auto links = models::Decode<std::vector<models::PersonLink>>(k.links); links.ok()) p.Links = *links;
  p.Colleague = colleague;
  p.RoleAddress = k.role || IsRoleAddress(email);
  auto co = app.db.prepare(
      "SELECT domain, name, description, url, logo, mail_provider FROM companies WHERE domain = ?");
  co.bind(1, DomainOf(email));
  if (co.step()) p.CompanyInfo = {co.text(0), co.text(1), co.text(2), co.text(3), co.text(4), co.text(5)};
  auto r = app.db.prepare(
      "SELECT m.id, m.subject, m.date, mb.name FROM messages m JOIN mailboxes mb ON mb.id = m.mailbox_id "
      "WHERE m.user_id = ? AND mb.name NOT IN ('Trash', 'Junk') AND (m.from_addr = ? OR m.to_text LIKE ? "
      "ESCAPE '\\' "
      "OR m.cc_text LIKE ? ESCAPE '\\') ORDER BY m.date DESC, m.id DESC LIMIT 5");
  std::string like = "%" + LikeEscape(email) + "%";
  r.bindAll(viewer.id, email, like, like);
  while (r.step()) {
    models::PersonRecentMessage& m = p.Recent.emplace_back();
    m.ID = std::to_string(r.i64(0));
    m.Subject = r.text(1);
    if (!r.isNull(2)) m.Date = absl::FromUnixSeconds(r.i64(2));
    m.Mailbox = r.text(3);
  }
  SendJson(res, 200, WriteRecord(p));
}

}  // namespace

void RegisterPeopleRoutes(httplib::Server& http, App& app) {
  // The group excludes slashes, so this pattern cannot swallow the avatar path registered next.
  http.Get(R"(/api/people/([^/]+))",
           app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow& u,
                             Changes&) { person(app, req, res, u); }));
  http.Get(R"(/api/people/([^/]+)/avatar)",
           app.authed([&app](const httplib::Request& req, httplib::Response& res, const UserRow&, Changes&) {
             auto s = app.db.prepare("SELECT avatar FROM people WHERE email = ? AND avatar IS NOT NULL");
             s.bind(1, Lower(std::string(req.matches[1])));
             if (!s.step()) NotFound("picture");
             res.status = 200;
             // A browser may reuse the picture for 3600 seconds, so a replaced one can take an
             // hour to appear; "private" keeps it out of shared caches.
             res.set_header("Cache-Control", "private, max-age=3600");
             res.set_content(s.text(0), "image/png");
           }));
}

}  // namespace zem::devserver
