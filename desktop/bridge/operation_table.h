#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/codec.h"
#include "core/common/context.h"
#include "core/common/result.h"

namespace zem::bridge {

enum class CallStatus {
  Ok,            // `result` holds the operation's answer (null without one)
  Failed,        // the operation returned an error; `error` is its text
  BadArguments,  // the arguments were refused; the operation did not run
  NotFound,      // no operation of that name
};

struct CallResult {
  CallStatus status = CallStatus::Ok;
  JSON result;
  std::string error;
};

namespace detail {

template <class T>
inline constexpr bool kIsContext = std::is_same_v<std::remove_cvref_t<T>, Context>;

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Return = R;
  using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> : Signature<R (*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (*)(A...)> {};

template <class R>
CallResult answer(R&& value) {
  using V = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<V, Status>) {
    if (!value.ok()) return {CallStatus::Failed, nullptr, value.error().message};
    return {CallStatus::Ok, nullptr, {}};
  } else if constexpr (IsResult<V>::value) {
    if (!value.ok()) return {CallStatus::Failed, nullptr, value.error().message};
    return {CallStatus::Ok, Encode(value.value()), {}};
  } else {
    return {CallStatus::Ok, Encode(value), {}};
  }
}

// Decodes args[I] into the I-th parameter; the first failure is kept in `error`.
template <class Tuple, size_t... I>
bool decodeAll(const JSON& args, Tuple& out, std::string& error, std::index_sequence<I...>) {
  bool ok = true;
  auto one = [&]<size_t K>(std::integral_constant<size_t, K>) {
    if (!ok) return;
    using T = std::tuple_element_t<K, Tuple>;
    auto decoded = Decode<typename T::value_type>(args[K]);
    if (!decoded.ok()) {
      ok = false;
      error = "argument " + std::to_string(K + 1) + ": " + decoded.error().message;
      return;
    }
    std::get<K>(out).emplace(std::move(decoded).value());
  };
  (one(std::integral_constant<size_t, I>{}), ...);
  (void)one;  // unused for operations without arguments
  return ok;
}

template <class Fn, class... A>
struct Invoker;

// `Fn` is called with the call's context first when its first parameter is a Context.
template <class Fn, class First, class... Rest>
requires kIsContext<First>
struct Invoker<Fn, First, Rest...> {
  static CallResult call(Fn& fn, const Context& ctx, const JSON& args) {
    return Invoker<Fn, Rest...>::callWith(fn, args, [&](auto&&... decoded) { return fn(ctx, decoded...); });
  }
};

template <class Fn, class... A>
struct Invoker {
  static CallResult call(Fn& fn, const Context&, const JSON& args) {
    return callWith(fn, args, [&](auto&&... decoded) { return fn(decoded...); });
  }

  template <class Apply>
  static CallResult callWith(Fn&, const JSON& args, Apply&& apply) {
    constexpr size_t n = sizeof...(A);
    if (args.size() != n) {
      return {CallStatus::BadArguments, nullptr,
              "expected " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") + ", got " +
                  std::to_string(args.size())};
    }
    std::tuple<std::optional<std::remove_cvref_t<A>>...> decoded;
    std::string error;
    if (!decodeAll(args, decoded, error, std::index_sequence_for<A...>{}))
      return {CallStatus::BadArguments, nullptr, error};
    return std::apply(
        [&](auto&... values) -> CallResult {
          using R = decltype(apply(*values...));
          if constexpr (std::is_void_v<R>) {
            apply(*values...);
            return {CallStatus::Ok, nullptr, {}};
          } else {
            return answer(apply(*values...));
          }
        },
        decoded);
  }
};

template <class Fn, class Tuple>
struct InvokerFor;
template <class Fn, class... A>
struct InvokerFor<Fn, std::tuple<A...>> {
  using type = Invoker<Fn, A...>;
};

}  // namespace detail

// Operations by name, callable with a JSON array of arguments. Every transport (HTTP, the window)
// dispatches through one table. Operations are added before the first call; calls may then run
// concurrently.
class OperationTable {
 public:
  using Handler = std::function<CallResult(const Context& ctx, const JSON& args)>;

  // Adds a function or lambda. Its parameters decide how the arguments decode; a first parameter
  // of type Context receives the call's context and takes no argument. It may return nothing, a
  // value, a Status or a Result<T>.
  template <class F>
  void Add(std::string name, F fn) {
    using Sig = detail::Signature<std::decay_t<F>>;
    using Inv = typename detail::InvokerFor<std::decay_t<F>, typename Sig::Args>::type;
    AddHandler(std::move(name), [fn = std::move(fn)](const Context& ctx, const JSON& args) mutable {
      return Inv::call(fn, ctx, args);
    });
  }

  // Adds a member function of `object`, which must outlive the table's use.
  template <class C, class M>
  requires std::is_member_function_pointer_v<M>
  void Add(std::string name, C* object, M method) {
    using Sig = detail::Signature<M>;
    addMember(std::move(name), object, method, static_cast<typename Sig::Args*>(nullptr));
  }

  void AddHandler(std::string name, Handler handler);

  bool Has(std::string_view name) const;
  std::vector<std::string> Names() const;

  // `args` must be a JSON array.
  CallResult Call(std::string_view name, const JSON& args, const Context& ctx) const;
  // The same from the request body's text.
  CallResult CallWithBody(std::string_view name, std::string_view body, const Context& ctx) const;

 private:
  template <class C, class M, class... A>
  void addMember(std::string name, C* object, M method, std::tuple<A...>*) {
    Add(std::move(name), [object, method](A... args) { return (object->*method)(std::forward<A>(args)...); });
  }

  std::map<std::string, Handler, std::less<>> ops_;
};

// The compact JSON text; invalid UTF-8 in texts is replaced rather than refused.
std::string DumpJSON(const JSON& value);

}  // namespace zem::bridge
