/*
 * Turns times into UTC text, to the second or with a fraction, and JSON trees into compact text.
 * ExactTime builds on ApiTime's output and relies on its closing Z.
 */
#include "core/models/json.h"

#include <cstdio>

namespace zem::models {

std::string ApiTime(absl::Time t) {
  const absl::CivilSecond s = absl::ToCivilSecond(t, absl::UTCTimeZone());
  char buf[48];
  // %04 keeps the year at four digits before the year 1000, where the usual formatters shorten it.
  const int n =
      std::snprintf(buf, sizeof buf, "%04lld-%02d-%02dT%02d:%02d:%02dZ", static_cast<long long>(s.year()),
                    s.month(), s.day(), s.hour(), s.minute(), s.second());
  return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::string ExactTime(absl::Time t) {
  std::string out = ApiTime(t);
  // The civil second rounds down, also before 1970, so t - whole is never negative for ordinary
  // times.
  const absl::Time whole = absl::FromCivil(absl::ToCivilSecond(t, absl::UTCTimeZone()), absl::UTCTimeZone());
  int64_t nanos = absl::ToInt64Nanoseconds(t - whole);
  if (nanos <= 0) return out;
  char digits[16];
  std::snprintf(digits, sizeof digits, ".%09lld", static_cast<long long>(nanos));
  std::string fraction(digits);
  while (fraction.back() == '0') fraction.pop_back();
  // Goes in before the Z: 250000000 ns gives ".250000000", trimmed to ".25", so 09:30:00Z becomes
  // 09:30:00.25Z.
  out.insert(out.size() - 1, fraction);
  return out;
}

namespace detail {

std::string dump(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace detail
}  // namespace zem::models
