#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The search language: free words (matched by the full-text index) and operators from:, to:, in:,
// label:, has:attachment, is:unread, is:read, is:starred. A leading "-" negates a word or operator;
// double quotes keep a phrase or a value with spaces together.
namespace zem::devserver {

struct SearchFilter {
  std::string op;     // empty for a free word
  std::string value;  // the word, phrase or operator value
  bool negated = false;
};

std::vector<SearchFilter> ParseSearch(std::string_view query);

using SqlParam = std::variant<int64_t, std::string>;

// A WHERE clause over `messages m JOIN mailboxes mb`, made only of fixed fragments and placeholders;
// every value from the query travels in `params`.
struct SqlWhere {
  std::string sql;
  std::vector<SqlParam> params;
};

// The messages of `user_id` that the query selects. Trash and Junk are searched only when an in:
// operator names them (or in:anywhere is given).
SqlWhere BuildSearchWhere(int64_t user_id, const std::vector<SearchFilter>& filters);

// Quotes one word or phrase for an FTS5 MATCH expression.
std::string FtsQuote(std::string_view word);

}  // namespace zem::devserver
