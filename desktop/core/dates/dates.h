#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <absl/time/time.h>

// Dates in words and ready-made future times. Every function takes "now" and the zone as
// arguments so that callers (and tests) choose the clock.
namespace zem::dates {

struct TimePreset {
  std::string ID;     // "later", "tomorrow", "weekend" or "nextweek"
  std::string Title;  // "Later today", "Tomorrow", "This weekend" or "Next week"
  absl::Time Date;
  // The zone Date was computed in; its JSON form carries that zone's offset.
  absl::TimeZone Zone;
  bool operator==(const TimePreset& o) const { return ID == o.ID && Title == o.Title && Date == o.Date; }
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
