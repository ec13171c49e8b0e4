/*
 * Checks the wording of dates, the counting of calendar days and the ready-made future times
 * against fixed instants in named zones. The helpers build an instant from a wall time and print
 * it back with its UTC offset, so a wrong offset shows as plainly as a wrong hour. Many cases sit
 * on clock changes, midnights and month or year ends, where adding plain hours would give another
 * answer.
 */
#include "core/dates/dates.h"

#include <absl/time/civil_time.h>
#include <gtest/gtest.h>

#include "core/models/json.h"

namespace zem::dates {
namespace {

// A failed load is reported but does not stop the test; absl then leaves the zone as UTC, so later
// mismatches in the same test may follow from this one.
absl::TimeZone zone(const char* name) {
  absl::TimeZone tz;
  EXPECT_TRUE(absl::LoadTimeZone(name, &tz)) << name;
  return tz;
}

// A wall-clock time in the zone; these fixtures avoid skipped and repeated times.
absl::Time at(absl::TimeZone tz, int y, int mo, int d, int h, int mi) {
  return absl::FromCivil(absl::CivilSecond(y, mo, d, h, mi, 0), tz);
}

// The offset tells apart the two occurrences of a repeated hour. Fractions of a second are not
// printed, so a test about them must compare the instants themselves.
std::string show(absl::Time t, absl::TimeZone tz) {
  return absl::FormatTime("%Y-%m-%d %H:%M:%S %Ez", t, tz);
}

// Joining ID and time into one string lets a single comparison check which presets exist, their
// order and their instants.
std::vector<std::string> shown(const std::vector<TimePreset>& ps, absl::TimeZone tz) {
  std::vector<std::string> out;
  for (const auto& p : ps) out.push_back(p.ID + " " + show(p.Date, tz));
  return out;
}

// Hours 0 and 12 both read as 12, with AM and PM telling them apart, and minutes keep two digits,
// as in 9:07.
TEST(Dates, ClockAndFullForms) {
  const absl::TimeZone utc = absl::UTCTimeZone();
  struct Case {
    absl::Time t;
    std::string clock, full;
  } cases[] = {
      {at(utc, 2024, 3, 5, 9, 7), "9:07 AM", "Tue, Mar 5 at 9:07 AM"},
      {at(utc, 2026, 1, 1, 0, 0), "12:00 AM", "Thu, Jan 1 at 12:00 AM"},
      {at(utc, 2026, 6, 13, 12, 0), "12:00 PM", "Sat, Jun 13 at 12:00 PM"},
      {at(utc, 2026, 12, 27, 23, 59), "11:59 PM", "Sun, Dec 27 at 11:59 PM"},
      {at(utc, 2026, 10, 19, 13, 30), "1:30 PM", "Mon, Oct 19 at 1:30 PM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClockTime(c.t, utc), c.clock);
    EXPECT_EQ(FullDate(c.t, utc), c.full);
  }
  EXPECT_EQ(FullDate(std::nullopt, utc), "");
}

TEST(Dates, FullDateUsesEveryEnglishName) {
  const absl::TimeZone utc = absl::UTCTimeZone();
  const char* weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  for (int i = 0; i < 7; ++i) {  // 2026-03-02 is a Monday
    // The first five characters are the weekday, a comma and a space, so the rest of the text does
    // not matter here.
    EXPECT_EQ(FullDate(at(utc, 2026, 3, 2 + i, 10, 0), utc).substr(0, 5), std::string(weekdays[i]) + ", ");
  }
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 1; m <= 12; ++m) {
    // The month starts at position 5, and "Jan 28 " is seven characters long. Day 28 exists in
    // every month and always has two digits.
    EXPECT_EQ(FullDate(at(utc, 2026, m, 28, 10, 0), utc).substr(5, 7), std::string(months[m - 1]) + " 28 ");
  }
}

// 03:00 UTC is 22:00 the evening before in New York (-05:00), so the weekday and date change along
// with the hour.
TEST(Dates, FullDateReadsTheInstantInTheGivenZone) {
  const absl::Time t = at(absl::UTCTimeZone(), 2026, 3, 6, 3, 0);
  EXPECT_EQ(FullDate(t, zone("America/New_York")), "Thu, Mar 5 at 10:00 PM");
  EXPECT_EQ(FullDate(t, zone("Europe/Berlin")), "Fri, Mar 6 at 4:00 AM");
  EXPECT_EQ(FullDate(t, zone("Asia/Kolkata")), "Fri, Mar 6 at 8:30 AM");
}

// Dates are subtracted, not hours: two minutes across midnight count as 1, and 47 hours within two
// date changes as 2. Dividing the elapsed time by 24 hours would give 0 for the 23-hour day.
TEST(Dates, DaysBetweenCountsCalendarDatesInTheZone) {
  const absl::TimeZone ny = zone("America/New_York");
  struct Case {
    const char* name;
    absl::Time from, to;
    int64_t want;
  } cases[] = {
      {"same instant", at(ny, 2026, 5, 4, 10, 0), at(ny, 2026, 5, 4, 10, 0), 0},
      {"same day, far apart", at(ny, 2026, 5, 4, 0, 1), at(ny, 2026, 5, 4, 23, 59), 0},
      {"two minutes, next date", at(ny, 2026, 5, 4, 23, 59), at(ny, 2026, 5, 5, 0, 1), 1},
      {"backwards", at(ny, 2026, 5, 5, 0, 1), at(ny, 2026, 5, 4, 23, 59), -1},
      {"47 hours, two dates", at(ny, 2026, 5, 4, 0, 30), at(ny, 2026, 5, 6, 23, 30), 2},
      {"23-hour day at spring forward", at(ny, 2026, 3, 7, 12, 0), at(ny, 2026, 3, 8, 12, 0), 1},
      {"25-hour day at fall back", at(ny, 2026, 10, 31, 0, 30), at(ny, 2026, 11, 1, 23, 30), 1},
      {"new year", at(ny, 2026, 12, 31, 23, 0), at(ny, 2027, 1, 1, 1, 0), 1},
      {"leap day", at(ny, 2028, 2, 28, 12, 0), at(ny, 2028, 3, 1, 12, 0), 2},
      {"a year back", at(ny, 2026, 3, 6, 12, 0), at(ny, 2025, 3, 6, 12, 0), -365},
  };
  for (const auto& c : cases) EXPECT_EQ(daysBetween(c.from, c.to, ny), c.want) << c.name;

  // 23:30 and 00:30 New York time are one date apart there, the same date in Berlin.
  const absl::Time from = at(ny, 2026, 5, 4, 23, 30), to = at(ny, 2026, 5, 5, 0, 30);
  // In Berlin, six hours ahead, the two instants are 05:30 and 06:30 on 5 May.
  EXPECT_EQ(daysBetween(from, to, ny), 1);
  EXPECT_EQ(daysBetween(from, to, zone("Europe/Berlin")), 0);
}

// Later is three hours on, cut to the hour: 15:20 gives 18:20 and then 18:00. It is dropped from
// 18:00 onwards, and the weekend is dropped on Saturday and Sunday. Next week is the coming
// Monday, never today, so a Monday yields seven days. The other presets are wall times on a date,
// which is why the offset moves from -05:00 to -04:00 across the spring change.
TEST(Dates, PresetsFollowTheClockAndTheWeekday) {
  const absl::TimeZone ny = zone("America/New_York");
  struct Case {
    const char* name;
    absl::Time now;
    std::vector<std::string> want;
  } cases[] = {
      {"Friday afternoon; next Monday is past the spring change",
       at(ny, 2026, 3, 6, 15, 20),
       {"later 2026-03-06 18:00:00 -05:00", "tomorrow 2026-03-07 08:00:00 -05:00",
        "weekend 2026-03-07 09:00:00 -05:00", "nextweek 2026-03-09 08:00:00 -04:00"}},
      {"Friday 17:59",
       at(ny, 2026, 3, 6, 17, 59),
       {"later 2026-03-06 20:00:00 -05:00", "tomorrow 2026-03-07 08:00:00 -05:00",
        "weekend 2026-03-07 09:00:00 -05:00", "nextweek 2026-03-09 08:00:00 -04:00"}},
      {"Friday 18:00 has no later",
       at(ny, 2026, 3, 6, 18, 0),
       {"tomorrow 2026-03-07 08:00:00 -05:00", "weekend 2026-03-07 09:00:00 -05:00",
        "nextweek 2026-03-09 08:00:00 -04:00"}},
      {"Saturday: no weekend, tomorrow after the spring change",
       at(ny, 2026, 3, 7, 10, 0),
       {"later 2026-03-07 13:00:00 -05:00", "tomorrow 2026-03-08 08:00:00 -04:00",
        "nextweek 2026-03-09 08:00:00 -04:00"}},
      {"Sunday evening: tomorrow and next week are the same Monday",
       at(ny, 2026, 3, 8, 19, 0),
       {"tomorrow 2026-03-09 08:00:00 -04:00", "nextweek 2026-03-09 08:00:00 -04:00"}},
      {"Monday: next week is seven days ahead",
       at(ny, 2026, 3, 9, 9, 0),
       {"later 2026-03-09 12:00:00 -04:00", "tomorrow 2026-03-10 08:00:00 -04:00",
        "weekend 2026-03-14 09:00:00 -04:00", "nextweek 2026-03-16 08:00:00 -04:00"}},
      {"last day of a month",
       at(ny, 2026, 3, 31, 10, 0),
       {"later 2026-03-31 13:00:00 -04:00", "tomorrow 2026-04-01 08:00:00 -04:00",
        "weekend 2026-04-04 09:00:00 -04:00", "nextweek 2026-04-06 08:00:00 -04:00"}},
      {"31 December",
       at(ny, 2026, 12, 31, 20, 0),
       {"tomorrow 2027-01-01 08:00:00 -05:00", "weekend 2027-01-02 09:00:00 -05:00",
        "nextweek 2027-01-04 08:00:00 -05:00"}},
      {"Sunday 01:30, the hour before the clocks spring forward",
       at(ny, 2026, 3, 8, 1, 30),
       {"later 2026-03-08 05:00:00 -04:00", "tomorrow 2026-03-09 08:00:00 -04:00",
        "nextweek 2026-03-09 08:00:00 -04:00"}},
      {"Saturday before the autumn change",
       at(ny, 2026, 10, 31, 16, 45),
       {"later 2026-10-31 19:00:00 -04:00", "tomorrow 2026-11-01 08:00:00 -05:00",
        "nextweek 2026-11-02 08:00:00 -05:00"}},
  };
  for (const auto& c : cases) {
    const auto ps = Presets(c.now, ny);
    EXPECT_EQ(shown(ps, ny), c.want) << c.name;
    // Whatever the case, no preset may lie at or before the present moment.
    for (const auto& p : ps) EXPECT_GT(p.Date, c.now) << c.name << " " << p.ID;
  }
}

TEST(Dates, PresetTitlesAndJSON) {
  const absl::TimeZone ny = zone("America/New_York");
  // A Monday at 9:00 is before 18:00 and not on a weekend, so all four presets are present and can
  // be indexed.
  const auto ps = Presets(at(ny, 2026, 3, 9, 9, 0), ny);
  ASSERT_EQ(ps.size(), 4u);
  EXPECT_EQ(ps[0].Title, "Later today");
  EXPECT_EQ(ps[1].Title, "Tomorrow");
  EXPECT_EQ(ps[2].Title, "This weekend");
  EXPECT_EQ(ps[3].Title, "Next week");
  // JSON carries the instant in UTC: noon in New York at -04:00 becomes 16:00Z.
  EXPECT_EQ(models::Encode(ps[0]), R"({"id":"later","title":"Later today","date":"2026-03-09T16:00:00Z"})");
  auto back = models::Decode<TimePreset>(models::Encode(ps[3]));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, ps[3]);
}

TEST(Dates, LaterTodayCutsToTheHourOnTheZonesClock) {
  // Berlin repeats 02:00-03:00 on 2026-10-25. From 00:10 summer time, three hours on is 02:10
  // winter time; the whole hour of that is 02:00 winter time, not the earlier summer 02:00.
  const absl::TimeZone berlin = zone("Europe/Berlin");
  // 22:10 UTC is 00:10 in Berlin at +02:00. Three hours later it is 01:10 UTC, which the Berlin
  // clock shows as 02:10 at +01:00.
  const absl::Time now = absl::FromCivil(absl::CivilSecond(2026, 10, 24, 22, 10, 0), absl::UTCTimeZone());
  ASSERT_EQ(show(now, berlin), "2026-10-25 00:10:00 +02:00");
  auto ps = Presets(now, berlin);
  ASSERT_EQ(ps[0].ID, "later");
  EXPECT_EQ(show(ps[0].Date, berlin), "2026-10-25 02:00:00 +01:00");
  // From 22:10 to 01:00 UTC is 170 minutes. The earlier 02:00, in summer time, would be only 110
  // minutes away.
  EXPECT_EQ(ps[0].Date - now, absl::Minutes(170));

  // A half-hour offset: the hour is the local one, not the UTC one.
  const absl::TimeZone kolkata = zone("Asia/Kolkata");
  // 15:20 plus three hours is 18:20 local time, or 12:50 UTC. Cutting on the UTC hour would give
  // 12:00 UTC, which is 17:30 in Kolkata.
  ps = Presets(at(kolkata, 2026, 3, 6, 15, 20), kolkata);
  EXPECT_EQ(show(ps[0].Date, kolkata), "2026-03-06 18:00:00 +05:30");

  // Fractions of a second go as well.
  ps = Presets(at(kolkata, 2026, 3, 6, 15, 20) + absl::Milliseconds(999), kolkata);
  // The instants are compared directly, because show() would hide leftover milliseconds.
  EXPECT_EQ(ps[0].Date, at(kolkata, 2026, 3, 6, 18, 0));
}

// Only the date matters, so 9:05 this morning is still "Today" although it has passed. Yesterday
// has no word of its own, and the full form carries no year, as the case from 2027 shows.
TEST(Dates, DescribeTimeNamesTodayAndTomorrowOnly) {
  const absl::TimeZone ny = zone("America/New_York");
  const absl::Time now = at(ny, 2026, 3, 6, 15, 20);  // a Friday
  struct Case {
    absl::Time t;
    std::string want;
  } cases[] = {
      {at(ny, 2026, 3, 6, 18, 0), "Today, 6:00 PM"},
      {at(ny, 2026, 3, 6, 9, 5), "Today, 9:05 AM"},
      {at(ny, 2026, 3, 7, 0, 0), "Tomorrow, 12:00 AM"},
      {at(ny, 2026, 3, 7, 23, 59), "Tomorrow, 11:59 PM"},
      {at(ny, 2026, 3, 5, 23, 59), "Thu, Mar 5 at 11:59 PM"},
      {at(ny, 2026, 3, 8, 0, 0), "Sun, Mar 8 at 12:00 AM"},
      {at(ny, 2027, 3, 6, 12, 30), "Sat, Mar 6 at 12:30 PM"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeTime(c.t, now, ny), c.want);

  // The same two instants fall on different dates in New York and on one date in Berlin.
  const absl::Time late = at(ny, 2026, 3, 6, 23, 30);
  // 23:30 in New York is already 05:30 on the next date in Berlin, so one hour later crosses
  // midnight only in New York.
  EXPECT_EQ(DescribeTime(late + absl::Hours(1), late, ny), "Tomorrow, 12:30 AM");
  EXPECT_EQ(DescribeTime(late + absl::Hours(1), late, zone("Europe/Berlin")), "Today, 6:30 AM");
}

}  // namespace
}  // namespace zem::dates
