#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "core/common/result.h"
#include "core/models/json_read.h"

// The one decoder behind FromJSON and Decode. It fills `target` (of the type `reader` describes) and may
// leave it half filled on error; callers decode into a fresh value and drop it then.
namespace zem::models::detail {

zem::Status decodeText(std::string_view text, void* target, const Reader* reader);
zem::Status decodeTree(const nlohmann::json& value, void* target, const Reader* reader);
zem::Status decodeTree(const nlohmann::ordered_json& value, void* target, const Reader* reader);

}  // namespace zem::models::detail
