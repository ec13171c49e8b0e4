/*
 * Turns a request body into a JSON value, or into a problem with its text. ParseBody checks the
 * length first, then lets the library's parser fill the value through BoundedBuilder, whose
 * refusal of a level too deep ends the parse. The value is handed over only on success and
 * otherwise stays null.
 */
#include "bridge/body.h"

#include "bridge/limits.h"

namespace zem::bridge {

namespace {

// The library's own tree builder, refusing to go deeper than the limit.
class BoundedBuilder : public nlohmann::detail::json_sax_dom_parser<JSON> {
 public:
  explicit BoundedBuilder(JSON& into) : json_sax_dom_parser(into, /*allow_exceptions=*/false) {}

  bool start_object(std::size_t n) { return enter() && json_sax_dom_parser::start_object(n); }
  bool end_object() {
    --depth_;
    return json_sax_dom_parser::end_object();
  }
  bool start_array(std::size_t n) { return enter() && json_sax_dom_parser::start_array(n); }
  bool end_array() {
    --depth_;
    return json_sax_dom_parser::end_array();
  }

  bool tooDeep() const { return too_deep_; }

 private:
  bool enter() {
    // A start callback that returns false makes the parser stop, so level kMaxDepth still passes
    // and the one after it is never built.
    if (++depth_ <= kMaxDepth) return true;
    too_deep_ = true;
    return false;
  }

  int depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

std::string SizeText(size_t bytes) {
  // The larger unit is tried first, since a whole number of MiB is also one of KiB. 1536 fits
  // neither and gives "1536 bytes".
  if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % (size_t{1} << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string TooLargeText(size_t max_bytes) {
  return "the body is larger than " + SizeText(max_bytes);
}

ParsedBody ParseBody(std::string_view text) {
  ParsedBody body;
  if (text.size() > kMaxBody) {
    body.problem = BodyProblem::TooLarge;
    body.error = TooLargeText(kMaxBody);
    return body;
  }
  JSON value;
  BoundedBuilder builder(value);
  bool ok = JSON::sax_parse(text, &builder, nlohmann::detail::input_format_t::json, /*strict=*/true);
  // Asked before ok, which is false for a body too deep as well.
  if (builder.tooDeep()) {
    body.problem = BodyProblem::TooDeep;
    body.error = "the body is nested more than " + std::to_string(kMaxDepth) + " levels deep";
  } else if (!ok || builder.is_errored()) {
    body.problem = BodyProblem::NotJSON;
    body.error = "the body is not valid JSON";
  } else {
    body.value = std::move(value);
  }
  return body;
}

}  // namespace zem::bridge
