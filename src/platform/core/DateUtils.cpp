/*
 * Converts between calendar dates, times of day and the day-count double TDateTime, and turns
 * those values into text and back. A date goes through a proleptic Gregorian day count
 * (DaysFromCivil and CivilFromDays) shifted by the day number of 30 December 1899, and a time
 * through the milliseconds of a day. FormatDateTime decodes the value once, walks the format in
 * runs of one letter and reads its separators from the shared FormatSettings; DateToStr, TimeToStr
 * and DateTimeToStr hand it the formats kept there. Now reads the local clock unless
 * SetClockForTesting has pinned it, and Date and Time split its result.
 */
#include "platform/core/DateUtils.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/core/SysUtils.h"

namespace nv {
namespace {

// 86,400,000; a time is its milliseconds divided by this, so noon, at 43,200,000 ms, is 0.5.
constexpr int kMsPerDay = 24 * 60 * 60 * 1000;

// Day number of 30 December 1899 in the proleptic Gregorian count of days_from_civil.

long DaysFromCivil(long y, unsigned m, unsigned d) {
  // Years are counted from 1 March so that a leap day falls at the end of one: January and
  // February belong to the year before, hence the 1 taken off when m <= 2.
  y -= m <= 2;
  // An era is 400 years, 146097 days; subtracting 399 first turns the division into a floor for
  // negative years.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from 1 March; the 153/5 step yields month lengths of 31, 30, 31, 30,
  // 31 in turn, so 30 December is day 304.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The shift of 719468 puts 1 January 1970 at 0, so 30 December 1899 comes to -25569 and
  // EncodeDate(1970, 1, 1) to 25569.
  return era * 146097 + static_cast<long>(doe) - 719468;
}

// Inverse of DaysFromCivil: the same March-based era and year arithmetic run backwards, so a day
// count made there decodes to the same year, month and day.
void CivilFromDays(long z, int& year, int& month, int& day) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Year within the era, with the leap days every 4, 100 and 400 years taken out before dividing
  // by 365.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February were counted in the March-based year before, so they move forward one
  // calendar year.
  year = static_cast<int>(y + (month <= 2));
}

// Computed once, -25569; subtracting it from a day count gives days since 30 December 1899.
long EpochDays() {
  static const long epoch = DaysFromCivil(1899, 12, 30);
  return epoch;
}

// -1 means no fixed clock; Now returns any value of 0 or more as it stands, 0 included.
double& FixedClock() {
  static double fixed = -1;
  return fixed;
}

// Milliseconds of the time of day; for negative dates the fraction counts forward too.
long long TimeOfDayMs(TDateTime value) {
  // Takes the fraction's size, so -1.25 yields 0.25, six hours, on the day DecodeDate picks.
  double fraction = std::fabs(value - std::trunc(value));
  auto ms = static_cast<long long>(std::llround(fraction * kMsPerDay));
  // llround can round a fraction close to 1 up to a full day; capping at 86,399,999 keeps
  // DecodeTime from returning hour 24.
  return ms >= kMsPerDay ? kMsPerDay - 1 : ms;
}

const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// Only adds zeros and never cuts: Pad(7, 2) is "07" but Pad(2024, 2) is "2024", which is why yy
// passes year % 100.
std::string Pad(int value, int width) {
  std::string text = std::to_string(value);
  while (static_cast<int>(text.size()) < width) text.insert(text.begin(), '0');
  return text;
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Counts the letters that repeat from pos without regard to case, so "yyMM" at 0 gives 2 and the
// "MM" run then gives 2 again.
size_t RunLength(std::string_view format, size_t pos) {
  size_t n = 1;
  while (pos + n < format.size() && Lower(format[pos + n]) == Lower(format[pos])) ++n;
  return n;
}

}  // namespace

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  // DaysInMonth returns 0 for a month outside 1..12, so the day test fails for it as well.
  return year >= 1 && year <= 9999 && day >= 1 && day <= DaysInMonth(year, month);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (!IsValidDate(year, month, day)) return false;
  value = static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - EpochDays());
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value = 0;
  if (!TryEncodeDate(year, month, day, value)) {
    throw EConvertError("Invalid argument to date encode");
  }
  return value;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  // trunc rounds toward zero, so -1.25 decodes as 29 December 1899, the same day TimeOfDayMs
  // measures its six hours from.
  CivilFromDays(static_cast<long>(std::trunc(value)) + EpochDays(), year, month, day);
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999) {
    return false;
  }
  // 12:30:00.000 is 45,000,000 ms, giving 0.5208333.
  value = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
  TDateTime value = 0;
  if (!TryEncodeTime(hour, minute, second, millisecond, value)) {
    throw EConvertError("Invalid argument to time encode");
  }
  return value;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& millisecond) {
  long long ms = TimeOfDayMs(value);
  millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  second = static_cast<int>(ms % 60);
  ms /= 60;
  minute = static_cast<int>(ms % 60);
  hour = static_cast<int>(ms / 60);
}

int DayOfWeek(TDateTime value) {
  long days = static_cast<long>(std::trunc(value));
  // 30 December 1899 was a Saturday (7).
  long index = ((days + 6) % 7 + 7) % 7;
  return static_cast<int>(index) + 1;
}

void SetClockForTesting(TDateTime fixed) {
  FixedClock() = fixed;
}

TDateTime Now() {
  if (FixedClock() >= 0) return FixedClock();
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t seconds = system_clock::to_time_t(now);
  // Milliseconds come from the same time point as the seconds, so the two parts cannot disagree.
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  // localtime_r fills the fields in the local time zone; tm_year counts from 1900 and tm_mon from
  // 0, hence the corrections below.
  localtime_r(&seconds, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, ms);
}

TDateTime Date() {
  return std::trunc(Now());
}
TDateTime Time() {
  return Now() - std::trunc(Now());
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, ms);
  const TFormatSettings& fs = FormatSettings();
  std::string out;
  bool afterHour = false;
  for (size_t i = 0; i < format.size();) {
    char c = format[i];
    char lc = Lower(c);
    // Either quote opens a literal that only the same quote closes; the text between is copied
    // without the quotes, and an unclosed quote copies the rest of the format.
    if (c == '"' || c == '\'') {
      size_t close = format.find(c, i + 1);
      size_t end = close == std::string_view::npos ? format.size() : close;
      out.append(format.substr(i + 1, end - i - 1));
      i = close == std::string_view::npos ? format.size() : close + 1;
      continue;
    }
    size_t n = RunLength(format, i);
    switch (lc) {
      case 'y':
        // One or two y write two digits (2024 gives "24"); three or more write all four.
        out += n <= 2 ? Pad(year % 100, 2) : Pad(year, 4);
        break;
      case 'm':
        // After an hour one or two m mean minutes ("hh:mm"); elsewhere they mean the month, and
        // three or more always give a month name.
        if (afterHour && n <= 2) {
          out += Pad(minute, static_cast<int>(n));
        } else if (n <= 2) {
          out += Pad(month, static_cast<int>(n));
        } else {
          out += n == 3 ? kShortMonths[month - 1] : kLongMonths[month - 1];
        }
        afterHour = false;
        break;
      case 'd':
        if (n <= 2) {
          out += Pad(day, static_cast<int>(n));
        } else {
          // Three d give the short day name and four or more the long one, indexed by DayOfWeek
          // minus 1.
          out += n == 3 ? kShortDays[DayOfWeek(value) - 1] : kLongDays[DayOfWeek(value) - 1];
        }
        break;
      case 'h':
        // The width never exceeds 2: "h" writes "9" and "hhh" writes "09".
        out += Pad(hour, n >= 2 ? 2 : 1);
        afterHour = true;
        i += n;
        // continue skips the reset at the loop's end, so afterHour survives into the next token.
        continue;
      case 'n':
        out += Pad(minute, n >= 2 ? 2 : 1);
        break;
      case 's':
        out += Pad(second, n >= 2 ? 2 : 1);
        break;
      case 'z':
        // "z" and "zz" write the milliseconds unpadded; three or more write three digits.
        out += Pad(ms, n >= 3 ? 3 : 1);
        break;
      case '/':
        // Each '/' in a run writes one DateSeparator, so "//" writes two.
        out.append(n, fs.DateSeparator);
        break;
      case ':':
        out.append(n, fs.TimeSeparator);
        break;
      default:
        out.append(format.substr(i, n));
        break;
    }
    // Any token other than m, a space or a colon clears afterHour, so "h:mm" and "h mm" read
    // minutes while "h/mm" reads the month.
    if (lc != 'm' && lc != ' ' && lc != ':') afterHour = afterHour && false;
    i += n;
  }
  return out;
}

std::string DateToStr(TDateTime value) {
  return FormatDateTime(FormatSettings().ShortDateFormat, value);
}

std::string TimeToStr(TDateTime value) {
  return FormatDateTime(FormatSettings().LongTimeFormat, value);
}

std::string DateTimeToStr(TDateTime value) {
  std::string text = DateToStr(value);
  // A value at exactly midnight is written as its date alone.
  if (TimeOfDayMs(value) != 0) text += " " + TimeToStr(value);
  return text;
}

bool TryStrToDateTime(std::string_view text, TDateTime& value) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char sep1 = 0, sep2 = 0;
  int used = 0;
  const std::string t(text);
  // %n stores the bytes consumed without counting as a field, so 5 means every date field was
  // read; "2024-03-05 14:30" leaves used at 10.
  if (std::sscanf(t.c_str(), "%4d%c%2d%c%2d%n", &year, &sep1, &month, &sep2, &day, &used) != 5)
    return false;
  // Both separators must be the same: "2024-03/05" is rejected.
  if (sep1 != sep2 || (sep1 != '-' && sep1 != '/')) return false;
  std::string_view rest = std::string_view(t).substr(static_cast<std::size_t>(used));
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (!rest.empty()) {
    const std::string time(rest);
    int timeUsed = 0;
    const int fields =
        std::sscanf(time.c_str(), "%2d:%2d%n:%2d%n", &hour, &minute, &timeUsed, &second, &timeUsed);
    if (fields < 2 || static_cast<std::size_t>(timeUsed) != time.size()) return false;
  }
  TDateTime date = 0;
  TDateTime clock = 0;
  // A missing time leaves midnight, milliseconds are always 0, and range checks come from the
  // encoders, so "2023-02-29" fails.
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, clock))
    return false;
  value = date + clock;
  return true;
}

}  // namespace nv
