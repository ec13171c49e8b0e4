/*
 * Stores handlers by name and their shapes in a list, and routes each call to its handler. put is
 * the one place that changes either, so the two stay in step; no lock guards them. CallWithBody
 * parses the text and hands the value to Call, which looks up the handler and runs it.
 */
#include "bridge/operation_table.h"

#include <algorithm>

#include "bridge/body.h"

namespace zem::bridge {

void OperationTable::AddHandler(std::string name, Handler handler) {
  put(std::move(name), std::move(handler), std::nullopt);
}

void OperationTable::put(std::string name, Handler handler, std::optional<OperationShape> shape) {
  auto at =
      std::find_if(shapes_.begin(), shapes_.end(), [&](const OperationShape& s) { return s.name == name; });
  // A raw handler has no shape, so one left by an earlier operation of the same name must go, or
  // Shapes() would describe a handler that no longer exists.
  if (!shape) {
    if (at != shapes_.end()) shapes_.erase(at);
  } else if (at != shapes_.end()) {
    *at = std::move(*shape);
  } else {
    shapes_.push_back(std::move(*shape));
  }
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
  // Handlers built by Add rely on this: they check only size(), and an object with one key has
  // size 1 too.
  if (!args.is_array()) return {CallStatus::BadArguments, nullptr, "the arguments must be a JSON array"};
  return it->second(ctx, args);
}

CallResult OperationTable::CallWithBody(std::string_view name, std::string_view body,
                                        const Context& ctx) const {
  // Checked before parsing, so an unknown name is NotFound even when the body is not valid JSON.
  if (!Has(name)) return {CallStatus::NotFound, nullptr, "no operation named " + std::string(name)};
  ParsedBody args = ParseBody(body);
  switch (args.problem) {
    case BodyProblem::None:
      return Call(name, args.value, ctx);
    case BodyProblem::TooLarge:
      return {CallStatus::TooLarge, nullptr, std::move(args.error)};
    case BodyProblem::TooDeep:
    case BodyProblem::NotJSON:
      break;
  }
  return {CallStatus::BadArguments, nullptr, std::move(args.error)};
}

std::string DumpJSON(const JSON& value) {
  // The library's default error handler would throw on invalid UTF-8.
  return value.dump(-1, ' ', false, JSON::error_handler_t::replace);
}

}  // namespace zem::bridge
