/*
 * Runs a real server for each test and gives the test helpers to talk to it over HTTP. SetUp
 * starts the server on a free port with an in-memory database and a clock the test controls.
 * signUp and deliver call the server object directly, while signIn and the get, post, put and del
 * helpers go through the client. body and refusal check answers and report problems as test
 * failures.
 */
#include "devserver/test_fixture.h"

#include <cctype>

namespace zem::devserver::testing {

void DevServerTest::SetUp() {
  ServerOptions o;
  o.port = 0;
  // Without the ticker, nothing fires behind the test's back; a test calls Tick() when it wants
  // due items handled.
  o.ticker = false;
  o.threads = 8;
  o.token_ttl = token_ttl_;
  o.clock = [this] { return clock_.now(); };
  auto s = Server::Create(o);
  ASSERT_TRUE(s.ok()) << s.error().text();
  server_ = std::move(*s);
  auto port = server_->Start();
  ASSERT_TRUE(port.ok()) << port.error().text();
  port_ = *port;
  client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  client_->set_read_timeout(10, 0);
}

void DevServerTest::TearDown() {
  // The client goes first, so its open connection doesn't keep a server worker busy during Stop().
  client_.reset();
  if (server_) server_->Stop();
}

Session DevServerTest::signUp(const std::string& name, const std::string& org) {
  NewUser u;
  u.username = name;
  u.email = name + "@zem.example";
  u.password = "pw-" + name;
  u.display_name = name;
  u.org_name = org;
  auto created = server_->CreateUser(u);
  EXPECT_TRUE(created.ok());
  return signIn(u.email, u.password);
}

Session DevServerTest::signIn(const std::string& email, const std::string& password) {
  auto r =
      post("/api/auth/login", Json{{"username", email}, {"password", password}, {"device_name", "test"}});
  Json j = body(r);
  EXPECT_EQ(r->status, 200) << r->body;
  Session s;
  s.email = email;
  s.token = j.value("token", "");
  s.refresh = j.value("refresh_token", "");
  if (j.contains("user")) s.id = j["user"].value("id", "");
  return s;
}

namespace {
// An empty token sends no header at all, which lets a test make an unauthenticated request.
httplib::Headers auth(const std::string& token) {
  if (token.empty()) return {};
  return {{"Authorization", "Bearer " + token}};
}
}  // namespace

httplib::Result DevServerTest::get(const std::string& path, const std::string& token) {
  return client_->Get(path.c_str(), auth(token));
}

httplib::Result DevServerTest::post(const std::string& path, const Json& b, const std::string& token) {
  return client_->Post(path.c_str(), auth(token), b.dump(), "application/json");
}

httplib::Result DevServerTest::put(const std::string& path, const Json& b, const std::string& token) {
  return client_->Put(path.c_str(), auth(token), b.dump(), "application/json");
}

httplib::Result DevServerTest::del(const std::string& path, const std::string& token) {
  return client_->Delete(path.c_str(), auth(token));
}

std::string DevServerTest::deliver(const std::string& to, const std::string& subject, const std::string& from,
                                   const std::string& text) {
  // The server takes the sender before the subject, the reverse of this helper's order.
  auto id = server_->Deliver(to, from, subject, text, "");
  EXPECT_TRUE(id.ok());
  return id.ok() ? *id : std::string();
}

// Percent-encodes a string for use in a URL: a space (0x20) becomes %20, and é in UTF-8 becomes
// %C3%A9. The loop uses unsigned char because a negative char would index outside hex.
std::string DevServerTest::Encode(const std::string& s) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

Json DevServerTest::body(const httplib::Result& r) {
  if (!r) {
    ADD_FAILURE() << "no answer: " << httplib::to_string(r.error());
    return Json();
  }
  // The false argument makes bad JSON return a discarded value instead of throwing, so the failure
  // can show the raw answer.
  Json j = Json::parse(r->body, nullptr, false);
  if (j.is_discarded()) {
    ADD_FAILURE() << "answer is not JSON: " << r->body;
    return Json();
  }
  return j;
}

// Checks the status and returns the error text, or an empty string when the answer is no JSON
// object or has no error field.
std::string DevServerTest::refusal(const httplib::Result& r, int status) {
  if (!r) {
    ADD_FAILURE() << "no answer";
    return {};
  }
  EXPECT_EQ(r->status, status) << r->body;
  Json j = body(r);
  return j.is_object() ? j.value("error", "") : std::string();
}

}  // namespace zem::devserver::testing
