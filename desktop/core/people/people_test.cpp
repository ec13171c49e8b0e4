/*
 * Checks picture detection on raw bytes, then runs the contact, profile and avatar calls against a
 * fake server. Each request test registers a reply for a method and path, makes the call through
 * the fixture's client, and checks the result or the request the server last saw. The failure
 * cases separate a 404, which counts as an empty answer, from other statuses, which must come back
 * as errors.
 */
#include "core/people/people.h"

#include <gtest/gtest.h>

#include "core/client/client_test_support.h"
#include "core/people/image_type.h"

namespace zem::people {
namespace {

using zem::testing::ClientFixture;
using zem::testing::Reply;

TEST(SniffImageType, RecognisesThePictureSignatures) {
  using namespace std::string_literals;
  struct Case {
    std::string name, bytes, want;
  };
  // The s suffix keeps the length of each literal. Without it a std::string would stop at the
  // first zero byte, and the ico and cur samples would become empty.
  const Case cases[] = {
      {"ico", "\x00\x00\x01\x00\x01\x00"s, "image/x-icon"},
      {"cur", "\x00\x00\x02\x00"s, "image/x-icon"},
      {"bmp", "BM\x36\x00"s, "image/bmp"},
      {"gif87", "GIF87a..."s, "image/gif"},
      {"gif89", "GIF89a..."s, "image/gif"},
      {"webp", "RIFF\x24\x00\x00\x00WEBPVP8 "s, "image/webp"},
      {"png", "\x89PNG\r\n\x1A\n\x00\x00"s, "image/png"},
      {"jpeg", "\xFF\xD8\xFF\xE0"s, "image/jpeg"},
      {"riff but not webp", "RIFF\x24\x00\x00\x00WAVEfmt "s, ""},
      {"short png", "\x89PNG"s, ""},
      {"gif88", "GIF88a"s, ""},
      {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"s, ""},
      {"html", "<!DOCTYPE html><html></html>"s, ""},
      {"empty", ""s, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SniffImageType(c.bytes), c.want) << c.name;
}

TEST(People, ContactsAndPersonRequests) {
  ClientFixture f;
  f.server.on("GET", "/api/contacts",
              Reply::Json(200, R"({"contacts":[{"name":"Ann","email":"ann@x.test"}]})"));
  auto contacts = Contacts(*f.client, Context(), "an n", 8);
  ASSERT_TRUE(contacts.ok());
  EXPECT_EQ(*contacts, (std::vector<models::Contact>{{"Ann", "ann@x.test"}}));
  // The query arrives with its keys in sorted order, although Contacts passes q first, and the
  // blank in "an n" is sent as a plus sign.
  EXPECT_EQ(f.server.last().rawQuery(), "limit=8&q=an+n");

  // The route is registered with the plain blank, while the raw path checked below carries it as
  // %20, unlike the plus sign used in a query.
  f.server.on("GET", "/api/people/ann lee@x.test",
              Reply::Json(200, R"({"email":"ann lee@x.test","name":"Ann","colleague":true})"));
  auto person = Person(*f.client, Context(), "ann lee@x.test");
  ASSERT_TRUE(person.ok()) << person.error().text();
  ASSERT_TRUE(person->has_value());
  EXPECT_EQ((*person)->Name, "Ann");
  EXPECT_TRUE((*person)->Colleague);
  EXPECT_EQ(f.server.last().rawPath(), "/api/people/ann%20lee@x.test");
}

TEST(People, UnknownPersonIsNoneButOtherFailuresPassThrough) {
  ClientFixture f;
  f.server.on("GET", "/api/people/who@x.test", Reply::Json(404, R"({"error":"not found"})"));
  auto none = Person(*f.client, Context(), "who@x.test");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());

  // Registering the same route again replaces the 404 reply, so the second call meets the 500.
  f.server.on("GET", "/api/people/who@x.test", Reply::Json(500, R"({"error":"lookup failed"})"));
  auto failed = Person(*f.client, Context(), "who@x.test");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().status, 500);
  EXPECT_EQ(failed.error().text(), "lookup failed");
}

TEST(People, AvatarIsADataURLOfARecognisedPicture) {
  using namespace std::string_literals;
  ClientFixture f;
  struct Case {
    std::string name;
    Reply reply;
    std::string want;
  };
  // The png sample is nine bytes, a multiple of three, so its Base64 is exactly twelve characters
  // with no padding. Its declared type is not a picture type, yet the result says image/png.
  const Case cases[] = {
      {"png", Reply::Bytes("\x89PNG\r\n\x1A\n\x01"s, "application/octet-stream"),
       "data:image/png;base64,iVBORw0KGgoB"},
      // The server's own type is not trusted: an SVG labelled as a picture is no picture.
      {"svg", Reply::Bytes("<svg/>", "image/svg+xml"), ""},
      {"html", Reply::Bytes("<html></html>", "image/png"), ""},
      {"missing", Reply::Json(404, ""), ""},
  };
  for (const auto& c : cases) {
    f.server.on("GET", "/api/people/ann@x.test/avatar", c.reply);
    auto got = Avatar(*f.client, Context(), "ann@x.test");
    ASSERT_TRUE(got.ok()) << c.name;
    EXPECT_EQ(*got, c.want) << c.name;
  }
  // With an empty body there is no message to read, so the error text falls back to the status's
  // standard phrase.
  f.server.on("GET", "/api/people/ann@x.test/avatar", Reply::Json(502, ""));
  auto failed = Avatar(*f.client, Context(), "ann@x.test");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), "Bad Gateway");
}

}  // namespace
}  // namespace zem::people
