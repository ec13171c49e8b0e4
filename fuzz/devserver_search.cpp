// The stand-in server's search box language, run for real against a small mailbox: any query a client
// sends must give an answer, never a database error (the client would see a 500).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "devserver/mail_store.h"
#include "devserver/routes.h"
#include "devserver/schema.h"
#include "devserver/search_query.h"
#include "fuzz/fuzz_input.h"

namespace {

using namespace zem::devserver;

struct Mailbox {
  std::unique_ptr<Db> db;
  int64_t user = 0;
};

Mailbox& mailbox() {
  static Mailbox box = [] {
    Mailbox b;
    b.db = std::move(Db::Open(":memory:")).value();
    FUZZ_CHECK(Migrate(*b.db).ok());
    b.user = InsertUser(*b.db, NewUser{"ana", "ana@zem.test", "secret", "Ana Li", "", "", false}).id;
    NewMessage m;
    m.user_id = b.user;
    m.subject = "Quarterly plan";
    m.from = "Bo Chen <bo@zem.test>";
    m.to = "ana@zem.test";
    m.date = absl::FromUnixSeconds(1'750'000'000);
    m.body_text = "The plan for the \"next\" quarter, with 100% of the figures.";
    InsertMessage(*b.db, m);
    return b;
  }();
  return box;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string query(zem::fuzz::AsText(data, size));
  const auto filters = ParseSearch(query);
  for (const SearchFilter& f : filters) FUZZ_CHECK(!f.value.empty());
  const SqlWhere where = BuildSearchWhere(1, filters);
  FUZZ_CHECK(static_cast<size_t>(std::count(where.sql.begin(), where.sql.end(), '?')) == where.params.size());

  Mailbox& box = mailbox();
  try {
    const SearchResult found = RunSearch(*box.db, box.user, query, 50, 0);
    const auto [total, unread] = CountSearch(*box.db, box.user, query);
    // The page and the counts come from separate statements over the same filters.
    FUZZ_CHECK(found.count == static_cast<int64_t>(found.messages.size()));
    FUZZ_CHECK(total == found.count);
    FUZZ_CHECK(unread <= total);
  } catch (const DbError& e) {
    std::fprintf(stderr, "database refused the query: %s\n", e.what());
    std::abort();
  }
  return 0;
}
