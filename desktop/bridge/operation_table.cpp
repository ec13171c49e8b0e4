#include "bridge/operation_table.h"

namespace zem::bridge {

void OperationTable::AddHandler(std::string name, Handler handler) {
  ops_[std::move(name)] = std::move(handler);
}

bool OperationTable::Has(std::string_view name) const {
  return ops_.find(name) != ops_.end();
}

std::vector<std::string> OperationTable::Names() const {
  std::vector<std::string> names;
  names.reserve(ops_.size());
  for (const auto& [name, _] : ops_) names.push_back(name);
  return names;
}

CallResult OperationTable::Call(std::string_view name, const JSON& args, const Context& ctx) const {
  auto it = ops_.find(name);
  if (it == ops_.end()) return {CallStatus::NotFound, nullptr, "no operation named " + std::string(name)};
  if (!args.is_array()) return {CallStatus::BadArguments, nullptr, "the arguments must be a JSON array"};
  return it->second(ctx, args);
}

CallResult OperationTable::CallWithBody(std::string_view name, std::string_view body,
                                        const Context& ctx) const {
  if (!Has(name)) return {CallStatus::NotFound, nullptr, "no operation named " + std::string(name)};
  auto args = JSON::parse(body, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded() || !args.is_array())
    return {CallStatus::BadArguments, nullptr, "the arguments must be a JSON array"};
  return Call(name, args, ctx);
}

std::string DumpJSON(const JSON& value) {
  return value.dump(-1, ' ', false, JSON::error_handler_t::replace);
}

}  // namespace zem::bridge
