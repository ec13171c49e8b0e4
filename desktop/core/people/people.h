#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/client/client.h"
#include "core/common/context.h"
#include "core/common/result.h"
#include "core/models/people.h"

// What the server knows about people: address suggestions, profiles and pictures.
namespace zem::people {

Result<std::vector<models::Contact>> Contacts(client::Client& c, const Context& ctx, const std::string& query,
                                              int64_t limit);
// None, without an error, when the server does not know the address (404).
Result<std::optional<models::Person>> Person(client::Client& c, const Context& ctx, const std::string& email);
// The picture as a data URL; empty text when there is none (404) or it is not a recognised picture.
Result<std::string> Avatar(client::Client& c, const Context& ctx, const std::string& email);

}  // namespace zem::people
