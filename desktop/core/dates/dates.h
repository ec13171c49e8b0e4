#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <absl/time/time.h>

#include "core/models/schema.h"

// Dates in words and ready-made future times. Every function takes "now" and the zone as
// arguments so that callers (and tests) choose the clock.
namespace zem::dates {

struct TimePreset {
  std::string ID;     // "later", "tomorrow", "weekend" or "nextweek"
  std::string Title;  // "Later today", "Tomorrow", "This weekend" or "Next week"
  absl::Time Date;
  bool operator==(const TimePreset&) const = default;

  static constexpr auto fields() {
    using models::Key;
    return std::tuple{Key("id", &TimePreset::ID), Key("title", &TimePreset::Title),
                      Key("date", &TimePreset::Date)};
  }
};

// "Tue, Mar 5 at 9:07 AM" in the zone; empty when there is no time.
std::string FullDate(std::optional<absl::Time> t, absl::TimeZone tz);

// "9:07 AM" in the zone.
std::string ClockTime(absl::Time t, absl::TimeZone tz);

// Calendar days from the date of `from` to the date of `to`, both read in the zone.
int64_t daysBetween(absl::Time from, absl::Time to, absl::TimeZone tz);

// Two to four presets in the order later, tomorrow, weekend, nextweek.
std::vector<TimePreset> Presets(absl::Time now, absl::TimeZone tz);

// "Today, 9:07 AM", "Tomorrow, 9:07 AM", or the full form for any other day.
std::string DescribeTime(absl::Time t, absl::Time now, absl::TimeZone tz);

}  // namespace zem::dates
