#include "core/models/json_decode.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <absl/time/time.h>

namespace zem::models::detail {
namespace {

// Texts longer than this are moved out of the parser's buffer rather than copied.
constexpr std::size_t kMoveThreshold = 256;

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

std::string number(double v) {
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%g", v);
  return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

const char* expected(ReadKind kind) {
  switch (kind) {
    case ReadKind::Bool:
      return "a boolean";
    case ReadKind::Int:
      return "an integer";
    case ReadKind::Double:
      return "a number";
    case ReadKind::Text:
      return "a string";
    case ReadKind::Time:
      return "a time string";
    case ReadKind::List:
      return "an array";
    case ReadKind::Record:
    case ReadKind::Map:
    case ReadKind::Optional:
      break;
  }
  return "an object";
}

// Receives parse events (from the streaming parser or from a walk over a parsed tree) and stores each
// value straight into its member. Unknown keys are skipped with their whole value.
class Decoder {
 public:
  Decoder(void* root, const Reader* reader) : root_(root), rootReader_(reader) { stack_.reserve(8); }

  bool null() {
    Slot s;
    if (!next(s)) return true;
    s.reader->clear(s.target);
    return true;
  }

  bool boolean(bool v) {
    Slot s;
    if (!nextValue(s)) return true;
    if (s.reader->kind != ReadKind::Bool) return mismatch(s, "a boolean");
    *static_cast<bool*>(s.target) = v;
    return true;
  }

  bool integer(std::int64_t v) {
    Slot s;
    if (!nextValue(s)) return true;
    return storeInt(s, v);
  }

  bool unsignedInteger(std::uint64_t v) {
    Slot s;
    if (!nextValue(s)) return true;
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return storeInt(s, static_cast<std::int64_t>(v));
    }
    if (s.reader->kind == ReadKind::Double) {
      s.reader->setDouble(s.target, static_cast<double>(v));
      return true;
    }
    if (s.reader->kind == ReadKind::Int) return fail(s, cat({std::to_string(v), " is out of range"}));
    return mismatch(s, "a number");
  }

  bool floating(double v) {
    Slot s;
    if (!nextValue(s)) return true;
    if (s.reader->kind == ReadKind::Double) {
      s.reader->setDouble(s.target, v);
      return true;
    }
    if (s.reader->kind != ReadKind::Int) return mismatch(s, "a number");
    // 5.0 is an integer written by a generous encoder; 5.5 is not.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (std::trunc(v) != v || v < -kLimit || v >= kLimit) {
      return fail(s, cat({"expected an integer, got ", number(v)}));
    }
    return storeInt(s, static_cast<std::int64_t>(v));
  }

  // `owner`, when given, holds the text and may be emptied.
  bool text(std::string_view v, std::string* owner) {
    Slot s;
    if (!next(s)) return true;
    const Slot outer = s;
    unwrap(s);
    if (s.reader->kind == ReadKind::Text) {
      auto* out = static_cast<std::string*>(s.target);
      if (owner != nullptr && v.size() > kMoveThreshold) {
        *out = std::move(*owner);
      } else {
        out->assign(v);
      }
      return true;
    }
    if (s.reader->kind != ReadKind::Time) return mismatch(s, "a string");
    auto* out = static_cast<absl::Time*>(s.target);
    if (v.empty()) {  // no time, as null would be
      outer.reader->clear(outer.target);
      return true;
    }
    std::string why;
    if (!absl::ParseTime(absl::RFC3339_full, absl::string_view(v.data(), v.size()), out, &why)) {
      return fail(s, cat({"\"", v, "\" is not an RFC 3339 time (", why, ")"}));
    }
    return true;
  }

  bool startObject() {
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    Slot s;
    if (!next(s)) {
      skip_ = 1;
      return true;
    }
    unwrap(s);
    if (s.reader->kind != ReadKind::Record && s.reader->kind != ReadKind::Map)
      return mismatch(s, "an object");
    s.reader->clear(s.target);  // a repeated key replaces the earlier value whole
    stack_.push_back({s.target, s.reader});
    return true;
  }

  bool key(std::string_view k) {
    if (skip_ > 0) return true;
    Frame& f = stack_.back();
    if (f.reader->kind == ReadKind::Map) {
      f.entry = f.reader->entry(f.target, k);
      f.key.assign(k);
      return true;
    }
    f.pending = nullptr;
    for (std::size_t i = 0; i < f.reader->fieldCount; ++i) {
      if (f.reader->fields[i].key == k) {
        f.pending = &f.reader->fields[i];
        break;
      }
    }
    return true;
  }

  bool endContainer() {
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    stack_.pop_back();
    return true;
  }

  bool startArray() {
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    Slot s;
    if (!next(s)) {
      skip_ = 1;
      return true;
    }
    unwrap(s);
    if (s.reader->kind != ReadKind::List) return mismatch(s, "an array");
    s.reader->clear(s.target);
    stack_.push_back({s.target, s.reader});
    return true;
  }

  // Whether the value after the last key is one this record reads; a tree walk skips the others unseen.
  bool wantsValue() const {
    if (skip_ > 0) return false;
    return stack_.empty() || stack_.back().reader->kind == ReadKind::Map || stack_.back().pending != nullptr;
  }

  bool parseError(std::string message) {
    error_ = std::move(message);
    malformed_ = true;
    return false;
  }
  bool mismatchOther(const char* got) {
    Slot s;
    if (!nextValue(s)) return true;
    return mismatch(s, got);
  }

  const std::string& error() const { return error_; }
  bool malformed() const { return malformed_; }

 private:
  struct Frame {
    void* target;
    const Reader* reader;
    const FieldReader* pending =
        nullptr;            // Record: the member the next value goes to; null for an unknown key
    std::size_t count = 0;  // List: elements so far
    void* entry = nullptr;  // Map: the value under the last key
    std::string key;        // Map: the last key, for error texts
  };
  struct Slot {
    void* target = nullptr;
    const Reader* reader = nullptr;
  };

  // The destination of the next value; false when it is to be ignored.
  bool next(Slot& s) {
    if (skip_ > 0) return false;
    if (stack_.empty()) {
      if (rootDone_) return false;
      rootDone_ = true;
      s = {root_, rootReader_};
      return true;
    }
    Frame& f = stack_.back();
    if (f.reader->kind == ReadKind::List) {
      ++f.count;
      s = {f.reader->emplace(f.target), f.reader->inner};
      return true;
    }
    if (f.reader->kind == ReadKind::Map) {
      s = {f.entry, f.reader->inner};
      return true;
    }
    if (f.pending == nullptr) return false;
    s = {f.pending->get(f.target), f.pending->reader};
    return true;
  }

  bool nextValue(Slot& s) {
    if (!next(s)) return false;
    unwrap(s);
    return true;
  }

  static void unwrap(Slot& s) {
    while (s.reader->kind == ReadKind::Optional) {
      s.target = s.reader->emplace(s.target);
      s.reader = s.reader->inner;
    }
  }

  bool storeInt(const Slot& s, std::int64_t v) {
    if (s.reader->kind == ReadKind::Double) {
      s.reader->setDouble(s.target, static_cast<double>(v));
      return true;
    }
    if (s.reader->kind != ReadKind::Int) return mismatch(s, "a number");
    if (!s.reader->setInt(s.target, v)) return fail(s, cat({std::to_string(v), " is out of range"}));
    return true;
  }

  bool mismatch(const Slot& s, std::string_view got) {
    return fail(s, cat({"expected ", expected(s.reader->kind), ", got ", got}));
  }

  // The failing value's place, e.g. messages[3].uid, in front of the reason.
  bool fail(const Slot&, std::string_view why) {
    std::string path;
    for (const Frame& f : stack_) {
      if (f.reader->kind == ReadKind::List) {
        path += cat({"[", std::to_string(f.count - 1), "]"});
      } else if (f.reader->kind == ReadKind::Map) {
        path += cat({path.empty() ? "" : ".", f.key});
      } else if (f.pending != nullptr) {
        path += cat({path.empty() ? "" : ".", f.pending->key});
      }
    }
    error_ = path.empty() ? std::string(why) : cat({path, ": ", why});
    return false;
  }

  void* root_;
  const Reader* rootReader_;
  bool rootDone_ = false;
  int skip_ = 0;  // depth inside an ignored object or array
  std::vector<Frame> stack_;
  std::string error_;
  bool malformed_ = false;  // the text is not JSON, as opposed to a value of the wrong kind
};

class SaxAdapter {
 public:
  explicit SaxAdapter(Decoder& d) : d_(d) {}
  using json = nlohmann::json;

  bool null() { return d_.null(); }
  bool boolean(bool v) { return d_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return d_.integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return d_.unsignedInteger(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return d_.floating(v); }
  bool string(json::string_t& v) { return d_.text(v, &v); }
  bool binary(json::binary_t&) { return d_.mismatchOther("binary data"); }
  bool start_object(std::size_t) { return d_.startObject(); }
  bool key(json::string_t& k) { return d_.key(k); }
  bool end_object() { return d_.endContainer(); }
  bool start_array(std::size_t) { return d_.startArray(); }
  bool end_array() { return d_.endContainer(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    return d_.parseError(e.what());
  }

 private:
  Decoder& d_;
};

template <class J>
bool walk(Decoder& d, const J& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return d.null();
    case nlohmann::json::value_t::boolean:
      return d.boolean(j.template get<bool>());
    case nlohmann::json::value_t::number_integer:
      return d.integer(j.template get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      return d.unsignedInteger(j.template get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
      return d.floating(j.template get<double>());
    case nlohmann::json::value_t::string:
      return d.text(*j.template get_ptr<const std::string*>(), nullptr);
    case nlohmann::json::value_t::object:
      if (!d.startObject()) return false;
      for (const auto& [k, v] : j.items()) {
        if (!d.key(k)) return false;
        if (d.wantsValue() && !walk(d, v)) return false;
      }
      return d.endContainer();
    case nlohmann::json::value_t::array:
      if (!d.startArray()) return false;
      for (const auto& v : j) {
        if (!walk(d, v)) return false;
      }
      return d.endContainer();
    case nlohmann::json::value_t::binary:
      return d.mismatchOther("binary data");
    case nlohmann::json::value_t::discarded:
      break;
  }
  return d.mismatchOther("a discarded value");
}

// The decoder's text is both the message and the detail: the client replaces the message with its fixed
// words and keeps the detail, while the bridge shows the message as it is.
zem::Error unreadable(std::string text) {
  return {zem::ErrorKind::Unreadable, text, 0, text};
}

template <class J>
zem::Status decodeTreeOf(const J& value, void* target, const Reader* reader) {
  Decoder d(target, reader);
  if (!walk(d, value)) return unreadable(d.error());
  return zem::OkStatus();
}

}  // namespace

zem::Status decodeText(std::string_view text, void* target, const Reader* reader) {
  Decoder d(target, reader);
  SaxAdapter sax(d);
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
  } catch (const nlohmann::json::exception& e) {
    return unreadable(e.what());
  }
  if (ok) return zem::OkStatus();
  if (d.malformed()) return unreadable(d.error());
  // The wrong value may sit under a key the text repeats, and a parsed tree keeps only the last of those;
  // the tree decides, so that a text reads the same either way. Only failing texts pay for the tree.
  const nlohmann::json tree = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (tree.is_discarded()) return unreadable(d.error());
  reader->clear(target);
  return decodeTree(tree, target, reader);
}

zem::Status decodeTree(const nlohmann::json& value, void* target, const Reader* reader) {
  return decodeTreeOf(value, target, reader);
}

zem::Status decodeTree(const nlohmann::ordered_json& value, void* target, const Reader* reader) {
  return decodeTreeOf(value, target, reader);
}

}  // namespace zem::models::detail
