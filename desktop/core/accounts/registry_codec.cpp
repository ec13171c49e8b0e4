#include "core/accounts/registry_codec.h"

#include <nlohmann/json.hpp>

namespace zem::accounts {

using ordered_json = nlohmann::ordered_json;
using json = nlohmann::json;

std::string EncodeRegistry(const RegistryData& data) {
  ordered_json out = ordered_json::object();
  ordered_json accounts = ordered_json::array();
  for (const auto& a : data.Accounts) {
    ordered_json item = ordered_json::object();
    item["id"] = a.ID;
    item["email"] = a.Email;
    if (!a.DisplayName.empty()) item["display_name"] = a.DisplayName;
    item["server_url"] = a.ServerURL;
    accounts.push_back(std::move(item));
  }
  out["accounts"] = std::move(accounts);
  if (!data.Current.empty()) out["current"] = data.Current;
  if (data.RecentSearches && !data.RecentSearches->empty()) {
    // std::map iterates in byte order, which keeps the file stable from one save to the next.
    ordered_json searches = ordered_json::object();
    for (const auto& [id, list] : *data.RecentSearches) searches[id] = list;
    out["recent_searches"] = std::move(searches);
  }
  // Invalid UTF-8 from outside is replaced rather than allowed to abort the save.
  return out.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

namespace {

// Each reader accepts null as the empty value and refuses any other wrong type.
bool readString(const json& v, std::string& out) {
  if (v.is_null()) return true;
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

bool readField(const json& obj, const char* key, std::string& out) {
  const auto it = obj.find(key);
  return it == obj.end() || readString(*it, out);
}

bool readAccount(const json& v, Account& out) {
  if (v.is_null()) return true;
  if (!v.is_object()) return false;
  return readField(v, "id", out.ID) && readField(v, "email", out.Email) &&
         readField(v, "display_name", out.DisplayName) && readField(v, "server_url", out.ServerURL);
}

bool readStrings(const json& v, std::vector<std::string>& out) {
  if (v.is_null()) return true;
  if (!v.is_array()) return false;
  for (const auto& item : v) {
    if (!readString(item, out.emplace_back())) return false;
  }
  return true;
}

}  // namespace

std::optional<RegistryData> DecodeRegistry(std::string_view text) {
  const json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return std::nullopt;
  RegistryData data;
  if (j.is_null()) return data;
  if (!j.is_object()) return std::nullopt;

  if (const auto it = j.find("accounts"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) return std::nullopt;
    for (const auto& item : *it) {
      if (!readAccount(item, data.Accounts.emplace_back())) return std::nullopt;
    }
  }
  if (!readField(j, "current", data.Current)) return std::nullopt;
  if (const auto it = j.find("recent_searches"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) return std::nullopt;
    auto& searches = data.RecentSearches.emplace();
    for (const auto& [id, list] : it->items()) {
      if (!readStrings(list, searches[id])) return std::nullopt;
    }
  }
  return data;
}

}  // namespace zem::accounts
