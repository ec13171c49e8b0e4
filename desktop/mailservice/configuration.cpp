/*
 * Finds each setting by falling through its sources, with the environment asked first where a
 * variable exists and the platform or the build supplying the rest. Looking up the data folder and
 * checking a typed address can fail and return a Result, while the other two methods give plain
 * text.
 */
#include "mailservice/configuration.h"

#include <utility>

#include "core/common/env.h"
#include "core/common/unicode.h"
#include "platform/user_dirs.h"
#include "zem/build_settings.h"

namespace zem::mailservice {

namespace {

inline constexpr const char* kNotAURLText = "That server address isn\u2019t a URL.";

}  // namespace

Configuration::Configuration(std::function<Result<std::string>()> hostName)
    : hostName_(std::move(hostName)) {}

Result<std::string> Configuration::dataDir() {
  if (std::string dir = EnvText("ZEM_MAIL_DATA_DIR"); !dir.empty()) return dir;
  auto config = platform::UserConfigDir();
  if (!config.ok()) return std::move(config).error();
  return *config + "/Zem Mail";
}

std::string Configuration::serverURL() {
  std::string url(text::TrimSpace(EnvText("ZEM_API_URL")));
  if (!url.empty()) return url;
  // Signed in at start to a server of its own: a further account is most likely on that server too.
  std::string login = EnvText("ZEM_DEV_LOGIN");
  if (size_t at = login.find("@http"); at != std::string::npos) return login.substr(at + 1);
  return build::kDefaultServerURL;
}

Result<std::string> Configuration::normaliseServer(std::string_view input) {
  std::string_view s = text::TrimSpace(input);
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  if (s.starts_with("http://") || s.starts_with("https://")) return std::string(s);
  return Error::Invalid(kNotAURLText);
}

std::string Configuration::deviceName() const {
  auto host = hostName_ ? hostName_() : platform::HostName();
  // A failed lookup counts as an empty name, and so does ".local" once its ending is cut, so both
  // reach the general name below.
  std::string name = host.ok() ? *host : std::string();
  if (name.size() >= 6 && name.ends_with(".local")) name.resize(name.size() - 6);
  if (!name.empty()) return "Zem Mail on " + name;
  return "Zem Mail for desktop";
}

}  // namespace zem::mailservice
