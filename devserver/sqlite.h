#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/common/result.h"

// A thin layer over SQLite's C API: cached prepared statements, typed binding and reading, and
// transactions that roll back unless committed.
namespace zem::devserver {

// Raised inside the devserver only; request handlers turn it into a 500 answer.
class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Stmt {
 public:
  explicit Stmt(sqlite3_stmt* s, bool owned = false) : s_(s), owned_(owned) {}
  Stmt(Stmt&& o) noexcept : s_(o.s_), owned_(o.owned_) { o.s_ = nullptr; }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  ~Stmt();

  Stmt& bind(int i, int64_t v);
  Stmt& bind(int i, int v) { return bind(i, static_cast<int64_t>(v)); }
  Stmt& bind(int i, bool v) { return bind(i, static_cast<int64_t>(v ? 1 : 0)); }
  Stmt& bind(int i, std::string_view v);
  Stmt& bind(int i, const std::string& v) { return bind(i, std::string_view(v)); }
  Stmt& bind(int i, const char* v) { return bind(i, std::string_view(v)); }
  Stmt& bindBlob(int i, std::string_view v);
  Stmt& bindNull(int i);

  template <class... A>
  Stmt& bindAll(A&&... args) {
    int i = 0;
    (bind(++i, std::forward<A>(args)), ...);
    return *this;
  }

  // True when a row is ready, false when the statement is done.
  bool step();
  // Runs to completion, for statements that return no rows.
  void run();

  int64_t i64(int col) const { return sqlite3_column_int64(s_, col); }
  bool boolean(int col) const { return sqlite3_column_int64(s_, col) != 0; }
  std::string text(int col) const;
  bool isNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }

 private:
  sqlite3_stmt* s_;
  bool owned_;
};

class Db {
 public:
  // An empty path or ":memory:" opens a private in-memory database.
  static Result<std::unique_ptr<Db>> Open(const std::string& path);
  ~Db();

  // Statements are prepared once per SQL text and reused; callers hold mutex().
  Stmt prepare(const char* sql);
  // For SQL assembled from fixed fragments at run time: prepared for this use only.
  Stmt prepareOnce(const std::string& sql);
  void exec(const char* sql);
  int64_t lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
  int changes() const { return sqlite3_changes(db_); }
  std::mutex& mutex() { return mu_; }

 private:
  explicit Db(sqlite3* db) : db_(db) {}
  sqlite3* db_;
  std::mutex mu_;
  std::map<std::string, sqlite3_stmt*, std::less<>> cache_;
};

// BEGIN IMMEDIATE on creation; rolls back on destruction unless commit() ran.
class Tx {
 public:
  explicit Tx(Db& db);
  Tx(const Tx&) = delete;
  Tx& operator=(const Tx&) = delete;
  ~Tx();
  void commit();

 private:
  Db& db_;
  bool done_ = false;
};

}  // namespace zem::devserver
