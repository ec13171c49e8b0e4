#include "core/accounts/registry_codec.h"

#include <nlohmann/json.hpp>

#include "core/models/json.h"

namespace zem::accounts {

std::string EncodeRegistry(const RegistryData& data) {
  const nlohmann::ordered_json out = [&] {
    // A map that exists but holds nothing is left out of the file like an absent one.
    if (!data.RecentSearches || !data.RecentSearches->empty()) return models::ToJSON(data);
    RegistryData trimmed = data;
    trimmed.RecentSearches.reset();
    return models::ToJSON(trimmed);
  }();
  // Invalid UTF-8 from outside is replaced rather than allowed to abort the save.
  return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<RegistryData> DecodeRegistry(std::string_view text) {
  auto data = models::Decode<RegistryData>(text);
  if (!data.ok()) return std::nullopt;
  return std::move(data).value();
}

}  // namespace zem::accounts
