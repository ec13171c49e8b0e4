/*
 * Creates and upgrades the server's SQLite database from an ordered list of SQL scripts. The
 * database keeps in user_version how many scripts it has had, and the upgrade runs the rest in
 * order, each in a transaction together with its new number. A script's place in the list gives
 * its version, so inserting or reordering entries would make existing databases skip or repeat
 * work. The full-text table stores no copy of the message text; triggers on messages keep it in
 * step, and they must hand it the old values on a delete or update, because by then messages no
 * longer has them.
 */
#include "devserver/schema.h"

#include <string>

namespace zem::devserver {

namespace {

// Each entry moves the schema one version up; entries are never edited once released, only appended.
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE settings (key TEXT PRIMARY KEY, value BLOB NOT NULL);

CREATE TABLE orgs (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  domain TEXT NOT NULL
);

CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  display_name TEXT NOT NULL DEFAULT '',
  job_title TEXT NOT NULL DEFAULT '',
  org_id INTEGER REFERENCES orgs(id),
  pw_salt BLOB NOT NULL,
  pw_hash BLOB NOT NULL,
  totp_secret TEXT
);

CREATE TABLE backup_codes (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  used INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, code_hash)
);

CREATE TABLE mfa_challenges (
  id_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device_name TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  revoked INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE mailboxes (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  next_uid INTEGER NOT NULL DEFAULT 1,
  UNIQUE (user_id, name)
);

CREATE TABLE messages (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  mailbox_id INTEGER NOT NULL REFERENCES mailboxes(id),
  uid INTEGER NOT NULL,
  message_id TEXT NOT NULL DEFAULT '',
  in_reply_to TEXT NOT NULL DEFAULT '',
  subject TEXT NOT NULL DEFAULT '',
  base_subject TEXT NOT NULL DEFAULT '',
  from_text TEXT NOT NULL DEFAULT '',
  from_addr TEXT NOT NULL DEFAULT '',
  to_text TEXT NOT NULL DEFAULT '',
  cc_text TEXT NOT NULL DEFAULT '',
  bcc_text TEXT NOT NULL DEFAULT '',
  date INTEGER,
  size INTEGER NOT NULL DEFAULT 0,
  seen INTEGER NOT NULL DEFAULT 0,
  flagged INTEGER NOT NULL DEFAULT 0,
  other_flags TEXT NOT NULL DEFAULT '[]',
  snippet TEXT NOT NULL DEFAULT '',
  has_attachments INTEGER NOT NULL DEFAULT 0,
  body_text TEXT NOT NULL DEFAULT '',
  body_html TEXT NOT NULL DEFAULT '',
  unsubscribe TEXT,
  snoozed INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX messages_by_mailbox ON messages (mailbox_id, snoozed, date DESC, id DESC);
CREATE INDEX messages_unseen ON messages (mailbox_id, snoozed, seen);
CREATE INDEX messages_by_subject ON messages (user_id, base_subject);
CREATE INDEX messages_by_mailbox_subject ON messages (mailbox_id, base_subject);
CREATE INDEX messages_by_sender ON messages (user_id, from_addr, date DESC);
CREATE INDEX messages_by_user_date ON messages (user_id, date DESC, id DESC);

CREATE VIRTUAL TABLE messages_fts USING fts5 (
  subject, from_text, to_text, body_text,
  content = 'messages', content_rowid = 'id', tokenize = 'unicode61 remove_diacritics 2'
);
CREATE TRIGGER messages_fts_insert AFTER INSERT ON messages BEGIN
  INSERT INTO messages_fts (rowid, subject, from_text, to_text, body_text)
  VALUES (new.id, new.subject, new.from_text, new.to_text, new.body_text);
END;
CREATE TRIGGER messages_fts_delete AFTER DELETE ON messages BEGIN
  INSERT INTO messages_fts (messages_fts, rowid, subject, from_text, to_text, body_text)
  VALUES ('delete', old.id, old.subject, old.from_text, old.to_text, old.body_text);
END;
CREATE TRIGGER messages_fts_update AFTER UPDATE OF subject, from_text, to_text, body_text ON messages BEGIN
  INSERT INTO messages_fts (messages_fts, rowid, subject, from_text, to_text, body_text)
  VALUES ('delete', old.id, old.subject, old.from_text, old.to_text, old.body_text);
  INSERT INTO messages_fts (rowid, subject, from_text, to_text, body_text)
  VALUES (new.id, new.subject, new.from_text, new.to_text, new.body_text);
END;

CREATE TABLE attachments (
  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  idx INTEGER NOT NULL,
  filename TEXT NOT NULL,
  content_type TEXT NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY (message_id, idx)
);

CREATE TABLE labels (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  color TEXT NOT NULL DEFAULT '',
  system INTEGER NOT NULL DEFAULT 0,
  sort_order INTEGER NOT NULL DEFAULT 0,
  query TEXT NOT NULL DEFAULT '',
  UNIQUE (user_id, name)
);

CREATE TABLE message_labels (
  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  label_id INTEGER NOT NULL REFERENCES labels(id) ON DELETE CASCADE,
  PRIMARY KEY (message_id, label_id)
);
CREATE INDEX message_labels_by_label ON message_labels (label_id, message_id);

CREATE TABLE reminders (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  message_id INTEGER NOT NULL UNIQUE REFERENCES messages(id) ON DELETE CASCADE,
  remind_at INTEGER NOT NULL
);
CREATE INDEX reminders_due ON reminders (remind_at);

CREATE TABLE scheduled_sends (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  send_at INTEGER NOT NULL,
  to_text TEXT NOT NULL,
  subject TEXT NOT NULL,
  request TEXT NOT NULL,
  status TEXT NOT NULL,
  error TEXT NOT NULL DEFAULT '',
  sent_message_id INTEGER
);
CREATE INDEX scheduled_due ON scheduled_sends (status, send_at);

CREATE TABLE contacts (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  email TEXT NOT NULL COLLATE NOCASE,
  name TEXT NOT NULL DEFAULT '',
  uses INTEGER NOT NULL DEFAULT 0,
  last_used INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, email)
);

CREATE TABLE companies (
  domain TEXT PRIMARY KEY COLLATE NOCASE,
  name TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  url TEXT NOT NULL DEFAULT '',
  logo TEXT NOT NULL DEFAULT '',
  mail_provider TEXT NOT NULL DEFAULT ''
);

CREATE TABLE people (
  email TEXT PRIMARY KEY COLLATE NOCASE,
  name TEXT NOT NULL DEFAULT '',
  title TEXT NOT NULL DEFAULT '',
  department TEXT NOT NULL DEFAULT '',
  company TEXT NOT NULL DEFAULT '',
  location TEXT NOT NULL DEFAULT '',
  bio TEXT NOT NULL DEFAULT '',
  phones TEXT NOT NULL DEFAULT '[]',
  links TEXT NOT NULL DEFAULT '[]',
  role_address INTEGER NOT NULL DEFAULT 0,
  avatar BLOB
);

CREATE TABLE events (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  location TEXT NOT NULL DEFAULT '',
  start_at INTEGER NOT NULL,
  end_at INTEGER NOT NULL,
  all_day INTEGER NOT NULL DEFAULT 0,
  color TEXT NOT NULL DEFAULT '',
  status TEXT NOT NULL DEFAULT 'confirmed'
);
CREATE INDEX events_by_user ON events (user_id, start_at);

CREATE TABLE invitees (
  id INTEGER PRIMARY KEY,
  event_id INTEGER NOT NULL REFERENCES events(id) ON DELETE CASCADE,
  email TEXT NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  rsvp TEXT NOT NULL DEFAULT 'needs_action'
);

CREATE TABLE discussions (
  id INTEGER PRIMARY KEY,
  owner_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  subject TEXT NOT NULL,
  base_subject TEXT NOT NULL,
  created_at INTEGER NOT NULL
);

CREATE TABLE discussion_members (
  discussion_id INTEGER NOT NULL REFERENCES discussions(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  done INTEGER NOT NULL DEFAULT 0,
  read_up_to INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (discussion_id, user_id)
);
CREATE INDEX discussion_members_by_user ON discussion_members (user_id);

CREATE TABLE discussion_comments (
  id INTEGER PRIMARY KEY,
  discussion_id INTEGER NOT NULL REFERENCES discussions(id) ON DELETE CASCADE,
  author_id INTEGER NOT NULL REFERENCES users(id),
  body TEXT NOT NULL,
  mentions TEXT NOT NULL DEFAULT '[]',
  created_at INTEGER NOT NULL,
  edited_at INTEGER
);
CREATE INDEX discussion_comments_by_discussion ON discussion_comments (discussion_id, id);
)sql",
    // Refresh tokens rotate within a family (one sign-in); the one just replaced keeps its successor, sealed
    // with its own value, so that a client whose answer was lost gets the same pair again for a while.
    R"sql(
ALTER TABLE refresh_tokens ADD COLUMN family TEXT NOT NULL DEFAULT '';
ALTER TABLE refresh_tokens ADD COLUMN replaced_at INTEGER;
ALTER TABLE refresh_tokens ADD COLUMN successor BLOB;
UPDATE refresh_tokens SET family = token_hash;
CREATE INDEX refresh_tokens_by_family ON refresh_tokens (family);

-- The first answer to each idempotency key a user sent, given again for a repeat.
CREATE TABLE idempotency_keys (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  key TEXT NOT NULL,
  request_hash TEXT NOT NULL,
  answer TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, key)
);
CREATE INDEX idempotency_keys_by_age ON idempotency_keys (created_at);

-- Times a client chose keep their fraction of a second.
ALTER TABLE scheduled_sends ADD COLUMN send_at_ns INTEGER NOT NULL DEFAULT 0;
)sql",
};

}  // namespace

// Can be called on every start: a new database is at version 0 and gets both scripts, one at
// version 1 gets only the second, and one at version 2 is left as it is. A DbError comes back as a
// failed Status, so the caller has to look at the result before using the tables. After a failure
// the steps already committed stay, and the next call goes on from the first one that is missing.
Status Migrate(Db& db) {
  try {
    // Held from reading the version to the last commit, so code that takes the same mutex cannot
    // use the database between two steps, when its tables are only partly upgraded.
    std::lock_guard lk(db.mutex());
    // The same number SQLite reports for a database that never set user_version, so a new file
    // starts with the first script.
    int64_t version = 0;
    {
      // The inner block ends the statement's life before any script runs, so this query is not
      // kept around while the tables change.
      auto s = db.prepareOnce("PRAGMA user_version");
      if (s.step()) version = s.i64(0);
    }
    // Taken from the list itself, so appending a script raises the known version without a second
    // number to keep in step.
    const int64_t known = static_cast<int64_t>(std::size(kMigrations));
    // A database at version 3 with two scripts known here was upgraded by a later program, and its
    // tables may differ from what this code expects. It is refused before anything is written.
    // Equal versions pass, and the loop below then has nothing to do.
    if (version > known) {
      return Error::Failed("database schema version " + std::to_string(version) +
                           " is newer than this program understands");
    }
    // v is both the version reached and the index of the next script: at version 1 the loop runs
    // kMigrations[1] and records 2.
    for (int64_t v = version; v < known; ++v) {
      // One transaction for each step. SQLite can roll back table changes and user_version alike,
      // so the script and its number take effect together or not at all, and the number keeps
      // matching the tables that exist.
      Tx tx(db);
      // The scripts create and alter without IF NOT EXISTS, so running one twice would fail; the
      // stored version prevents that. Order counts inside a script too: the second adds the family
      // column, fills it and then indexes it. Its UPDATE makes each older refresh token a family
      // of its own by using its hash; with the empty default they would all have shared one
      // family.
      db.exec(kMigrations[v]);
      db.exec(("PRAGMA user_version = " + std::to_string(v + 1)).c_str());
      tx.commit();
    }
  } catch (const DbError& e) {
    // By now unwinding has destroyed the open Tx and the lock, in that order, so the mutex is free
    // again when the caller gets the error.
    return Error::Failed(e.what());
  }
  return OkStatus();
}

}  // namespace zem::devserver
