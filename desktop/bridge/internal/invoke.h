/*
 * Calls a C++ function with arguments taken from a JSON array and folds what it returns into a
 * CallResult. Signature reads the parameter and return types, InvokerFor picks the matching
 * Invoker, callWith checks the count and has decodeAll fill a tuple, and answer encodes the
 * outcome. On a separate path, describe derives an OperationShape from the same types without
 * calling the function. Nothing is kept here between calls: the decoded values live in callWith's
 * frame.
 */
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/call_result.h"
#include "bridge/codec.h"
#include "bridge/internal/shape_of.h"
#include "bridge/shape.h"
#include "core/common/context.h"
#include "core/common/result.h"

// How OperationTable turns a C++ function into a handler of JSON arguments, and into its shape.
namespace zem::bridge::internal {

template <class T>
inline constexpr bool kIsContext = std::is_same_v<std::remove_cvref_t<T>, Context>;

template <class T>
struct ResultValue {};
template <class T>
struct ResultValue<Result<T>> {
  using type = T;
};
template <class T>
inline constexpr bool kIsResult = requires {
  typename ResultValue<T>::type;
};

// A lambda's parameters are read from its call operator. That needs exactly one such operator: an
// overloaded or generic one has no single address to take and does not compile.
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

// The parameters that take an argument from the array: all but a leading context.
template <class Tuple>
struct Decoded;
template <class... A>
struct Decoded<std::tuple<A...>> {
  using type = std::tuple<A...>;
};
template <class First, class... Rest>
requires kIsContext<First>
struct Decoded<std::tuple<First, Rest...>> {
  using type = std::tuple<Rest...>;
};

template <class Sig>
inline constexpr std::size_t kArgumentCount = std::tuple_size_v<typename Decoded<typename Sig::Args>::type>;

// The branches must agree with resultShape, which announces the type of what is encoded here. A
// successful Status has no value to encode, so its result is null.
template <class R>
CallResult answer(R&& value) {
  using V = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<V, Status>) {
    if (!value.ok()) return {CallStatus::Failed, nullptr, value.error().message};
    return {CallStatus::Ok, nullptr, {}};
  } else if constexpr (kIsResult<V>) {
    if (!value.ok()) return {CallStatus::Failed, nullptr, value.error().message};
    return {CallStatus::Ok, bridge::ToWire(value.value()), {}};
  } else {
    return {CallStatus::Ok, bridge::ToWire(value), {}};
  }
}

// Decodes args[I] into the I-th parameter; the first failure is kept in `error`.
template <class Tuple, std::size_t... I>
bool decodeAll(const JSON& args, Tuple& out, std::string& error, std::index_sequence<I...>) {
  // A fold over the comma operator cannot stop early, so each later step tests this flag and
  // returns, which keeps the first error.
  bool ok = true;
  auto one = [&]<std::size_t K>(std::integral_constant<std::size_t, K>) {
    if (!ok) return;
    using T = std::tuple_element_t<K, Tuple>;
    auto decoded = bridge::FromWire<typename T::value_type>(args[K]);
    if (!decoded.ok()) {
      ok = false;
      error = "argument " + std::to_string(K + 1) + ": " + decoded.error().message;
      return;
    }
    // The tuple starts with empty optionals, so it asks no default constructor of the parameter
    // types.
    std::get<K>(out).emplace(std::move(decoded).value());
  };
  (one(std::integral_constant<std::size_t, I>{}), ...);
  (void)one;  // unused for operations without arguments
  return ok;
}

template <class Fn, class... A>
struct Invoker;

// `Fn` is called with the call's context first when its first parameter is a Context.
template <class Fn, class First, class... Rest>
requires kIsContext<First>
struct Invoker<Fn, First, Rest...> {
  // Passing on only Rest keeps the context out of the count and the decoding: for (const Context&,
  // const std::string&), n is 1.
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
    constexpr std::size_t n = sizeof...(A);
    // The count must match exactly, so an optional parameter still needs its place in the array,
    // filled with null.
    if (args.size() != n) {
      return {CallStatus::BadArguments, nullptr,
              "expected " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") + ", got " +
                  std::to_string(args.size())};
    }
    // References are stripped because an optional cannot hold one; a const std::string& parameter
    // then binds to the string kept here until the call returns.
    std::tuple<std::optional<std::remove_cvref_t<A>>...> decoded;
    std::string error;
    if (!decodeAll(args, decoded, error, std::index_sequence_for<A...>{}))
      return {CallStatus::BadArguments, nullptr, error};
    // Each optional holds a value once decodeAll has returned true, which is what allows the
    // dereferences below.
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

template <class R>
constexpr const WireType* resultShape() {
  using V = std::remove_cvref_t<R>;
  if constexpr (std::is_void_v<V> || std::is_same_v<V, Status>) {
    return nullptr;
  } else if constexpr (kIsResult<V>) {
    return kShape<typename ResultValue<V>::type>;
  } else {
    return kShape<V>;
  }
}

// The pointer only carries the tuple's type for deduction; describe passes null and it is never
// read.
template <class... A>
std::vector<const WireType*> parameterShapes(std::tuple<A...>*) {
  return {kShape<std::remove_cvref_t<A>>...};
}

// `names` should hold one name per argument; the generator of the interface's types refuses any other count.
template <class Sig>
OperationShape describe(std::string name, std::vector<std::string> names) {
  using Args = typename Decoded<typename Sig::Args>::type;
  // Records how many names the caller gave, so a mismatch stays visible: two parameters with one
  // name record 1, and the second parameter gets an empty name.
  OperationShape shape{std::move(name), {}, resultShape<typename Sig::Return>(), names.size()};
  auto types = parameterShapes(static_cast<Args*>(nullptr));
  for (std::size_t i = 0; i < types.size(); ++i)
    shape.parameters.push_back({i < names.size() ? std::move(names[i]) : std::string(), types[i]});
  return shape;
}

}  // namespace zem::bridge::internal
