/*
 * Gathers the module's stateless text, date, SQL and logging helpers. Date helpers pass dates as
 * eight-digit yyyymmdd texts: TransDateIn reads one into a TDateTime, DateAddText moves it and
 * YyyyMmDd writes it back, and UpdateDate and WeekEdgeDate are built on those two. SPSQLStr and
 * MakeBasePower build WHERE fragments from condition variants and rights arrays, quoting condition
 * values through Quoted and NumericValue, and MakeBasePower finds each table's alias with
 * FindTableAlias. Variant element reads go through SafeText and SafeElementText, which turn a
 * failing read into an empty text. NVStrToWideString reports failures through WriteToAlertFile,
 * which finds its folder through GetBatonDir.
 */
#include "runtime/LibStrs.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/core/CodePage.h"
#include "platform/core/DateUtils.h"
#include "platform/core/SysUtils.h"
#include "platform/os/FileUtils.h"
#include "platform/os/Registry.h"

namespace nv {
namespace {

// When element 0 of a condition array is this single byte, SPSQLStr reads elements 1 onwards as an
// IN list.
constexpr char kListMarker = '\x05';
// When element 0 is this byte, elements 1 and 2 are the from and to of a range; without either
// marker, elements 0 and 1 are the range.
constexpr char kRangeMarker = '\x04';
// Follows the name, element 0 and each further element in the text BLVariantToWideString builds.
constexpr char16_t kItemSeparator = u'\x03';

// Formats into a 64-byte stack buffer and keeps the length snprintf reports, so a negative result
// gives an empty text; the callers here format dates and two-digit days, e.g. "%.4d%.2d%.2d" of
// 2024, 3, 5 gives "20240305".
std::string Printf(const char* format, auto... args) {
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, format, args...);
  return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

// An element that cannot be read (out of bounds, Null, an array where a text is expected)
// reads as an empty text: condition values come from controls and must never raise here.
std::string SafeText(const Variant& value) {
  try {
    return VarToStr(value);
  } catch (const std::exception&) {
    return {};
  }
}

// Only one-dimensional arrays are read, and an index outside their bounds gives "". An element
// that is itself an array yields its own element 0 through the recursive call.
std::string SafeElementText(const Variant& array, int index) {
  try {
    if (!array.IsArray() || array.DimCount() != 1) return {};
    if (index < array.LowBound() || index > array.HighBound()) return {};
    const Variant& element = array[index];
    if (element.IsArray()) return SafeElementText(element, 0);
    return SafeText(element);
  } catch (const std::exception&) {
    return {};
  }
}

// Example: it's becomes 'it''s'.
std::string Quoted(std::string_view text) {
  std::string result = "'";
  for (char c : text) {
    result += c;
    if (c == '\'') result += '\'';
  }
  return result + "'";
}

// A numeric field's value goes into the statement bare only when it is a number; anything
// else is quoted so that a typed value can never change the statement around it.
bool IsSqlNumber(std::string_view text) {
  // Accepts an optional sign, then digits with an optional fraction and at least one digit in all,
  // then an optional exponent that must have a digit. Anything left over, spaces included, rejects
  // the text: "-12.5", "1.", ".5" and "3E+2" pass, while ".", "1e" and " 7" fail.
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponent;
    if (exponent == 0) return false;
  }
  return i == text.size();
}

// "12" stays 12 while "12 or 1=1" becomes '12 or 1=1'.
std::string NumericValue(std::string_view text) {
  return IsSqlNumber(text) ? std::string(text) : Quoted(text);
}

std::string YyyyMmDd(TDateTime date) {
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  return Printf("%.4d%.2d%.2d", y, m, d);
}

// Clamps the day down to the month's last day before encoding, so 31 in February of a leap year
// becomes 29. Months outside 1..12 and years outside 1..9999 fail before the loop, so the loop
// stops at 28 at the latest; a day below 1 fails in TryEncodeDate.
bool TryEncodeReduced(int year, int month, int day, TDateTime& value) {
  if (month < 1 || month > 12 || year < 1 || year > 9999) return false;
  while (day > 28 && !IsValidDate(year, month, day)) --day;
  return TryEncodeDate(year, month, day, value);
}

// Compared against upper-cased words. The empty word stands for the end of the text, and any word
// starting with WITH counts too.
bool IsJoinKeyword(std::string_view word) {
  return word.empty() || word == "LEFT" || word == "RIGHT" || word == "INNER" || word == "WHERE" ||
         word == "ON" || word.starts_with("WITH");
}

// MakeBasePower uses this to tell whether a found table key runs on into a longer name.
bool IsIdentifierByte(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

// Returns the index-th piece, counting from 1, and the last piece runs to the end of the text.
// GetToken("a|b|c", "|", 2) gives "b", index 4 gives "", and with an empty delimiter the whole
// text is piece 1.
std::string GetToken(std::string_view text, std::string_view delimiter, int index) {
  if (index < 1) return {};
  if (delimiter.empty()) return index == 1 ? std::string(text) : std::string();
  size_t start = 0;
  for (int piece = 1;; ++piece) {
    size_t found = text.find(delimiter, start);
    if (piece == index) {
      return std::string(
          text.substr(start, found == std::string_view::npos ? found : found - start));
    }
    if (found == std::string_view::npos) return {};
    start = found + delimiter.size();
  }
}

// Counts delimiters found plus one, so "a,b,c" gives 3 and "a,," also gives 3; an empty text gives
// 0 and an empty delimiter gives 1.
int NumToken(std::string_view text, std::string_view delimiter) {
  if (text.empty()) return 0;
  if (delimiter.empty()) return 1;
  // Each find is spoiled in its first byte before searching again; the spoiling byte must
  // differ from the delimiter's first byte or the same find would be met for ever.
  const char spoiler = delimiter.front() == '#' ? '*' : '#';
  std::string copy(text);
  int count = 1;
  size_t from = 0;
  for (size_t found = copy.find(delimiter); found != std::string::npos;
       found = copy.find(delimiter, from)) {
    copy[found] = spoiler;
    ++count;
    // The spoiled byte may complete a new find that starts up to one delimiter earlier.
    from = found + 1 >= delimiter.size() ? found + 1 - delimiter.size() : 0;
  }
  return count;
}

// Removes the text up to and including the first delimiter and returns the part before it: from
// "a|b|c" it returns "a" and leaves "b|c". With no delimiter found, or an empty one, it returns
// the whole text and leaves text empty.
std::string CutToken(std::string& text, std::string_view delimiter) {
  size_t found = delimiter.empty() ? std::string::npos : text.find(delimiter);
  if (found == std::string::npos) {
    std::string whole = std::move(text);
    text.clear();
    return whole;
  }
  std::string head = text.substr(0, found);
  text.erase(0, found + delimiter.size());
  return head;
}

// Uses a space as fill when only a width is given. A text already at least width long, or a width
// of zero or less, comes back unchanged; PadL("7", {3, '0'}) gives "007".
std::string PadL(std::string_view text, std::initializer_list<int> widthAndFill) {
  if (widthAndFill.size() == 0) return std::string(text);
  const int width = *widthAndFill.begin();
  const char fill = widthAndFill.size() > 1 ? static_cast<char>(*(widthAndFill.begin() + 1)) : ' ';
  if (width <= 0 || text.size() >= static_cast<size_t>(width)) return std::string(text);
  return std::string(static_cast<size_t>(width) - text.size(), fill) + std::string(text);
}

// Doubles each quote byte exactly as Quoted does, for callers outside this file.
std::string QuotedStr(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// Printf precision pads the digits with leading zeros, and width is clamped to 0..64 so the text
// fits the buffer. (42, 5) gives "00042" and (-42, 5) gives "-00042"; a longer number is never
// cut, and width 0 with value 0 gives "".
std::string ZeroATfirst(std::int64_t value, int width) {
  char buffer[96];
  int length =
      std::snprintf(buffer, sizeof buffer, "%.*lld", width < 0 ? 0 : (width > 64 ? 64 : width),
                    static_cast<long long>(value));
  return std::string(buffer, static_cast<size_t>(length));
}

// Leaves the text as it is when oldText is empty or SameText matches the two texts; the result is
// trimmed when trim is set.
std::string SwapStr(std::string_view text, std::string_view oldText, std::string_view newText,
                    bool trim) {
  std::string result(text);
  if (!oldText.empty() && !SameText(oldText, newText)) {
    if (newText.find(oldText) != std::string_view::npos) {
      // Replacing until nothing is left would never end here: every occurrence that the
      // text held is replaced once instead.
      for (size_t at = result.find(oldText); at != std::string::npos;
           at = result.find(oldText, at + newText.size())) {
        result.replace(at, oldText.size(), newText);
      }
    } else {
      // A replacement can complete a new occurrence only where it overlaps the new text.
      for (size_t at = result.find(oldText); at != std::string::npos;) {
        result.replace(at, oldText.size(), newText);
        // With old "ab" and new "a", "aabb" becomes "aab". The search steps back to 0 and finds
        // the new "ab" at 1, giving "aa".
        at = result.find(oldText, at + 1 >= oldText.size() ? at + 1 - oldText.size() : 0);
      }
    }
  }
  return trim ? Trim(result) : result;
}

// Only this exact loopback text counts; host names are never compared.
bool IsLocalAddress(std::string_view address) {
  return address == "127.0.0.1";
}

// Looks the name up exactly in a fixed caption table and passes the match through SysText. A name
// not in the table, or in other letter case such as "yes", comes back unchanged.
std::string GetCHTButtonCaption(std::string_view buttonName) {
  static const std::pair<std::string_view, std::string_view> kCaptions[] = {
      {"Yes", "是(&Y)"},        {"No", "否(&N)"},      {"OK", "确定"},
      {"Cancel", "取消"},       {"Abort", "中断(&A)"}, {"Retry", "重试(&R)"},
      {"Ignore", "忽略(&I)"},   {"All", "全部(&A)"},   {"NoToAll", "全否(&o)"},
      {"YesToAll", "全是(&A)"}, {"Help", "帮助(&H)"},
  };
  for (const auto& [name, caption] : kCaptions) {
    if (name == buttonName) return SysText(caption);
  }
  return std::string(buttonName);
}

// After the name comes element 0 as wide text; element 0 read as an integer is the count of
// further elements appended. If element 0 cannot be read, the count is 0 and no further elements
// follow.
std::u16string BLVariantToWideString(std::string_view name, const Variant& items) {
  std::u16string result = AnsiToWide(name);
  result += kItemSeparator;
  int count = 0;
  try {
    if (items.IsArray() && items.DimCount() == 1 && items.LowBound() <= 0 &&
        items.HighBound() >= 0) {
      result += items[0].AsWideString();
      count = items[0].AsInteger();
    }
  } catch (const std::exception&) {
    count = 0;
  }
  result += kItemSeparator;
  // A count larger than the array holds stops at the last element.
  for (int i = 1; i <= count && items.IsArray() && i <= items.HighBound(); ++i) {
    result += AnsiToWide(SafeText(items[i]));
    result += kItemSeparator;
  }
  return result;
}

// Converts only texts IsSqlNumber accepts, so " 1" or "1,5" give the default, and an overflowing
// value such as "1e999" gives it through ERANGE.
double StrToFloatDefault(std::string_view text, double defaultValue) {
  if (!IsSqlNumber(text)) return defaultValue;
  std::string copy(text);
  errno = 0;
  double value = std::strtod(copy.c_str(), nullptr);
  return errno == ERANGE || !std::isfinite(value) ? defaultValue : value;
}

std::string DateToString(TDateTime date, int dateType, std::string_view separator) {
  // A zero date stands for no date and prints as "".
  if (date == 0) return {};
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  // Uses only the first byte of the separator text: "-/" acts as "-", and "" joins the parts with
  // nothing.
  const std::string sep = separator.empty() ? std::string() : std::string(1, separator.front());
  const char* s = sep.c_str();
  // For 5 March 2024 with "/": type 1 gives 2024/03/05, 2 gives 03/05/2024, 3 gives 05/03/2024,
  // and 4 and 5 both give 113/03/05. Type 5 keeps three digits for smaller results, so 2005 gives
  // 094 where type 4 gives 94; other types give "".
  switch (dateType) {
    case 1:
      return Printf("%.4d%s%.2d%s%.2d", y, s, m, s, d);
    case 2:
      return Printf("%.2d%s%.2d%s%.4d", m, s, d, s, y);
    case 3:
      return Printf("%.2d%s%.2d%s%.4d", d, s, m, s, y);
    case 4:
      return Printf("%.2d%s%.2d%s%.2d", y - 1911, s, m, s, d);
    case 5:
      return Printf("%.3d%s%.2d%s%.2d", y - 1911, s, m, s, d);
    default:
      return {};
  }
}

std::string MonthToString(TDateTime date, int dateType, std::string_view separator) {
  if (date == 0) return {};
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  const std::string sep = separator.empty() ? std::string() : std::string(1, separator.front());
  const char* s = sep.c_str();
  // Types 2 and 3 both put the month first, e.g. 03/2024.
  switch (dateType) {
    case 1:
      return Printf("%.4d%s%.2d", y, s, m);
    case 2:
    case 3:
      return Printf("%.2d%s%.4d", m, s, y);
    case 4:
      return Printf("%.2d%s%.2d", y - 1911, s, m);
    case 5:
      return Printf("%.3d%s%.2d", y - 1911, s, m);
    default:
      return {};
  }
}

// Needs exactly eight bytes: a four-digit year, then two-digit month and day. An unparsable part,
// a zero part or an impossible date such as "20240230" gives 0, which the date printers show as
// "".
TDateTime TransDateIn(std::string_view yyyymmdd) {
  if (yyyymmdd.size() != 8) return 0;
  int y = 0, m = 0, d = 0;
  if (!TryStrToInt(yyyymmdd.substr(0, 4), y) || !TryStrToInt(yyyymmdd.substr(4, 2), m) ||
      !TryStrToInt(yyyymmdd.substr(6, 2), d))
    return 0;
  if (y == 0 || m == 0 || d == 0) return 0;
  TDateTime value = 0;
  return TryEncodeDate(y, m, d, value) ? value : 0;
}

bool CheckDate(std::string_view yyyymmdd) {
  if (yyyymmdd.empty()) return true;
  int y = 0, m = 0, d = 0;
  // Clamping the start keeps substr from throwing on short texts; the missing parts then come out
  // empty.
  auto part = [&](size_t from, size_t count) {
    return yyyymmdd.substr(std::min(from, yyyymmdd.size()), count);
  };
  if (!TryStrToInt(part(0, 4), y) || !TryStrToInt(part(4, 2), m) || !TryStrToInt(part(6, 2), d))
    return false;
  if (!IsValidDate(y, m, d)) return false;
  // The bounds compare as texts, which orders eight-digit texts correctly: "17521231" is a valid
  // date but fails here.
  return yyyymmdd >= "17530101" && yyyymmdd <= "99991231";
}

// Accepts a yyyymmdd text or a date variant and a unit of "D", "Y" or "M" in either case. It
// returns yyyymmdd, or "" for any other input, unit, or a result outside years 1..9999.
std::string DateAddText(const Variant& date, std::string_view unit, int count) {
  TDateTime value = 0;
  if (date.IsText()) {
    value = TransDateIn(SafeText(date));
  } else if (date.Type() == VarType::Date) {
    value = date.AsDate();
  } else {
    return {};
  }
  if (value == 0) return {};
  int y = 0, m = 0, d = 0;
  DecodeDate(value, y, m, d);
  TDateTime result = 0;
  const std::string u = UpperCase(unit);
  if (u == "D") {
    // Drops the time of day before adding days.
    result = std::floor(value) + count;
    if (result < -693593 || result > 2958465) return {};  // outside years 1..9999
  } else if (u == "Y") {
    // 20240229 plus one year has no 29 February, so the day is reduced and the result is 20250228.
    if (!TryEncodeReduced(y + count, m, d, result)) return {};
  } else if (u == "M") {
    // Counting months from year 0 lets division give the year and month. 20240131 plus 1 gives
    // 2024*12+1+1 = 24290, which is month 2 of 2024, and day 31 reduced to 29 gives 20240229.
    const std::int64_t total = std::int64_t{y} * 12 + m + count;
    std::int64_t month = total % 12;
    std::int64_t year = total / 12;
    // A remainder of 0 is December of the year before: 20240115 minus one month gives 24288, which
    // is month 12 of 2023.
    if (month == 0) {
      month = 12;
      year -= 1;
    }
    // A negative total leaves a negative remainder; that case and years outside 1..9999 give "".
    if (month < 0 || year > 9999 || year < 1) return {};
    if (!TryEncodeReduced(static_cast<int>(year), static_cast<int>(month), d, result)) return {};
  } else {
    return {};
  }
  return YyyyMmDd(result);
}

int DaysOfMonth(int year, int month) {
  return DaysInMonth(year, month);
}

// Moves base by count weeks, then within that week back to the day DayOfWeek numbers 1 when
// dayKind is 1, otherwise forward to the day it numbers 7. An invalid base gives "".
std::string WeekEdgeDate(std::string_view base, int count, int dayKind) {
  const std::string week = DateAddText(Variant(base), "D", count * 7);
  const TDateTime w = TransDateIn(week);
  if (w == 0) return {};
  const int weekday = DayOfWeek(w);
  return DateAddText(Variant(week), "D", dayKind == 1 ? 1 - weekday : 7 - weekday);
}

std::string UpdateDate(std::string_view base, std::string_view count, std::string_view unit,
                       std::string_view dayOffset, std::string_view dayKind) {
  const int months = StrToInt(count);
  // A base shorter than seven bytes is a yyyymm month: "202411" with count 3 becomes 20241101,
  // then 20250201, returned as "202502".
  if (base.size() < 7) {
    return DateAddText(Variant(std::string(base) + "01"), "M", months).substr(0, 6);
  }
  const int offset = StrToInt(dayOffset);
  const int kind = StrToInt(dayKind);
  // Any unit but "0" moves by months. Day kind 0 then adds the day offset, 1 takes the month's
  // first day, 2 its last, and any other kind keeps the moved day.
  if (unit != "0") {
    const std::string moved = DateAddText(Variant(base), "M", months);
    if (moved.empty()) return {};
    switch (kind) {
      case 0:
        return DateAddText(Variant(moved), "D", offset);
      case 1:
        return moved.substr(0, 6) + "01";
      case 2: {
        const int y = StrToInt(moved.substr(0, 4));
        const int m = StrToInt(moved.substr(4, 2));
        // 20240115 moved one month gives 20240215, and kind 2 turns it into 20240229.
        return moved.substr(0, 6) + Printf("%.2d", DaysOfMonth(y, m));
      }
      default:
        return moved;
    }
  }
  // Unit "0" counts weeks: with a day kind the week's edge is taken, otherwise count weeks plus
  // the offset in days, so count 2 and offset 3 add 17 days.
  if (kind != 0) return WeekEdgeDate(base, months, kind);
  return DateAddText(Variant(base), "D", months * 7 + offset);
}

// Rounds both values to 15 significant digits through their text form, then treats differences
// under 1e-10 as equal. 0.1+0.2 and 0.3 both round to 0.3 and give 0; otherwise the result is 1 or
// -1 by order.
int CompareFloat(long double a, long double b) {
  auto rounded = [](long double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15Lg", x);
    return std::strtold(buffer, nullptr);
  };
  const long double ra = rounded(a);
  const long double rb = rounded(b);
  if (std::fabs(ra - rb) < 1e-10L) return 0;
  return ra > rb ? 1 : -1;
}

Variant IIF(bool condition, const Variant& whenTrue, const Variant& whenFalse) {
  return condition ? whenTrue : whenFalse;
}

bool IsVarEmptyOrNull(const Variant& value) {
  return value.IsEmpty() || value.IsNull();
}

namespace {

// Reads the variant as a byte string and decodes it with codePage when IsValidCodePage accepts it;
// an invalid page, or a decode that gives nothing, falls back to AnsiToWide's default.
Variant Redecoded(const Variant& text, int codePage) {
  const std::string ansi = text.AsString();
  std::u16string wide = IsValidCodePage(codePage) ? AnsiToWide(ansi, codePage) : std::u16string();
  if (wide.empty()) wide = AnsiToWide(ansi);
  return Variant(std::move(wide));
}

// Walks two-dimensional arrays over both bounds and re-decodes only their OleStr cells. Other
// arrays are walked along the first dimension, recursing into nested arrays.
void RedecodeElements(Variant& array, int codePage) {
  if (array.DimCount() == 2) {
    for (int i = array.LowBound(1); i <= array.HighBound(1); ++i)
      for (int j = array.LowBound(2); j <= array.HighBound(2); ++j)
        if (array.At(i, j).Type() == VarType::OleStr)
          array.At(i, j) = Redecoded(array.At(i, j), codePage);
    return;
  }
  for (int i = array.LowBound(); i <= array.HighBound(); ++i) {
    Variant& element = array[i];
    if (element.IsArray()) {
      RedecodeElements(element, codePage);
    } else if (element.Type() == VarType::OleStr) {
      element = Redecoded(element, codePage);
    }
  }
}

}  // namespace

// Re-decodes a text value, or each OleStr element of an array; Empty and Null come back as given.
// On any failure the error goes to the alert log and the value passed in is returned instead of a
// partly converted result.
Variant NVStrToWideString(const Variant& value, int codePage) {
  Variant result = value;
  if (IsVarEmptyOrNull(value)) return result;
  try {
    if (value.IsArray()) {
      RedecodeElements(result, codePage);
    } else if (value.IsText()) {
      result = Redecoded(value, codePage);
    }
  } catch (const std::exception& error) {
    WriteToAlertFile("libstrs", std::string("LINE[115] ") + error.what(), "D");
    return value;
  }
  return result;
}

// Appends the condition built for fieldName to whereClause, beginning with "Where " when the
// clause is empty and joining with " and " otherwise. The condition is also returned, and is ""
// when no value was given.
std::string SPSQLStr(std::string& whereClause, std::string_view fieldName,
                     const Variant& conditionValue, int fieldType) {
  const std::string field(fieldName);
  std::string condition;
  std::string from, to;
  bool isList = false;
  if (conditionValue.IsArray()) {
    const std::string marker = SafeElementText(conditionValue, 0);
    if (marker.size() == 1 && marker[0] == kListMarker) {
      isList = true;
      std::string list;
      for (int i = 1; i <= conditionValue.HighBound(); ++i) {
        const std::string item = SafeElementText(conditionValue, i);
        if (item.empty()) continue;
        if (!list.empty()) list += ", ";
        list += Quoted(item);
      }
      // Skips empty items and quotes every item as text whatever the field type; a list left with
      // no items adds no condition.
      if (!list.empty()) condition = "(" + field + " IN (" + list + "))";
    } else if (marker.size() == 1 && marker[0] == kRangeMarker) {
      from = SafeElementText(conditionValue, 1);
      to = SafeElementText(conditionValue, 2);
    } else {
      from = marker;
      to = SafeElementText(conditionValue, 1);
    }
  } else {
    from = SafeText(conditionValue);
  }
  if (!isList) {
    // For character fields, TD003 from "20240101" to "20240131" gives " (TD003 Between '20240101'
    // and '20240131') ". Equal bounds give an equality, and a to value alone also admits NULL
    // rows; field types other than 1 to 3 add nothing except a list.
    if (fieldType == 1) {
      if (!from.empty() && !to.empty() && from != to) {
        condition = " (" + field + " Between " + Quoted(from) + " and " + Quoted(to) + ") ";
      } else if (!from.empty() && !to.empty()) {
        condition = " (" + field + "=" + Quoted(from) + ") ";
      } else if (!from.empty()) {
        condition = " (" + field + ">= " + Quoted(from) + ")";
      } else if (!to.empty()) {
        condition = " (" + field + "<= " + Quoted(to) + " OR " + field + " IS NULL )";
      }
    } else if (fieldType == 2 || fieldType == 3) {
      // Numeric fields trim both bounds first, so " 5 " compares as 5.
      from = Trim(from);
      to = Trim(to);
      if (!from.empty() && !to.empty() && from != to) {
        condition =
            " (" + field + " Between " + NumericValue(from) + " and " + NumericValue(to) + ") ";
      } else if (!from.empty() && !to.empty()) {
        condition = " (" + field + "=" + NumericValue(from) + ") ";
      } else if (!from.empty()) {
        condition = " (" + field + ">=" + NumericValue(from) + ")";
      } else if (!to.empty()) {
        condition = " (" + field + "<=" + NumericValue(to) + " OR " + field + " IS NULL )";
      }
    }
  }
  if (!condition.empty()) {
    whereClause = whereClause.empty() ? "Where " + condition : whereClause + " and " + condition;
  }
  return condition;
}

// Reads the alias that follows a table name: "AS b ..." gives b, and an empty text or one starting
// with a join keyword gives the table name. Otherwise the first word is the alias when the second
// is a join keyword or absent: " a LEFT JOIN" gives "A", upper-cased, while " a, t2" gives the
// table name.
std::string FindTableAlias(std::string_view tableName, std::string_view following) {
  std::string rest = Trim(following);
  const std::string word1 = UpperCase(CutToken(rest, " "));
  rest = Trim(rest);
  if (word1 == "AS" && !rest.empty()) return Trim(CutToken(rest, " "));
  if (IsJoinKeyword(word1)) return std::string(tableName);
  const std::string word2 = UpperCase(CutToken(rest, " "));
  return IsJoinKeyword(word2) ? word1 : std::string(tableName);
}

// Element at the low bound holds the count, and elements 1..count each hold a table name, a space
// and a condition. Each place the FROM text names that table adds the condition rewritten to that
// alias, or a NULL key, joined with " and ". A non-array, multi-dimensional or unreadable count
// gives "".
std::string MakeBasePower(const Variant& rights, std::string_view databaseName,
                          std::string_view fromSql, std::string_view excludedAliases) {
  if (!rights.IsArray() || rights.DimCount() != 1) return {};
  int count = 0;
  try {
    count = rights[rights.LowBound()].AsInteger();
  } catch (const std::exception&) {
    return {};
  }
  // Turns line breaks into spaces so the words after a table name split on spaces.
  const std::string sql = SwapStr(fromSql, "\r\n", " ", true);
  std::string prefix = "$$";
  // Matches table names with the "$$" prefix when the FROM text uses it, otherwise with the
  // database name plus "..", e.g. "DB" gives "DB..".
  if (sql.find("$$") == std::string::npos) {
    prefix = std::string(databaseName);
    if (!prefix.ends_with("..")) prefix += "..";
  }
  // Aliases are matched as ";ALIAS;" after upper-casing, so the excluded list must hold upper-case
  // names separated by semicolons.
  const std::string excluded = ";" + std::string(excludedAliases) + ";";
  std::string result;
  // A count beyond what the array holds stops at its last entry.
  for (int i = 1; i <= count && i <= rights.HighBound(); ++i) {
    std::string entry = SafeElementText(rights, i);
    const std::string table = CutToken(entry, " ");
    if (table.empty()) continue;
    const std::string condition = " ( " + entry + " ) ";
    const std::string key = prefix + table;
    // The column tested for NULL is the table's last two bytes plus 001, e.g. CMSMQ gives MQ001.
    const std::string keyColumn =
        (table.size() >= 2 ? table.substr(table.size() - 2) : table) + "001";
    std::string remaining = sql;
    // Cuts off each found key together with all the text before it, so the next search starts
    // after it and each occurrence is handled once.
    for (size_t at = remaining.find(key); at != std::string::npos; at = remaining.find(key)) {
      remaining.erase(0, at + key.size());
      // "$$CMSMQ" inside "$$CMSMQA" names another table.
      if (!remaining.empty() && IsIdentifierByte(remaining.front())) continue;
      const std::string alias = FindTableAlias(table, remaining);
      if (excluded.find(";" + UpperCase(alias) + ";") != std::string::npos) continue;
      // Entry "CMSMQ CMSMQ.MQ003='A'" with alias A gives "(( A.MQ003='A' ) or (A.MQ001 is null))
      // and ".
      result += "(" + SwapStr(condition, table + ".", alias + ".", true) + " or " + "(" + alias +
                "." + keyColumn + " is null)" + ") and ";
    }
  }
  // Drops the final " and ", which is five bytes.
  if (!result.empty()) result.erase(result.size() - 5);
  return result;
}

// Opens the key read-only; a missing key or any registry error gives "".
std::string GetBatonDir() {
  try {
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly("Software\\NVT\\Baton")) return {};
    std::string folder = registry.ReadString("ClientPath");
    if (folder.empty()) folder = registry.ReadString("ServerPath");
    return folder;
  } catch (const std::exception&) {
    return {};
  }
}

bool WriteToAlertFileIn(std::string_view folder, std::string_view logName, std::string_view message,
                        std::string_view period) {
  try {
    // Keeps log files in a Log subfolder, created with its parents when missing; a folder that
    // cannot be made gives false.
    const std::string logFolder = ExcludeTrailingPathDelimiter(folder) + "\\Log";
    if (!DirectoryExists(logFolder) && !ForceDirectories(logFolder)) return false;
    const TDateTime now = Now();
    // Period "M" makes one file per month, "Y" one per year, and anything else one per day.
    std::string stamp = "yyyymmdd";
    if (period == "M") stamp = "yyyymm";
    if (period == "Y") stamp = "yyyy";
    std::string fileName =
        logFolder + "\\Alert_" + std::string(logName) + "_" + FormatDateTime(stamp, now);
    // A log name holding a dot is kept as given, with no ".log" appended.
    if (logName.find('.') == std::string_view::npos) fileName += ".log";
    // Opens in binary append so each line ends with exactly the CR LF written below.
    std::ofstream file(NativePath(fileName), std::ios::app | std::ios::binary);
    if (!file) return false;
    file << "[" << FormatDateTime("yyyy/mm/dd hh:nn:ss:zzz", now) << "] " << message << "\r\n";
    file.close();
    // Closing flushes the line, so a failed write shows in the stream state checked here.
    return !file.fail();
  } catch (const std::exception&) {
    return false;
  }
}

// Falls back to the host program's folder when the registry names no folder.
bool WriteToAlertFile(std::string_view logName, std::string_view message, std::string_view period) {
  std::string folder = GetBatonDir();
  if (folder.empty()) folder = GetHostProgramFolder();
  return WriteToAlertFileIn(folder, logName, message, period);
}

}  // namespace nv
