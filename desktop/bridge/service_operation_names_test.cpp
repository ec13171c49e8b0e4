// The interface calls each operation with the argument names of its C++ declaration: a registration that
// names them otherwise fails here. The names are read from the header itself, the one place they are written.
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/operation_table.h"
#include "bridge/service_operations.h"

namespace zem::bridge {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string withoutComments(std::string_view text) {
  std::string out;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    out += line.substr(0, line.find("//"));
    out += '\n';
  }
  return out;
}

bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The parameters between the parenthesis at `open` and its partner, split at the commas outside brackets.
std::vector<std::string_view> parameters(std::string_view text, size_t open) {
  std::vector<std::string_view> out;
  int depth = 0;
  size_t start = open + 1;
  for (size_t i = open; i < text.size(); ++i) {
    char c = text[i];
    if (c == '(' || c == '<' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == '>' || c == ']' || c == '}') --depth;
    if ((c == ',' && depth == 1) || depth == 0) {
      if (std::string_view p = trim(text.substr(start, i - start)); !p.empty()) out.push_back(p);
      start = i + 1;
    }
    if (depth == 0) break;
  }
  return out;
}

// A parameter's name: the last word before any default value.
std::string parameterName(std::string_view parameter) {
  parameter = trim(parameter.substr(0, parameter.find('=')));
  size_t begin = parameter.size();
  while (begin > 0 && isNameChar(parameter[begin - 1])) --begin;
  return std::string(parameter.substr(begin));
}

// The argument names of every public operation declared in the MailService class of `header`, by operation:
// the member functions whose names begin with a capital letter. The call's context is not an argument.
std::map<std::string, std::vector<std::string>> declaredArguments(std::string_view header) {
  const std::string text = withoutComments(header);
  const size_t classAt = text.find("class MailService {");
  if (classAt == std::string::npos) return {};
  const size_t end = text.find("\n};", classAt);
  std::map<std::string, std::vector<std::string>> declared;
  for (size_t open = text.find('(', classAt); open < end; open = text.find('(', open + 1)) {
    size_t nameEnd = open;
    while (nameEnd > 0 && text[nameEnd - 1] == ' ') --nameEnd;
    size_t nameBegin = nameEnd;
    while (nameBegin > 0 && isNameChar(text[nameBegin - 1])) --nameBegin;
    if (nameBegin == nameEnd || !std::isupper(static_cast<unsigned char>(text[nameBegin]))) continue;
    // A declaration has a result type before its name: a word, or the end of a template or a reference.
    size_t before = nameBegin;
    while (before > 0 && text[before - 1] == ' ') --before;
    if (before == nameBegin || before == 0) continue;
    char c = text[before - 1];
    if (!isNameChar(c) && c != '>' && c != '&' && c != '*') continue;
    std::vector<std::string> names;
    for (std::string_view p : parameters(text, open)) {
      if (names.empty() && p.find("Context") != std::string_view::npos) continue;
      names.push_back(parameterName(p));
    }
    declared[std::string(text.substr(nameBegin, nameEnd - nameBegin))] = names;
  }
  return declared;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return "(" + out + ")";
}

// One line for each operation whose registration does not name its arguments as `declared` does.
std::vector<std::string> namingDrifts(const std::map<std::string, std::vector<std::string>>& declared,
                                      const std::vector<OperationShape>& shapes) {
  std::vector<std::string> drifts;
  for (const auto& shape : shapes) {
    std::vector<std::string> registered;
    for (const auto& p : shape.parameters) registered.push_back(p.name);
    auto it = declared.find(shape.name);
    if (it == declared.end()) {
      drifts.push_back(shape.name + ": not declared");
    } else if (it->second != registered) {
      drifts.push_back(shape.name + ": registered " + joined(registered) + ", declared " +
                       joined(it->second));
    }
  }
  return drifts;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ServiceOperationNames, EveryRegistrationNamesItsArgumentsAsTheDeclarationDoes) {
  const std::string header = readFile(ZEM_MAIL_SERVICE_HEADER);
  ASSERT_FALSE(header.empty()) << ZEM_MAIL_SERVICE_HEADER;
  const auto declared = declaredArguments(header);
  EXPECT_THAT(namingDrifts(declared, ServiceOperationShapes()), IsEmpty());
}

TEST(ServiceOperationNames, ADriftAMissingDeclarationAndAWrongCountAreEachReported) {
  const std::string header = R"(
namespace zem {
class MailService {
 public:
  MailService(const MailService&) = delete;
  // Move(wrong, names) in a comment is not a declaration.
  Status Move(const Context& ctx, const std::vector<std::string>& ids,
              const std::string& destination);
  std::map<std::string, int64_t> Counts(const std::map<std::string, int64_t>& byName, int64_t limit = 5);
  void Quiet();
  Result<std::string> Twice(int64_t n);

 private:
  Status helper(const std::string& x) { return Error::Invalid(x); }
};
}
)";
  const auto declared = declaredArguments(header);
  EXPECT_THAT(declared.at("Move"), ElementsAre("ids", "destination"));
  EXPECT_THAT(declared.at("Counts"), ElementsAre("byName", "limit"));
  EXPECT_THAT(declared.at("Quiet"), IsEmpty());
  EXPECT_EQ(declared.count("MailService"), 0u);
  EXPECT_EQ(declared.count("Invalid"), 0u);

  OperationTable t;
  t.Add("Move", [](const Context&, std::vector<std::string>, std::string) {}, {"ids", "target"});
  t.Add("Counts", [](std::map<std::string, int64_t>, int64_t) { return 0; }, {"byName", "limit"});
  t.Add("Quiet", [] {});
  t.Add("Twice", [](int64_t, int64_t) { return 0; }, {"n", "m"});
  t.Add("Missing", [](std::string) {}, {"x"});
  EXPECT_THAT(namingDrifts(declared, t.Shapes()),
              ElementsAre("Move: registered (ids, target), declared (ids, destination)",
                          "Twice: registered (n, m), declared (n)", "Missing: not declared"));
}

}  // namespace
}  // namespace zem::bridge
