#pragma once

#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bridge/shape.h"
#include "core/common/result.h"

// The interface's TypeScript for what crosses the bridge: one interface per record, the events with
// their payloads, and a typed wrapper per operation.
//
//   WireDeclarations d;
//   d.records = {Named<models::Contact>("Contact", Origin::Server)};
//   d.operations = table.Shapes();
//   Result<std::string> ts = WriteTypeScript(d);
//
// Every record that an operation or event carries needs a name, and every name must be carried by
// one; an operation must have been added with one name per argument, and no two texts of one object may
// have the same key. Output depends only on the input.
namespace zem::bridge {

enum class Origin {
  Service,  // built by the back end: lists are arrays and empty optional keys are left out
  Server,   // the mail server's own record, typed as the server may send it: lists and optional
            // values may also be null
};

struct RecordName {
  std::type_index type;
  std::string name;
  Origin origin;
};

template <class T>
RecordName Named(std::string name, Origin origin = Origin::Service) {
  return {std::type_index(typeid(T)), std::move(name), origin};
}

// Texts the interface compares with what the back end sends, written as one object of constants. Each
// text's key is its words in lowerCamelCase: "accounts:changed" is accountsChanged, "INBOX" is inbox.
struct WireTexts {
  std::string name;     // the object's TypeScript name
  std::string comment;  // the line above it
  std::vector<std::string> values;
};

struct WireDeclarations {
  std::vector<RecordName> records;  // written in this order
  std::vector<OperationShape> operations;
  std::vector<EventShape> events;
  std::vector<WireTexts> texts;
};

Result<std::string> WriteTypeScript(const WireDeclarations& declarations);

}  // namespace zem::bridge
