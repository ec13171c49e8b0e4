/*
 * Checks extension lookup against three tables: the built-in one, one read from a temporary file,
 * and the shared system one. An empty string is the expected answer wherever no type is known.
 */
#include "platform/media_types.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

namespace zem::platform {
namespace {

TEST(MediaTypesTest, BuiltInTableIgnoresCaseAndTheDot) {
  auto table = MediaTypeTable::BuiltIn();
  struct Case {
    std::string ext, want;
  } cases[] = {
      {"pdf", "application/pdf"},  {"PDF", "application/pdf"},
      {".Pdf", "application/pdf"}, {"jpg", "image/jpeg"},
      {"txt", "text/plain"},       {"", ""},
      {"nothing-here", ""},        {".", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(table.Lookup(c.ext), c.want) << c.ext;
}

TEST(MediaTypesTest, ReadsTheMimeTypesFormat) {
  char path[] = "/tmp/zem-mime-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  // These lines exercise the parsing rules: tabs and spaces both separate words, "ZEMX" must be
  // stored in lower case, the repeated "dup" keeps its first type, and "not-a-type" has no slash,
  // so "bad" is never stored.
  std::ofstream(path) << "# comment line\n"
                         "\n"
                         "application/x-zem\t\tzem ZEMX  # trailing comment\n"
                         "text/x-first\tdup\n"
                         "text/x-second\tdup\n"
                         "not-a-type\tbad\n"
                         "application/x-no-extensions\n";
  MediaTypeTable table;
  ASSERT_TRUE(table.AddFile(path));
  EXPECT_EQ(table.Lookup("zem"), "application/x-zem");
  EXPECT_EQ(table.Lookup("zemx"), "application/x-zem");
  EXPECT_EQ(table.Lookup("dup"), "text/x-first");
  EXPECT_EQ(table.Lookup("bad"), "");
  // Finding "comment" here would mean that words after a '#' were read as extensions.
  EXPECT_EQ(table.Lookup("comment"), "");
  unlink(path);
  EXPECT_FALSE(table.AddFile("/nonexistent/mime.types"));
}

TEST(MediaTypesTest, SystemTableAnswersCommonTypes) {
  // Holds with and without /etc/mime.types, thanks to the built-in entries.
  EXPECT_EQ(MediaTypeForExtension("PDF"), "application/pdf");
  EXPECT_EQ(MediaTypeForExtension("png"), "image/png");
  EXPECT_EQ(MediaTypeForExtension("no-such-extension"), "");
}

}  // namespace
}  // namespace zem::platform
