#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

// What crosses the bridge, described from the C++ declarations: each operation's parameters and result,
// each record's keys. The operation table records a shape for every operation added through Add, and the
// generator of the interface's types (tools/wire_types.cpp) writes TypeScript from them.
//
//   for (const OperationShape& op : table.Shapes())
//     for (const WireParameter& p : op.parameters) use(p.name, p.type->kind);
namespace zem::bridge {

enum class WireKind : std::uint8_t {
  Text,
  Number,
  Boolean,
  Time,      // RFC 3339 text
  Any,       // JSON taken as it comes
  List,      // of `element`
  Optional,  // `element` or null
  Map,       // an object of text keys to `element`
  Record,    // `record`
};

struct WireRecord;

struct WireType {
  WireKind kind;
  const WireType* element = nullptr;
  const WireRecord* record = nullptr;
};

struct WireField {
  std::string_view key;
  bool omittedWhenEmpty;  // declared kOpt
  const WireType* type;
};

struct WireRecord {
  const std::type_info* cpp;  // the struct, for naming it and for messages
  std::span<const WireField> fields;
};

struct WireParameter {
  std::string name;  // empty when the operation was added without names
  const WireType* type;
};

struct OperationShape {
  std::string name;
  std::vector<WireParameter> parameters;  // in order; the call's context is not one of them
  const WireType* result = nullptr;       // nullptr: the operation answers null
  std::size_t namesGiven = 0;  // argument names given when it was added; one per parameter is right
};

struct EventShape {
  std::string name;
  const WireType* payload;
};

// The C++ name of a record's struct, for messages.
std::string CppName(const WireRecord& record);

}  // namespace zem::bridge
