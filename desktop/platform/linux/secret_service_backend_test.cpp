#include "platform/linux/secret_service_backend.h"

#include <libsecret/secret.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/accounts/keyring_store.h"

namespace zem::platform {
namespace {

using namespace std::chrono_literals;

const char* kindName(const Error& err) {
  switch (err.kind) {
    case ErrorKind::Network:
      return "network";
    case ErrorKind::DeadlineExceeded:
      return "deadline";
    case ErrorKind::Failed:
      return "failed";
    default:
      return "other";
  }
}

// Runs each operation once and reports how it ended, one line each, on standard error.
void reportOutcomes(SecretServiceBackend& backend) {
  auto got = backend.Get("email.zem.mail.session", "u-1");
  fprintf(stderr, "get: %s\n", got.ok() ? "ok" : kindName(got.error()));
  auto set = backend.Set("email.zem.mail.session", "u-1", "{\"token\":\"t\"}");
  fprintf(stderr, "set: %s\n", set.ok() ? "ok" : kindName(set.error()));
  auto del = backend.Delete("email.zem.mail.session", "u-1");
  fprintf(stderr, "delete: %s\n", del.ok() ? "ok" : kindName(del.error()));
}

// These tests point the session bus somewhere else. GLib keeps one session bus per process, so
// each runs in a child process of its own, which leaves with _exit: requests abandoned at the time
// limit are still in flight by design and must not count as leaks.
class SecretServiceBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SecretServiceBackendTest, NoBusFailsWithNetworkErrors) {
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zem-test-bus", 1);
        SecretServiceBackend backend(10s);
        reportOutcomes(backend);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "get: network\nset: network\ndelete: network\n");
}

TEST_F(SecretServiceBackendTest, BusThatNeverAnswersFailsAtTheTimeLimit) {
  EXPECT_EXIT(
      {
        // A socket that takes connections and never says a word: the D-Bus handshake stalls.
        char dir[] = "/tmp/zem-silent-bus-XXXXXX";
        if (!mkdtemp(dir)) _exit(2);
        const std::string path = std::string(dir) + "/bus";
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0) _exit(2);
        unsetenv("DISPLAY");
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
        {
          SecretServiceBackend backend(200ms);
          reportOutcomes(backend);
        }  // and shutting the backend down does not wait for the stalled requests
        unlink(path.c_str());
        rmdir(dir);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "get: deadline\nset: deadline\ndelete: deadline\n");
}

// Needs a Secret Service of its own: scripts/keyring-test.sh starts one and sets ZEM_REAL_KEYRING.
TEST(SecretServiceRealKeyring, StoresLoadsAndClearsATokenPair) {
  if (getenv("ZEM_REAL_KEYRING") == nullptr) GTEST_SKIP() << "run through scripts/keyring-test.sh";

  auto backend = std::make_shared<SecretServiceBackend>();
  const std::string id = "u-keyring-test-" + std::to_string(getpid());
  accounts::KeyringStore store(backend, id);
  accounts::KeyringStore other(backend, id + "-other");
  EXPECT_EQ(store.Load(), std::nullopt);

  store.Save({"header.payload.signature", "refresh-1"});
  other.Save({"other-token", ""});
  EXPECT_EQ(store.Load(), (accounts::Credentials{"header.payload.signature", "refresh-1"}));
  EXPECT_EQ(other.Load(), (accounts::Credentials{"other-token", ""}));

  // A fresh backend (as after a restart) reaches the same entry, holding the JSON text.
  auto secret = SecretServiceBackend().Get("email.zem.mail.session", id);
  ASSERT_TRUE(secret.ok()) << secret.error().text();
  EXPECT_EQ(*secret, R"({"token":"header.payload.signature","refresh_token":"refresh-1"})");

  // The entry is labelled with its target name and found by the two attributes alone.
  GHashTable* attrs = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attrs, const_cast<char*>("service"), const_cast<char*>("email.zem.mail.session"));
  g_hash_table_insert(attrs, const_cast<char*>("account"), const_cast<char*>(id.c_str()));
  GError* err = nullptr;
  GList* items = secret_service_search_sync(nullptr, nullptr, attrs, SECRET_SEARCH_ALL, nullptr, &err);
  g_hash_table_unref(attrs);
  ASSERT_EQ(err, nullptr) << err->message;
  ASSERT_EQ(g_list_length(items), 1u);
  gchar* label = secret_item_get_label(SECRET_ITEM(items->data));
  EXPECT_STREQ(label, ("email.zem.mail.session:" + id).c_str());
  g_free(label);
  g_list_free_full(items, g_object_unref);

  // Saving again replaces the entry rather than adding a second one.
  store.Save({"renewed", "refresh-2"});
  EXPECT_EQ(store.Load(), (accounts::Credentials{"renewed", "refresh-2"}));

  store.Clear();
  EXPECT_EQ(store.Load(), std::nullopt);
  EXPECT_EQ(other.Load(), (accounts::Credentials{"other-token", ""}));
  store.Clear();  // nothing left to delete: harmless
  other.Clear();
  auto gone = backend->Get("email.zem.mail.session", id + "-other");
  ASSERT_TRUE(gone.ok()) << gone.error().text();
  EXPECT_EQ(*gone, std::nullopt);
}

}  // namespace
}  // namespace zem::platform
