#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace zem::mailservice {

// Where the program keeps its files, which server it offers for sign-in and how it names this computer
// to a server. The environment is read again at every call.
//
//   auto dir = Configuration::dataDir();                 // ZEM_MAIL_DATA_DIR, else ".../Zem Mail"
//   std::string device = Configuration(host).deviceName();  // "Zem Mail on desk"
class Configuration {
 public:
  // `hostName` answers the computer's name; the platform's when empty.
  explicit Configuration(std::function<Result<std::string>()> hostName = {});

  // ZEM_MAIL_DATA_DIR unchanged when not empty, else "Zem Mail" in the user's configuration folder.
  static Result<std::string> dataDir();
  // The address offered for sign-in: ZEM_API_URL trimmed, else the server of ZEM_DEV_LOGIN, else the
  // build's default. Not checked: sign-in checks what the user submits.
  static std::string serverURL();
  // A typed server address trimmed and without trailing "/"; only "http://" and "https://" are URLs.
  static Result<std::string> normaliseServer(std::string_view input);
  // The name a session on the server carries: "Zem Mail on " and the host name without ".local".
  std::string deviceName() const;

 private:
  std::function<Result<std::string>()> hostName_;
};

}  // namespace zem::mailservice
