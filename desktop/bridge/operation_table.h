#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/call_result.h"
#include "bridge/codec.h"
#include "bridge/internal/invoke.h"
#include "bridge/shape.h"
#include "core/common/context.h"
#include "core/common/result.h"

// Operations by name, callable with a JSON array of arguments:
//
//   OperationTable t;
//   t.Add("Move", &service, &MailService::Move, {"ids", "destination"});
//   t.Add("Twice", [](int64_t n) { return 2 * n; }, {"n"});
//   CallResult r = t.Call("Twice", JSON::parse("[21]"), ctx);  // r.result == 42
//
// Every transport (HTTP, the window) dispatches through one table.
namespace zem::bridge {

// Operations are added before the first call; calls may then run concurrently.
class OperationTable {
 public:
  using Handler = std::function<CallResult(const Context& ctx, const JSON& args)>;

  // Adds a function or lambda. Its parameters decide how the arguments decode; a first parameter
  // of type Context receives the call's context and takes no argument. It may return nothing, a
  // value, a Status or a Result<T>. `names` names the arguments, in order, for the interface's
  // generated wrappers.
  template <class F>
  void Add(std::string name, F fn, std::vector<std::string> names = {}) {
    using Sig = internal::Signature<std::decay_t<F>>;
    using Inv = typename internal::InvokerFor<std::decay_t<F>, typename Sig::Args>::type;
    OperationShape shape = internal::describe<Sig>(name, std::move(names));
    put(
        std::move(name),
        [fn = std::move(fn)](const Context& ctx, const JSON& args) mutable {
          return Inv::call(fn, ctx, args);
        },
        std::move(shape));
  }

  // Adds a member function of `object`, which must outlive the table's use. The object is not touched
  // until a call, so a table made only for its shapes may be given none.
  template <class C, class M>
  requires std::is_member_function_pointer_v<M>
  void Add(std::string name, C* object, M method, std::vector<std::string> names = {}) {
    using Sig = internal::Signature<M>;
    addMember(std::move(name), object, method, std::move(names), static_cast<typename Sig::Args*>(nullptr));
  }

  // Adds a handler of raw JSON; it has no shape.
  void AddHandler(std::string name, Handler handler);

  bool Has(std::string_view name) const;
  std::vector<std::string> Names() const;
  // The shapes of the operations added through Add, in the order of adding.
  const std::vector<OperationShape>& Shapes() const { return shapes_; }

  // `args` must be a JSON array.
  CallResult Call(std::string_view name, const JSON& args, const Context& ctx) const;
  // The same from the request body's text.
  CallResult CallWithBody(std::string_view name, std::string_view body, const Context& ctx) const;

 private:
  template <class C, class M, class... A>
  void addMember(std::string name, C* object, M method, std::vector<std::string> names, std::tuple<A...>*) {
    Add(
        std::move(name), [object, method](A... args) { return (object->*method)(std::forward<A>(args)...); },
        std::move(names));
  }
  // Adds or replaces `name`; a replaced operation keeps its place among the shapes.
  void put(std::string name, Handler handler, std::optional<OperationShape> shape);

  std::map<std::string, Handler, std::less<>> ops_;
  std::vector<OperationShape> shapes_;
};

// The compact JSON text; invalid UTF-8 in texts is replaced rather than refused.
std::string DumpJSON(const JSON& value);

}  // namespace zem::bridge
