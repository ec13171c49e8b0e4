#include "devserver/search_query.h"

#include "devserver/text_util.h"

namespace zem::devserver {

namespace {

// NUL counts as a blank, as it does inside a phrase (see FtsQuote).
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0';
}

// Reads one token starting at `i`: a run of non-space characters in which double-quoted parts may
// hold spaces; the quotes themselves are dropped.
std::string readToken(std::string_view q, size_t& i, bool& had_quotes) {
  std::string out;
  bool quoted = false;
  had_quotes = false;
  for (; i < q.size(); ++i) {
    char c = q[i];
    if (c == '"') {
      quoted = !quoted;
      had_quotes = true;
      continue;
    }
    if (!quoted && isSpace(c)) break;
    out += c;
  }
  return out;
}

bool knownOperator(const std::string& op) {
  return op == "from" || op == "to" || op == "in" || op == "label" || op == "has" || op == "is";
}

}  // namespace

std::vector<SearchFilter> ParseSearch(std::string_view query) {
  std::vector<SearchFilter> out;
  size_t i = 0;
  while (i < query.size()) {
    if (isSpace(query[i])) {
      ++i;
      continue;
    }
    SearchFilter f;
    if (query[i] == '-' && i + 1 < query.size() && !isSpace(query[i + 1])) {
      f.negated = true;
      ++i;
    }
    // A quote at the start makes the whole token a phrase, never an operator.
    bool starts_quoted = query[i] == '"';
    bool had_quotes = false;
    std::string tok = readToken(query, i, had_quotes);
    if (tok.empty()) continue;
    size_t colon = tok.find(':');
    if (!starts_quoted && colon != std::string::npos && colon > 0) {
      std::string op = Lower(tok.substr(0, colon));
      std::string value = tok.substr(colon + 1);
      if (knownOperator(op) && !value.empty()) {
        f.op = op;
        f.value = value;
        if (op == "has" || op == "is" || op == "in") f.value = Lower(value);
        // has: and is: accept only the values they know; anything else is searched as text.
        bool valid = true;
        if (op == "has") valid = f.value == "attachment" || f.value == "attachments";
        if (op == "is") valid = f.value == "unread" || f.value == "read" || f.value == "starred";
        if (valid) {
          out.push_back(std::move(f));
          continue;
        }
        f.op.clear();
      }
    }
    f.value = tok;
    out.push_back(std::move(f));
  }
  return out;
}

std::string FtsQuote(std::string_view word) {
  std::string out = "\"";
  for (char c : word) {
    if (c == '"') out += '"';
    out += c == '\0' ? ' ' : c;  // a NUL would end the quoted string early
  }
  out += '"';
  return out;
}

SqlWhere BuildSearchWhere(int64_t user_id, const std::vector<SearchFilter>& filters) {
  SqlWhere w;
  w.sql = "m.user_id = ? AND m.snoozed = 0";
  w.params.emplace_back(user_id);
  std::string match;      // positive free words, all required
  std::string not_match;  // negated free words, any excludes
  bool scoped = false;
  for (const auto& f : filters) {
    if (f.op.empty()) {
      std::string& target = f.negated ? not_match : match;
      if (!target.empty()) target += f.negated ? " OR " : " ";
      target += FtsQuote(f.value);
      continue;
    }
    std::string cond;
    if (f.op == "from") {
      cond = "m.from_text LIKE ? ESCAPE '\\'";
      w.params.emplace_back("%" + LikeEscape(f.value) + "%");
    } else if (f.op == "to") {
      cond = "(m.to_text LIKE ? ESCAPE '\\' OR m.cc_text LIKE ? ESCAPE '\\')";
      w.params.emplace_back("%" + LikeEscape(f.value) + "%");
      w.params.emplace_back("%" + LikeEscape(f.value) + "%");
    } else if (f.op == "in") {
      if (f.value == "anywhere") {
        if (!f.negated) scoped = true;
        continue;
      }
      cond = "mb.name = ? COLLATE NOCASE";
      w.params.emplace_back(f.value);
      if (!f.negated) scoped = true;
    } else if (f.op == "label") {
      cond =
          "EXISTS (SELECT 1 FROM message_labels ml JOIN labels l ON l.id = ml.label_id "
          "WHERE ml.message_id = m.id AND l.name = ? COLLATE NOCASE)";
      w.params.emplace_back(f.value);
    } else if (f.op == "has") {
      cond = "m.has_attachments = 1";
    } else if (f.value == "unread") {
      cond = "m.seen = 0";
    } else if (f.value == "read") {
      cond = "m.seen = 1";
    } else {
      cond = "m.flagged = 1";
    }
    w.sql += f.negated ? " AND NOT (" + cond + ")" : " AND " + cond;
  }
  if (!scoped) w.sql += " AND mb.name NOT IN ('Trash', 'Junk')";
  if (!match.empty()) {
    w.sql += " AND m.id IN (SELECT rowid FROM messages_fts WHERE messages_fts MATCH ?)";
    w.params.emplace_back(match);
  }
  if (!not_match.empty()) {
    w.sql += " AND m.id NOT IN (SELECT rowid FROM messages_fts WHERE messages_fts MATCH ?)";
    w.params.emplace_back(not_match);
  }
  return w;
}

}  // namespace zem::devserver
