/*
 * Wraps one SQLite connection with cached statements, exceptions for errors and scoped
 * transactions. Db keeps the statements it has prepared and lends them out as Stmt objects, which
 * reset them on destruction for the next use. Failures below Open surface as DbError, while Open
 * itself returns an error result. The connection does no locking of its own, so threads must take
 * Db::mutex() around their work.
 */
#include "devserver/sqlite.h"

namespace zem::devserver {

namespace {

[[noreturn]] void fail(sqlite3* db, const char* what) {
  throw DbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}

}  // namespace

// A cached statement belongs to Db, so it is only reset, which ends its read, and cleared of old
// values. A moved-from Stmt holds null and does nothing.
Stmt::~Stmt() {
  if (!s_) return;
  if (owned_) {
    sqlite3_finalize(s_);
    return;
  }
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
}

Stmt& Stmt::bind(int i, int64_t v) {
  if (sqlite3_bind_int64(s_, i, v) != SQLITE_OK) fail(sqlite3_db_handle(s_), "bind");
  return *this;
}

Stmt& Stmt::bind(int i, std::string_view v) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may die before step().
  if (sqlite3_bind_text64(s_, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    fail(sqlite3_db_handle(s_), "bind");
  }
  return *this;
}

Stmt& Stmt::bindBlob(int i, std::string_view v) {
  if (sqlite3_bind_blob64(s_, i, v.data(), v.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
    fail(sqlite3_db_handle(s_), "bind");
  }
  return *this;
}

Stmt& Stmt::bindNull(int i) {
  if (sqlite3_bind_null(s_, i) != SQLITE_OK) fail(sqlite3_db_handle(s_), "bind");
  return *this;
}

bool Stmt::step() {
  int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(sqlite3_db_handle(s_), "step");
}

void Stmt::run() {
  while (step()) {
  }
}

std::string Stmt::text(int col) const {
  // Reading by pointer and length keeps NUL bytes, which binary values may hold. NULL and an empty
  // value both give an empty string.
  const void* p = sqlite3_column_blob(s_, col);
  int n = sqlite3_column_bytes(s_, col);
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

Result<std::unique_ptr<Db>> Db::Open(const std::string& path) {
  sqlite3* raw = nullptr;
  std::string target = path.empty() ? ":memory:" : path;
  int rc = sqlite3_open_v2(target.c_str(), &raw,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = raw ? sqlite3_errmsg(raw) : "out of memory";
    // SQLite can hand back a handle even when opening fails, and it must still be closed.
    sqlite3_close(raw);
    return Error::Failed("open " + target + ": " + msg);
  }
  std::unique_ptr<Db> db(new Db(raw));
  try {
    // SQLite keeps this setting per connection, so it is set at each open.
    db->exec("PRAGMA foreign_keys = ON");
    db->exec("PRAGMA journal_mode = WAL");
    db->exec("PRAGMA synchronous = NORMAL");
    db->exec("PRAGMA busy_timeout = 5000");
  } catch (const DbError& e) {
    return Error::Failed(e.what());
  }
  return db;
}

Db::~Db() {
  // Statements must be finalized first, or sqlite3_close refuses to close the connection.
  for (auto& [sql, s] : cache_) sqlite3_finalize(s);
  sqlite3_close(db_);
}

// Two live Stmts for the same SQL would share one handle, so the first must be gone before that
// text is prepared again.
Stmt Db::prepare(const char* sql) {
  auto it = cache_.find(std::string_view(sql));
  if (it != cache_.end()) return Stmt(it->second);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
    fail(db_, sql);
  }
  cache_.emplace(sql, s);
  return Stmt(s);
}

Stmt Db::prepareOnce(const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) fail(db_, sql.c_str());
  return Stmt(s, true);
}

void Db::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "exec failed";
    sqlite3_free(err);
    throw DbError(msg);
  }
}

Tx::Tx(Db& db) : db_(db) {
  // Takes the write lock at once, so a later write can't fail on upgrading from a read.
  db_.exec("BEGIN IMMEDIATE");
}

Tx::~Tx() {
  if (!done_) {
    try {
      // May fail if SQLite has already rolled back by itself; an exception must not leave a
      // destructor.
      db_.exec("ROLLBACK");
    } catch (const DbError&) {
    }
  }
}

void Tx::commit() {
  db_.exec("COMMIT");
  // Set only after COMMIT succeeds, so a failed commit is still rolled back.
  done_ = true;
}

}  // namespace zem::devserver
