// Demo data for `--demo` and generated mail for benchmarks.
#include <random>

#include "core/models/json.h"
#include "core/models/mailbox_names.h"
#include "core/models/people.h"
#include "devserver/app.h"
#include "devserver/mail_store.h"
#include "devserver/png.h"
#include "devserver/routes.h"
#include "devserver/server.h"
#include "zem/build_settings.h"

namespace zem::devserver {

namespace {

// An invented person for the directory and the mail. An empty title means no bio and, in the
// outside list, no profile links either.
struct Correspondent {
  const char* name;
  const char* email;
  const char* title;
  const char* company;
  uint32_t colour;
};

// seedMail walks this list by position and tests for particular addresses, such as the one
// starting with news@, so both the order and the addresses shape the generated mail.
constexpr Correspondent kOutside[] = {
    {"Lena Fischer", "lena@northwind.example", "Account Manager", "Northwind Traders", 0x3b82f6},
    {"Omar Haddad", "omar@northwind.example", "Logistics Lead", "Northwind Traders", 0x0ea5e9},
    {"Priya Raman", "priya@contoso.example", "Head of Partnerships", "Contoso", 0x10b981},
    {"Jonas Berg", "jonas@fabrikam.example", "Engineering Manager", "Fabrikam", 0xf59e0b},
    {"Chloe Martin", "chloe@adatum.example", "Recruiter", "Adatum", 0xef4444},
    {"Kenji Sato", "kenji@tailspin.example", "Founder", "Tailspin Toys", 0x8b5cf6},
    {"Travel Desk", "bookings@skyways.example", "", "Skyways", 0x14b8a6},
    {"Billing", "billing@cloudhost.example", "", "CloudHost", 0x64748b},
    {"The Weekly Byte", "news@weeklybyte.example", "", "Weekly Byte", 0xec4899},
    {"Mum", "mum@family.example", "", "", 0xf97316},
};

// More than display text: seedMail looks for words such as "Invoice", "Flight" and "receipt" to
// choose attachments and labels, and SeedDemo picks discussion subjects by position. The list has
// 24 entries, a number seedMail also uses literally when it numbers repeated topics, so the two
// must change together.
constexpr const char* kTopics[] = {
    "Q3 roadmap review",
    "Invoice #4821",
    "Flight to Lisbon",
    "Partnership proposal",
    "Offsite planning",
    "Contract renewal",
    "Design review notes",
    "Hiring: senior engineer",
    "Customer escalation",
    "Weekend plans",
    "Budget for next year",
    "Security audit findings",
    "Launch checklist",
    "Quarterly metrics",
    "Vendor onboarding",
    "Conference talk draft",
    "Server migration",
    "Team lunch on Friday",
    "Your receipt",
    "Newsletter: this week in tech",
    "Feedback on the mockups",
    "Shipping delay",
    "Board meeting prep",
    "Holiday schedule",
};

constexpr const char* kLines[] = {
    "Thanks for the quick turnaround on this.",
    "Could you take a look before Thursday?",
    "I have attached the latest version for reference.",
    "Let me know if the numbers look right to you.",
    "We should loop in the rest of the team once this is settled.",
    "Happy to jump on a call if that is easier.",
    "The deadline moved, so we have a little more room now.",
    "I left a few comments inline; nothing blocking.",
    "Sounds good to me, let us go ahead.",
    "Can we push this to next week?",
};

// The common words of SeedBulk, which builds its rarer ones from syllables.
constexpr const char* kWords[] = {
    "budget", "roadmap", "invoice", "meeting", "launch",  "design",    "review",   "contract",
    "travel", "server",  "metrics", "hiring",  "report",  "deadline",  "customer", "vendor",
    "audit",  "release", "draft",   "lunch",   "flight",  "hotel",     "payment",  "feedback",
    "update", "plan",    "quarter", "summary", "project", "migration",
};

// Writes a one-page PDF with a single line of text. The text goes unescaped between the
// parentheses of a PDF string, so it must not contain parentheses or backslashes.
std::string minimalPdf(const std::string& text) {
  std::string stream = "BT /F1 18 Tf 72 720 Td (" + text + ") Tj ET";
  // The references between objects, such as "4 0 R" for the page content, are positions in this
  // list counted from 1, so its order is fixed.
  std::vector<std::string> objs = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objs.size(); ++i) {
    // The cross-reference table needs the byte position of each object, taken before the object is
    // appended. The first is 9, the length of the header line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
  }
  // Remembered before the table is written, because startxref at the end must point to its first
  // byte.
  size_t xref = pdf.size();
  // Entry 0 is the head of the free list that the format requires, so five objects make a table of
  // six.
  pdf += "xref\n0 " + std::to_string(objs.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char buf[24];
    // An entry must be exactly 20 bytes: ten digits, a space, five digits, a space, the letter, a
    // space and the line feed. The buffer also holds the closing zero.
    std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
    pdf += buf;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objs.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Adds a random code of 3, 4 and 3 letters, shaped like abc-defg-hij, to the meeting base address.
// It draws from the shared generator, so another call changes all random choices after it.
std::string meetingLink(std::mt19937& rng) {
  std::uniform_int_distribution<int> letter(0, 25);
  std::string code;
  for (int n : {3, 4, 3}) {
    if (!code.empty()) code += '-';
    for (int i = 0; i < n; ++i) code += static_cast<char>('a' + letter(rng));
  }
  return std::string(build::kMeetingBaseURL) + "/" + code;
}

// Returns 0 when the user has no label of that name. seedMail uses the result as it is, so
// seedLabels has to run for the user first.
int64_t labelId(Db& db, int64_t user, const std::string& name) {
  auto s = db.prepare("SELECT id FROM labels WHERE user_id = ? AND name = ?");
  s.bindAll(user, name);
  return s.step() ? s.i64(0) : 0;
}

// Replaces an existing entry for the same person instead of failing. The first nine values are
// bound in column order, and the avatar follows as parameter 10 because it is a blob.
void addPerson(Db& db, const Correspondent& c, const std::string& location,
               const std::vector<models::PersonLink>& links) {
  db.prepare(
        "INSERT OR REPLACE INTO people (email, name, title, company, location, bio, phones, links, "
        "role_address, "
        "avatar) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
      .bindAll(c.email, c.name, c.title, c.company, location,
               std::string(c.title).empty() ? "" : std::string(c.name) + " works at " + c.company + ".",
               models::Encode(std::vector<std::string>{"+1 555 0100"}), models::Encode(links),
               IsRoleAddress(c.email))
      .bindBlob(10, AvatarPng(64, c.colour, static_cast<uint32_t>(std::string(c.email).size())))
      .run();
}

// Mail for one user: `conversations` threads with outside correspondents and colleagues, replies in Sent.
void seedMail(Db& db, const UserRow& me, const std::vector<UserRow>& colleagues, int conversations,
              absl::Time now, std::mt19937& rng) {
  // Built once per user and reused, since many conversations carry the same attachment.
  const std::string png = AvatarPng(48, 0x3b82f6, 7);
  const std::string pdf = minimalPdf("Invoice 4821 - total due 1,240.00");
  const std::string txt = "Agenda\n1. Roadmap\n2. Budget\n3. Hiring\n";
  int64_t work = labelId(db, me.id, "Work"), travel = labelId(db, me.id, "Travel"),
          receipts = labelId(db, me.id, "Receipts"), family = labelId(db, me.id, "Family");
  // Both ends of the range are included, hence the last index and not the size.
  std::uniform_int_distribution<int> line(0, std::size(kLines) - 1);
  std::uniform_int_distribution<int> replies(0, 3);
  std::string self = FormatAddress({me.display_name, me.email});
  for (int c = 0; c < conversations; ++c) {
    const Correspondent& who = kOutside[c % std::size(kOutside)];
    std::string them = FormatAddress({who.name, who.email});
    // With colleagues given, every fifth conversation is with one of them instead of an outsider.
    // For three colleagues, c = 4, 9 and 14 pick positions 1, 0 and 2.
    bool colleague = !colleagues.empty() && c % 5 == 4;
    if (colleague) {
      const UserRow& u = colleagues[static_cast<size_t>(c) % colleagues.size()];
      them = FormatAddress({u.display_name, u.email});
    }
    std::string topic = kTopics[c % std::size(kTopics)];
    // Topics repeat after 24 conversations, and a number keeps the subjects apart: c = 24 gives
    // "Q3 roadmap review (2)", and c = 119 gives "Holiday schedule (5)".
    std::string subject =
        c < static_cast<int>(std::size(kTopics)) ? topic : topic + " (" + std::to_string(c / 24 + 1) + ")";
    // Older conversations first, the newest a few minutes ago.
    absl::Time when = now - absl::Minutes(20) - absl::Hours(6) * (conversations - 1 - c);
    // The first match wins, so the order of the tests matters: c = 36 meets both the archive and
    // the trash condition and lands in the archive. Most conversations fall through to the inbox.
    std::string where = c % 11 == 3   ? models::kArchive
                        : c % 29 == 7 ? models::kTrash
                        : c % 31 == 9 ? models::kJunk
                                      : models::kInbox;
    // One to four messages, which alternate between the two sides and start with the other one.
    int count = 1 + replies(rng);
    for (int k = 0; k < count; ++k) {
      bool mine = k % 2 == 1;
      NewMessage m;
      m.user_id = me.id;
      // Replies of the user go to Sent whatever folder holds the rest of the conversation.
      m.mailbox = mine ? models::kSent : where;
      m.subject = k == 0 ? subject : "Re: " + subject;
      m.from = mine ? self : them;
      m.to = mine ? them : self;
      m.date = when + absl::Minutes(37) * k;
      // Only the twelve newest conversations can hold unread mail, and there only the last message
      // if it came from the other side. Of 120 conversations, 0 to 107 are read throughout.
      m.seen = mine || c < conversations - 12 || k + 1 < count;
      m.flagged = c % 13 == 0 && !mine;
      m.body_text = std::string(kLines[line(rng)]) + "\n\n" + kLines[line(rng)] + "\n\n" +
                    (mine ? me.display_name : std::string(who.name));
      if (k == 0 && c % 9 == 0)
        m.body_html = "<p>" + std::string(kLines[line(rng)]) + "</p><p><b>" + topic + "</b></p>";
      // Attachments sit on the opening message only. The conditions are independent, so one
      // message can carry several files.
      if (k == 0 && c % 10 == 2) m.attachments.push_back({"chart.png", "image/png", png});
      if (k == 0 && topic.rfind("Invoice", 0) == 0)
        m.attachments.push_back({"invoice-4821.pdf", "application/pdf", pdf});
      if (k == 0 && c % 12 == 6) m.attachments.push_back({"agenda.txt", "text/plain", txt});
      // rfind with position 0 is a test for a prefix: it looks nowhere but at the start.
      if (!mine && std::string(who.email).rfind("news@", 0) == 0) {
        m.unsubscribe =
            models::Unsubscribe{true, false, "https://weeklybyte.example/unsubscribe", "weeklybyte.example"};
      }
      // Labels go on received messages only, and one message can have several: c = 18 is "Your
      // receipt" and also a multiple of 3, so it gets both Receipts and Work.
      if (!mine) {
        if (topic.find("Flight") != std::string::npos || topic.find("Offsite") != std::string::npos) {
          m.label_ids.push_back(travel);
        }
        if (topic.find("Invoice") != std::string::npos || topic.find("receipt") != std::string::npos) {
          m.label_ids.push_back(receipts);
        }
        if (std::string(who.email) == "mum@family.example" && !colleague) m.label_ids.push_back(family);
        if (c % 3 == 0) m.label_ids.push_back(work);
      }
      InsertMessage(db, m);
    }
  }
}

// Creates the demo labels of one user. Those with an empty query are attached to messages by
// seedMail, which finds them by name; the last two carry a search query instead.
void seedLabels(Db& db, int64_t user) {
  struct L {
    const char* name;
    const char* colour;
    int order;
    const char* query;
  };
  // Colours are the client's colour names, so the demo shows each one as its editor names it.
  for (const L& l :
       {L{"Work", "blue", 1, ""}, L{"Travel", "emerald", 2, ""}, L{"Receipts", "orange", 3, ""},
        L{"Family", "violet", 4, ""}, L{"Unread attachments", "teal", 5, "is:unread has:attachment"},
        L{"Northwind", "amber", 6, "from:northwind"}}) {
    db.prepare("INSERT INTO labels (user_id, name, color, sort_order, query) VALUES (?, ?, ?, ?, ?)")
        .bindAll(user, l.name, l.colour, l.order, l.query)
        .run();
  }
}

// Spreads a week of events from today on, so the calendar looks current whenever the demo is
// seeded. Days and hours are counted in UTC.
void seedCalendar(Db& db, const UserRow& me, const std::vector<UserRow>& colleagues, absl::Time now,
                  std::mt19937& rng) {
  absl::TimeZone utc = absl::UTCTimeZone();
  absl::CivilDay today = absl::ToCivilDay(now, utc);
  // The day is an offset from today, and a length of 0 minutes marks an all-day event.
  struct E {
    int day, hour, minutes;
    const char* title;
    bool call;
    const char* colour;
  };
  const E events[] = {
      {0, 9, 30, "Team stand-up", true, "blue"},         {0, 14, 60, "Design review", true, "violet"},
      {1, 11, 45, "Lunch with Priya", false, "emerald"}, {2, 10, 60, "Roadmap planning", true, "blue"},
      {3, 16, 30, "1:1 with Theo", true, "orange"},      {4, 9, 30, "Team stand-up", true, "blue"},
      {5, 0, 0, "Company offsite", false, "teal"},       {6, 18, 90, "Dinner with family", false, "rose"}};
  for (const E& e : events) {
    bool all_day = e.minutes == 0;
    // Goes from midnight of the day to the hour in seconds: {1, 11, 45} starts tomorrow at 11:00
    // and ends at 11:45.
    absl::Time start = absl::FromCivil(absl::CivilSecond(today + e.day) + e.hour * 3600, utc);
    // An all-day event ends at the next midnight. Adding 24 hours is exact because UTC has no
    // clock changes.
    absl::Time end = all_day ? start + absl::Hours(24) : start + absl::Minutes(e.minutes);
    // A call has its link both as location and in the description. An all-day event is stored
    // without a location, whatever is chosen here.
    std::string location = e.call ? meetingLink(rng) : "Café Central";
    std::string description = e.call ? "Agenda in the shared doc.\n\nJoin with Vask: " + location : "";
    db.prepare(
          "INSERT INTO events (user_id, title, description, location, start_at, end_at, all_day, color) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(me.id, e.title, description, all_day ? "" : location, absl::ToUnixSeconds(start),
                 absl::ToUnixSeconds(end), all_day, e.colour)
        .run();
    // Read before the invitees are inserted, because their rows move the last id on.
    int64_t id = db.lastInsertId();
    // Only calls have invitees. The first colleague has accepted and the others have yet to
    // answer.
    for (size_t i = 0; i < colleagues.size() && e.call; ++i) {
      db.prepare("INSERT INTO invitees (event_id, email, name, rsvp) VALUES (?, ?, ?, ?)")
          .bindAll(id, colleagues[i].email, colleagues[i].display_name, i == 0 ? "accepted" : "needs_action")
          .run();
    }
  }
}

// A discussion owned by `owner` on the conversation `subject`, with a comment from each of `others`.
void seedDiscussion(Db& db, const UserRow& owner, const std::vector<UserRow>& others,
                    const std::string& subject, absl::Time when) {
  // The subject is stored as given and also as its conversation key, the form derived by
  // ConversationKey.
  db.prepare("INSERT INTO discussions (owner_id, subject, base_subject, created_at) VALUES (?, ?, ?, ?)")
      .bindAll(owner.id, subject, ConversationKey(subject), absl::ToUnixSeconds(when))
      .run();
  // Taken at once, since the member and comment inserts below change the last id.
  int64_t d = db.lastInsertId();
  db.prepare("INSERT INTO discussion_members (discussion_id, user_id) VALUES (?, ?)")
      .bindAll(d, owner.id)
      .run();
  for (const auto& o : others) {
    db.prepare("INSERT INTO discussion_members (discussion_id, user_id) VALUES (?, ?)")
        .bindAll(d, o.id)
        .run();
  }
  // Adds one comment and returns its id. Mentions are stored as a JSON array of strings, so user 5
  // becomes ["5"].
  auto comment = [&](const UserRow& author, const std::string& body, const std::vector<int64_t>& mentions,
                     absl::Time at) {
    Json ids = Json::array();
    for (int64_t m : mentions) ids.push_back(std::to_string(m));
    db.prepare(
          "INSERT INTO discussion_comments (discussion_id, author_id, body, mentions, created_at) "
          "VALUES (?, ?, ?, ?, ?)")
        .bindAll(d, author.id, body, ids.dump(), absl::ToUnixSeconds(at))
        .run();
    return db.lastInsertId();
  };
  // The opening question addresses the first of the others, so that list must not be empty.
  int64_t first = comment(owner, "@" + others[0].display_name + " can you check the numbers in this thread?",
                          {others[0].id}, when);
  // Marks the question as read for every member. This runs before the replies are added, so they
  // come after the mark.
  db.prepare("UPDATE discussion_members SET read_up_to = ? WHERE discussion_id = ?").bindAll(first, d).run();
  absl::Time at = when;
  for (const auto& o : others) {
    // Replies follow 25 minutes apart: the first at 25 minutes after the question, the second at
    // 50.
    at += absl::Minutes(25);
    comment(o, "Looked at it. @" + owner.display_name + " the second figure seems off by a week.", {owner.id},
            at);
  }
}

}  // namespace

// Creates four accounts with labels, directory entries, mail, calendars and discussions. All
// accounts are made before any mail, because each user's mail and events need the others as
// colleagues. Hands back the plain passwords with the TOTP secrets and backup codes, and returns
// an error if the demo data is already there.
Result<std::vector<DemoAccount>> Server::SeedDemo() {
  struct U {
    const char* user;
    const char* email;
    const char* password;
    const char* name;
    const char* title;
    bool totp;
  };
  const U users[] = {{"mara", "mara@zem.example", "mara-demo-pass", "Mara Quinn", "Head of Product", false},
                     {"theo", "theo@zem.example", "theo-demo-pass", "Theo Park", "Staff Engineer", true},
                     {"ines", "ines@zem.example", "ines-demo-pass", "Ines Duarte", "Product Designer", false},
                     {"sol", "sol@zem.example", "sol-demo-pass", "Sol Reyes", "Support Lead", false}};
  std::vector<DemoAccount> accounts;
  try {
    // Held until the end, since the check for existing data and the inserts belong together.
    std::lock_guard lk(db_->mutex());
    {
      // One address stands for the whole set, because everything below is committed together. The
      // block ends the statement before the transaction opens.
      auto s = db_->prepare("SELECT count(*) FROM users WHERE email = 'mara@zem.example'");
      s.step();
      if (s.i64(0) > 0)
        return Error::Failed("the database already holds the demo data; start without --demo");
    }
    Tx tx(*db_);
    // A fixed seed repeats the same choices on each run as long as the order of draws stays the
    // same. Dates still follow the clock.
    std::mt19937 rng(20260302);
    absl::Time now = options_.clock();
    std::vector<UserRow> rows;
    for (const U& u : users) {
      CreatedUser c = InsertUser(*db_, {u.user, u.email, u.password, u.name, u.title, "Zem Labs", u.totp});
      db_->prepare("UPDATE users SET job_title = ? WHERE id = ?").bindAll(u.title, c.id).run();
      accounts.push_back({u.email, u.password, c.totp_secret, c.backup_codes});
      // The dereference relies on the row inserted just above.
      rows.push_back(*LoadUser(*db_, c.id));
      // Has to come before seedMail, which looks the labels up by name.
      seedLabels(*db_, c.id);
      // The user is already in the list here, so the count starts at 1 and each one gets a
      // different colour: the first is 0x6366f1 + 0x1f0f = 0x638600.
      Correspondent self{u.name, u.email, u.title, "Zem Labs",
                         0x6366f1u + static_cast<uint32_t>(rows.size()) * 0x1f0f};
      addPerson(*db_, self, "Lisbon", {{"linkedin", "https://linkedin.example/" + std::string(u.user)}});
    }
    db_->prepare(
           "INSERT OR REPLACE INTO companies (domain, name, description, url, mail_provider) VALUES "
           "('zem.example', 'Zem Labs', 'Makers of keyboard-first mail.', 'https://zem.example', 'Zem "
           "Mail'), "
           "('northwind.example', 'Northwind Traders', 'Speciality foods, worldwide.', "
           "'https://northwind.example', "
           "'Zem Mail'), "
           "('contoso.example', 'Contoso', 'Enterprise software and services.', 'https://contoso.example', "
           "''), "
           "('fabrikam.example', 'Fabrikam', 'Industrial design studio.', 'https://fabrikam.example', '')")
        .run();
    for (const auto& c : kOutside) {
      std::vector<models::PersonLink> links;
      if (std::string(c.title).size() > 0) {
        links.push_back({"linkedin", std::string("https://linkedin.example/") + c.name});
        links.push_back({"github", std::string("https://github.example/") + c.email});
      }
      addPerson(*db_, c, "Berlin", links);
    }
    // The others keep their order, so the first of them, who accepts the calls in the calendar, is
    // theo for mara and mara for everyone else.
    for (size_t i = 0; i < rows.size(); ++i) {
      std::vector<UserRow> others;
      for (size_t j = 0; j < rows.size(); ++j) {
        if (j != i) others.push_back(rows[j]);
      }
      // Mara gets a fuller mailbox. At six hours apart, her 120 conversations reach back almost 30
      // days.
      seedMail(*db_, rows[i], others, i == 0 ? 120 : 30, now, rng);
      seedCalendar(*db_, rows[i], others, now, rng);
    }
    // Topics 0, 6 and 1 are also the subjects of the conversations with those numbers, which carry
    // no added number, so each discussion has matching mail in its owner's mailbox.
    seedDiscussion(*db_, rows[0], {rows[1], rows[2]}, kTopics[0], now - absl::Hours(5));
    seedDiscussion(*db_, rows[0], {rows[2]}, kTopics[6], now - absl::Hours(30));
    seedDiscussion(*db_, rows[1], {rows[0]}, kTopics[1], now - absl::Hours(2));
    tx.commit();
  } catch (const std::exception& e) {
    // Exceptions end here, and the caller gets their text as an error.
    return Error::Failed(e.what());
  }
  return accounts;
}

// Fills the inbox of an existing user with generated messages for measurements. An unknown address
// is an error, and a count of 0 adds nothing.
Status Server::SeedBulk(const std::string& email, int count) {
  try {
    std::lock_guard lk(db_->mutex());
    auto user = FindUserByEmail(*db_, email);
    if (!user) return Error::Failed("no user " + email);
    // One commit covers the whole run instead of one for each message.
    Tx tx(*db_);
    std::mt19937 rng(42);
    // Mail-like text: a few common words and a long tail of rarer ones, so that a word search hits a
    // realistic share of the messages rather than nearly all of them.
    std::vector<std::string> vocabulary;
    // Three of 14 syllables in a row give 14 * 14 * 14 = 2744 words, from "kakaka" to "zuzuzu".
    const char* syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "ti",
                               "vo", "pe", "da", "go", "fi", "be", "zu"};
    for (const char* a : syllables) {
      for (const char* b : syllables) {
        for (const char* c : syllables) vocabulary.push_back(std::string(a) + b + c);
      }
    }
    std::uniform_int_distribution<int> word(0, std::size(kWords) - 1);
    std::uniform_int_distribution<size_t> rare(0, vocabulary.size() - 1);
    // 200 senders, so in a large run each of them has many messages.
    std::uniform_int_distribution<int> sender(0, 199);
    absl::Time now = options_.clock();
    std::string to = FormatAddress({user->display_name, user->email});
    for (int i = 0; i < count; ++i) {
      NewMessage m;
      m.user_id = user->id;
      m.mailbox = models::kInbox;
      // The number starts again at 0 after 5000 messages.
      std::string subject =
          std::string(kWords[word(rng)]) + " " + vocabulary[rare(rng)] + " #" + std::to_string(i % 5000);
      // A third of the subjects look like replies, though no earlier message is created for them.
      m.subject = i % 3 == 0 ? "Re: " + subject : subject;
      int s = sender(rng);
      m.from = "Sender " + std::to_string(s) + " <sender" + std::to_string(s) + "@bulk.example>";
      m.to = to;
      // One minute apart and oldest first: message 0 is count minutes old, and the last one is a
      // minute old.
      m.date = now - absl::Minutes(count - i);
      // Every fourth message is unread, starting with the first.
      m.seen = i % 4 != 0;
      // Of 40 words, those at 5 and 25 are common and 38 are rare. A given common word is thus in
      // about 6.6% of the bodies and a given rare one in about 1.4%. Each twelfth word ends a
      // line.
      for (int w = 0; w < 40; ++w) {
        m.body_text += w % 20 == 5 ? kWords[word(rng)] : vocabulary[rare(rng)];
        m.body_text += w % 12 == 11 ? ".\n" : " ";
      }
      InsertMessage(*db_, m);
    }
    tx.commit();
  } catch (const std::exception& e) {
    return Error::Failed(e.what());
  }
  return OkStatus();
}

}  // namespace zem::devserver
