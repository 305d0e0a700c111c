/*
 * Number and text conversions that follow the platform's rules: integers in decimal or hex, floats
 * using the shared decimal separator, exponents without a plus or leading zeros, and ASCII case
 * folding that leaves double-byte characters whole. The parsers share TrimView, so bytes up to a
 * space at either end are ignored. The Try forms return false on failure, the StrTo forms throw
 * EConvertError and the Def form returns the default. FormatSettings is one process-wide object
 * read on each call, so a change to its separators affects every later conversion.
 */
#include "platform/core/SysUtils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/core/CodePage.h"

namespace nv {

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

namespace {

// Every byte at or below 0x20, control bytes included, counts as blank; no byte above 0x7F does.
std::string_view TrimView(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

}  // namespace

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
  std::string_view t = TrimView(text);
  bool negative = false;
  // The sign comes before the prefix: "-$10" is -16, while "$-10" fails because from_chars into an
  // unsigned accepts no sign.
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (!t.empty() && t[0] == '$') {
    base = 16;
    t.remove_prefix(1);
  } else if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) return false;
  std::uint64_t magnitude = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
  if (ec != std::errc() || ptr != t.data() + t.size()) return false;
  // A negative number may reach 2^63, so "-9223372036854775808" passes: 0 - magnitude wraps to
  // 2^63 and the cast gives the int64 minimum.
  if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
    return false;
  }
  if (!negative &&
      magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return false;
  }
  value =
      negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

bool TryStrToInt(std::string_view text, int& value) {
  std::int64_t wide = 0;
  if (!TryStrToInt64(text, wide)) return false;
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
    // Hex texts name bit patterns: "$FFFFFFFF" is -1 as on the platform.
    std::string_view t = TrimView(text);
    // Only hex texts that fit in 32 bits are reinterpreted: "$80000000" becomes the int minimum,
    // while decimal "4294967295" fails.
    bool hex = !t.empty() && (t[0] == '$' || (t.size() > 1 && (t[1] == 'x' || t[1] == 'X')));
    if (!hex || wide > 0xFFFFFFFFLL || wide < 0) return false;
    value = static_cast<int>(static_cast<std::uint32_t>(wide));
    return true;
  }
  value = static_cast<int>(wide);
  return true;
}

int StrToInt(std::string_view text) {
  int value = 0;
  if (!TryStrToInt(text, value)) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  }
  return value;
}

int StrToIntDef(std::string_view text, int defaultValue) {
  int value = 0;
  return TryStrToInt(text, value) ? value : defaultValue;
}

std::string IntToStr(std::int64_t value) {
  return std::to_string(value);
}

std::string IntToHex(std::int64_t value, int digits) {
  char buffer[32];
  // digits is clamped to 0..16 and the value is passed unsigned, so IntToHex(255, 4) is "00FF" and
  // IntToHex(-1, 4) is sixteen F, the width being only a minimum.
  std::snprintf(buffer, sizeof buffer, "%0*llX", digits < 0 ? 0 : (digits > 16 ? 16 : digits),
                static_cast<unsigned long long>(value));
  return buffer;
}

bool TryStrToFloat(std::string_view text, double& value) {
  std::string t(TrimView(text));
  if (t.empty()) return false;
  char decimal = FormatSettings().DecimalSeparator;
  for (char& c : t) {
    // With ',' as the separator "1,5" is read as 1.5 and "1.5" is rejected.
    if (c == decimal) {
      c = '.';
    } else if (c == '.' && decimal != '.') {
      return false;
    }
  }
  // Only plain decimal notation: no hex floats, no "inf"/"nan" words.
  for (char c : t) {
    bool allowed =
        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    if (!allowed) return false;
  }
  char* end = nullptr;
  errno = 0;
  double parsed = std::strtod(t.c_str(), &end);
  // strtod must consume the whole text, so "1.5e" fails; an ERANGE result fails too.
  if (end != t.c_str() + t.size() || errno == ERANGE) return false;
  value = parsed;
  return true;
}

double StrToFloat(std::string_view text) {
  double value = 0;
  if (!TryStrToFloat(text, value)) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  }
  return value;
}

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buffer[64];
  // Fifteen significant digits; %G switches to exponent form for very large or very small values.
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string text(buffer);
  // The platform writes exponents as "1E20" / "1E-5": no "+", no leading zeros.
  size_t e = text.find('E');
  if (e != std::string::npos) {
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    bool negative = !exponent.empty() && exponent[0] == '-';
    // Strips the sign and leading zeros of the exponent: "1E+20" becomes "1E20" and "1E-05"
    // becomes "1E-5".
    size_t digits = exponent.find_first_not_of("+-0");
    exponent = digits == std::string::npos ? "0" : exponent.substr(digits);
    text = mantissa + "E" + (negative ? "-" : "") + exponent;
  }
  if (FormatSettings().DecimalSeparator != '.') {
    for (char& c : text) {
      if (c == '.') c = FormatSettings().DecimalSeparator;
    }
  }
  return text;
}

namespace {

// Folds the ASCII letters of a text and leaves both bytes of a double-byte character as they
// are: in GBK and Big5 a trail byte may look like a letter.
template <typename Fold>
std::string FoldCase(std::string_view text, Fold fold) {
  std::string result(text);
  int codePage = SystemCodePage();
  for (size_t i = 0; i < result.size(); ++i) {
    // A lead byte skips its trail byte unfolded; a lead byte at the very end simply ends the loop.
    if (IsLeadByte(static_cast<unsigned char>(result[i]), codePage)) {
      ++i;
    } else {
      result[i] = fold(result[i]);
    }
  }
  return result;
}

}  // namespace

std::string UpperCase(std::string_view text) {
  return FoldCase(text, AsciiUpper);
}

std::string LowerCase(std::string_view text) {
  return FoldCase(text, AsciiLower);
}

int CompareText(std::string_view a, std::string_view b) {
  // Names of fields, properties and components are ASCII: compared in place, as no byte of
  // them can start a double-byte character.
  auto ascii = [](std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return (c & 0x80) == 0; });
  };
  if (ascii(a) && ascii(b)) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
      char x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
      if (x != y) return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other the shorter sorts first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  // Folding keeps the byte count, and std::string::compare compares char as unsigned char, so
  // bytes above 0x7F sort after every ASCII letter.
  std::string ua = UpperCase(a);
  std::string ub = UpperCase(b);
  int order = ua.compare(ub);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) {
  // The length test returns early; folding keeps lengths, so it does not change the result.
  return a.size() == b.size() && CompareText(a, b) == 0;
}

std::string Trim(std::string_view text) {
  return std::string(TrimView(text));
}

std::string TrimLeft(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  return std::string(text.substr(begin));
}

std::string TrimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return std::string(text.substr(0, end));
}

}  // namespace nv
