#include "core/dates/dates.h"

#include <absl/time/civil_time.h>

namespace zem::dates {
namespace {

// English names whatever the process locale says.
constexpr const char* kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string clockOf(const absl::CivilSecond& cs) {
  const int h = cs.hour() % 12 == 0 ? 12 : cs.hour() % 12;
  const int m = cs.minute();
  std::string out = std::to_string(h);
  out += ':';
  out += static_cast<char>('0' + m / 10);
  out += static_cast<char>('0' + m % 10);
  out += cs.hour() < 12 ? " AM" : " PM";
  return out;
}

// h:00:00 on the date k days after `day`; a wall time skipped or repeated by a clock change
// takes the offset in force before the change.
absl::Time dayAt(absl::CivilDay day, int k, int h, absl::TimeZone tz) {
  const absl::CivilDay d = day + k;
  return tz.At(absl::CivilSecond(d.year(), d.month(), d.day(), h, 0, 0)).pre;
}

// Monday 0 … Sunday 6, as absl counts.
int weekdayFromMonday(absl::CivilDay d) {
  return static_cast<int>(absl::GetWeekday(d));
}

// The start of t's hour on the zone's clock. Subtracting the clock's minutes and seconds keeps
// t's own offset, so an hour that a clock change repeats resolves to the occurrence t is in.
absl::Time truncateToHour(absl::Time t, absl::TimeZone tz) {
  const absl::TimeZone::CivilInfo ci = tz.At(t);
  return t - absl::Minutes(ci.cs.minute()) - absl::Seconds(ci.cs.second()) - ci.subsecond;
}

}  // namespace

std::string ClockTime(absl::Time t, absl::TimeZone tz) {
  return clockOf(tz.At(t).cs);
}

std::string FullDate(std::optional<absl::Time> t, absl::TimeZone tz) {
  if (!t) return "";
  const absl::CivilSecond cs = tz.At(*t).cs;
  std::string out = kWeekdays[weekdayFromMonday(absl::CivilDay(cs))];
  out += ", ";
  out += kMonths[cs.month() - 1];
  out += ' ';
  out += std::to_string(cs.day());
  out += " at ";
  out += clockOf(cs);
  return out;
}

int64_t daysBetween(absl::Time from, absl::Time to, absl::TimeZone tz) {
  return absl::ToCivilDay(to, tz) - absl::ToCivilDay(from, tz);
}

std::vector<TimePreset> Presets(absl::Time now, absl::TimeZone tz) {
  const absl::CivilSecond n = tz.At(now).cs;
  const absl::CivilDay today(n);
  std::vector<TimePreset> out;
  out.reserve(4);

  if (n.hour() < 18) {
    absl::Time later = truncateToHour(now + absl::Hours(3), tz);
    if (later < now + absl::Hours(1)) later = now + absl::Hours(1);
    out.push_back({"later", "Later today", later});
  }
  out.push_back({"tomorrow", "Tomorrow", dayAt(today, 1, 8, tz)});

  const int w = (weekdayFromMonday(today) + 1) % 7;  // Sunday 0 … Saturday 6
  if (w != 6 && w != 0) out.push_back({"weekend", "This weekend", dayAt(today, 6 - w, 9, tz)});

  int k = (8 - w) % 7;
  if (k == 0) k = 7;
  out.push_back({"nextweek", "Next week", dayAt(today, k, 8, tz)});
  return out;
}

std::string DescribeTime(absl::Time t, absl::Time now, absl::TimeZone tz) {
  switch (daysBetween(now, t, tz)) {
    case 0:
      return "Today, " + ClockTime(t, tz);
    case 1:
      return "Tomorrow, " + ClockTime(t, tz);
    default:
      return FullDate(t, tz);
  }
}

}  // namespace zem::dates
