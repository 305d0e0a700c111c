#pragma once
// Numbers and strings as our PDF writer spells them. Numbers are written with a fixed count of
// decimals at most and no exponent, trailing zeros dropped: formatting them is most of the
// work of a page, so it avoids the C library's general conversion.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace nv::pdf {

inline void AppendInteger(std::string& out, std::int64_t value) {
  char digits[24];
  int n = 0;
  std::uint64_t v = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0) out.push_back('-');
  while (n) out.push_back(digits[--n]);
}

// Up to `decimals` (at most 6) places; a value too large for the page's arithmetic is clamped,
// as readers refuse numbers outside it.
inline void AppendNumber(std::string& out, double value, int decimals = 3) {
  static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  if (!std::isfinite(value)) value = 0;
  value = std::fmax(-32767.0, std::fmin(32767.0, value));
  auto scaled = static_cast<std::int64_t>(std::llround(value * kScale[decimals]));
  if (scaled < 0) {
    out.push_back('-');
    scaled = -scaled;
  }
  auto unit = static_cast<std::int64_t>(kScale[decimals]);
  AppendInteger(out, scaled / unit);
  std::int64_t fraction = scaled % unit;
  if (fraction == 0) return;
  char digits[8];
  int n = decimals;
  while (fraction % 10 == 0) {
    fraction /= 10;
    --n;
  }
  for (int i = n - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  out.push_back('.');
  out.append(digits, static_cast<std::size_t>(n));
}

inline void AppendHex4(std::string& out, std::uint32_t value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(value >> shift) & 0xF]);
}

// A text string: plain ASCII as a literal, anything else as UTF-16 with its byte-order mark.
std::string TextString(std::string_view utf8);
// The UTF-16 code units of UTF-8 text, as hexadecimal digits (a character map's target).
std::string Utf16Hex(std::string_view utf8);

}  // namespace nv::pdf
