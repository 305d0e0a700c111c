#include "platform/core/CodePage.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace nv {
namespace {

int& CodePageSetting() {
  static int setting = 0;
  return setting;
}

std::string ConverterName(int codePage) {
  switch (codePage) {
    case kCodePageGB:
      return "windows-936-2000";
    case kCodePageBig5:
      return "windows-950-2000";
    case kCodePageUS:
      return "ibm-437";
    case kCodePageUtf8:
      return "UTF-8";
    default:
      return "windows-" + std::to_string(codePage);
  }
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// One converter per code page and thread: opening ICU converters is costly, and converters
// keep state between calls so they must not be shared across threads.
UConverter* ConverterFor(int codePage) {
  thread_local std::map<int, ConverterPtr> converters;
  auto it = converters.find(codePage);
  if (it != converters.end()) return it->second.get();
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(ConverterName(codePage).c_str(), &status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    converter = ucnv_open(ConverterName(kCodePageGB).c_str(), &status);
  }
  status = U_ZERO_ERROR;
  ucnv_setSubstChars(converter, "?", 1, &status);
  converters.emplace(codePage, ConverterPtr(converter));
  return converter;
}

int Resolve(int codePage) {
  return codePage == 0 ? SystemCodePage() : codePage;
}

// Code pages whose bytes below 0x80 are ASCII, so such text is the same in UTF-8.
bool AsciiCompatible(int codePage) {
  return codePage == kCodePageGB || codePage == kCodePageBig5 || codePage == kCodePageUS ||
         codePage == kCodePageUtf8 || (codePage >= 1250 && codePage <= 1258);
}

// Printable ASCII and line breaks read the same in those code pages and in UTF-8; control
// characters do not everywhere (437 shows some as pictures).
bool PlainAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x7F || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) return false;
  }
  return true;
}

// The system's texts show what could not be decoded (U+FFFD, and SUB where asked) as "?";
// only the bytes from `from` on are looked at.
void ShowReplacementsAsQuestionMarks(std::string& utf8, std::size_t from, bool subToo) {
  std::size_t out = from;
  for (std::size_t i = from; i < utf8.size(); ++i, ++out) {
    if (utf8.compare(i, 3, "\xEF\xBF\xBD") == 0) {
      utf8[out] = '?';
      i += 2;
    } else {
      utf8[out] = subToo && utf8[i] == '\x1A' ? '?' : utf8[i];
    }
  }
  utf8.resize(out);
}

// The UTF-8 side of every one-pass conversion, kept open per thread like the code pages'
// converters (with ICU's own substitution, unlike those).
UConverter* Utf8Side() {
  thread_local ConverterPtr utf8 = [] {
    UErrorCode status = U_ZERO_ERROR;
    return ConverterPtr(ucnv_open("UTF-8", &status));
  }();
  return utf8.get();
}

// Appends text converted in one pass, without a UTF-16 copy in between (ICU pivots through a
// buffer on the stack) and without opening a converter per call. Undecodable input comes out
// as U+FFFD or SUB, which the callers turn to "?".
void AppendConverted(std::string& out, UConverter* target, UConverter* source,
                     std::string_view text, std::size_t capacity) {
  const std::size_t start = out.size();
  UChar pivot[512];
  UChar* pivotSource = pivot;
  UChar* pivotTarget = pivot;
  const char* from = text.data();
  std::size_t written = start;
  out.resize(start + capacity);
  for (bool reset = true;; reset = false) {
    char* to = out.data() + written;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_convertEx(target, source, &to, out.data() + out.size(), &from, text.data() + text.size(),
                   pivot, &pivotSource, &pivotTarget, pivot + std::size(pivot), reset, true,
                   &status);
    written = static_cast<std::size_t>(to - out.data());
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(out.size() + capacity);
      continue;
    }
    if (U_FAILURE(status)) {
      out.resize(start);
      out.append(text.size(), '?');
      return;
    }
    out.resize(written);
    return;
  }
}

// UTF-8 into a double-byte code page (936, 950) character by character from a table of the
// Basic Multilingual Plane that ICU fills as texts bring new characters: a data packet repeats
// a few thousand characters many times over, and a table look-up is far cheaper than a
// conversion call per text. An entry is 0 while unknown, 0x100 + byte for one byte, lead and
// trail byte for two, kNeedsIcu for what the table cannot hold. Entries are atomic because
// every server thread shares the table; racing writers write the same value.
class TDoubleByteTable {
 public:
  explicit TDoubleByteTable(int codePage) : codePage_(codePage) {
    asciiIdentity_ = true;
    for (char16_t c = 0; c < 0x80; ++c) asciiIdentity_ = asciiIdentity_ && Entry(c) == (0x100 | c);
  }

  static TDoubleByteTable* For(int codePage) {
    if (codePage != kCodePageGB && codePage != kCodePageBig5) return nullptr;
    static TDoubleByteTable gb(kCodePageGB);
    static TDoubleByteTable big5(kCodePageBig5);
    return codePage == kCodePageGB ? &gb : &big5;
  }

  // Appends the text converted, or appends nothing and returns false when the text is not
  // well-formed UTF-8 of the BMP (ICU then decides what its broken bytes become).
  bool Append(std::string& out, std::string_view utf8) {
    const std::size_t start = out.size();
    // A character of one to three UTF-8 bytes takes one or two here: never more bytes.
    out.resize(start + utf8.size());
    char* to = out.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
      if (*p < 0x80 && asciiIdentity_) {  // most of a packet's text
        *to++ = static_cast<char>(*p++);
        continue;
      }
      char32_t c = 0;
      if (!Decode(p, end, c)) break;
      std::uint16_t e = Entry(static_cast<char16_t>(c));
      if (e == kNeedsIcu) break;
      if (e >= 0x200) *to++ = static_cast<char>(e >> 8);
      *to++ = static_cast<char>(e & 0xFF);
    }
    out.resize(p == end ? static_cast<std::size_t>(to - out.data()) : start);
    return p == end;
  }

 private:
  static constexpr std::uint16_t kNeedsIcu = 0xFFFF;

  // One well-formed character of one to three bytes, not a surrogate, not overlong.
  static bool Decode(const unsigned char*& p, const unsigned char* end, char32_t& c) {
    const unsigned char b = *p;
    const auto trail = [&](std::ptrdiff_t i) {
      return p + i < end && (p[i] & 0xC0) == 0x80 ? static_cast<char32_t>(p[i] & 0x3F)
                                                  : char32_t(0x110000);
    };
    if (b < 0x80) {
      c = b;
      p += 1;
      return true;
    }
    if (b >= 0xC2 && b <= 0xDF) {
      const char32_t t1 = trail(1);
      if (t1 > 0x3F) return false;
      c = (static_cast<char32_t>(b & 0x1F) << 6) | t1;
      p += 2;
      return true;
    }
    if (b >= 0xE0 && b <= 0xEF) {
      const char32_t t1 = trail(1);
      const char32_t t2 = trail(2);
      if (t1 > 0x3F || t2 > 0x3F) return false;
      c = (static_cast<char32_t>(b & 0x0F) << 12) | (t1 << 6) | t2;
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return false;
      p += 3;
      return true;
    }
    return false;
  }

  std::uint16_t Entry(char16_t c) {
    std::uint16_t e = entries_[c].load(std::memory_order_relaxed);
    if (e != 0) return e;
    char bytes[8];
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ConverterFor(codePage_);
    ucnv_reset(converter);
    const int32_t n = ucnv_fromUChars(converter, bytes, sizeof bytes, &c, 1, &status);
    if (U_FAILURE(status) || n < 1 || n > 2 || (n == 2 && static_cast<unsigned char>(bytes[0]) < 2))
      e = kNeedsIcu;
    else if (n == 1)
      e = static_cast<std::uint16_t>(0x100 | static_cast<unsigned char>(bytes[0]));
    else
      e = static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[0]) << 8) |
                                     static_cast<unsigned char>(bytes[1]));
    if (e == 0xFFFF) e = kNeedsIcu;
    entries_[c].store(e, std::memory_order_relaxed);
    return e;
  }

  int codePage_;
  bool asciiIdentity_ = false;  // bytes below 0x80 stay as they are
  std::array<std::atomic<std::uint16_t>, 0x10000> entries_{};
};

}  // namespace

int SystemCodePage() {
  if (CodePageSetting() != 0) return CodePageSetting();
  if (const char* env = std::getenv("BATON_ACP"); env != nullptr && *env != '\0') {
    char* end = nullptr;
    long value = std::strtol(env, &end, 10);
    if (end != nullptr && *end == '\0' && value > 0 && value < 100000)
      return static_cast<int>(value);
  }
  return kCodePageGB;
}

void SetSystemCodePage(int codePage) {
  CodePageSetting() = codePage;
}

bool IsValidCodePage(int codePage) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(ConverterName(codePage).c_str(), &status);
  if (converter != nullptr) ucnv_close(converter);
  return U_SUCCESS(status);
}

std::u16string AnsiToWide(std::string_view text, int codePage) {
  if (text.empty()) return {};
  UConverter* converter = ConverterFor(Resolve(codePage));
  ucnv_reset(converter);
  std::u16string result(text.size() + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucnv_toUChars(converter, result.data(), static_cast<int32_t>(result.size()),
                                 text.data(), static_cast<int32_t>(text.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    result.assign(static_cast<size_t>(length) + 1, u'\0');
    status = U_ZERO_ERROR;
    ucnv_reset(converter);
    length = ucnv_toUChars(converter, result.data(), static_cast<int32_t>(result.size()),
                           text.data(), static_cast<int32_t>(text.size()), &status);
  }
  if (U_FAILURE(status)) return std::u16string(text.size(), u'?');
  result.resize(static_cast<size_t>(length));
  // ICU marks undecodable bytes with U+FFFD; the system's texts show them as "?".
  for (char16_t& c : result) {
    if (c == 0xFFFD || c == 0x1A) c = u'?';
  }
  return result;
}

std::string WideToAnsi(std::u16string_view text, int codePage) {
  if (text.empty()) return {};
  UConverter* converter = ConverterFor(Resolve(codePage));
  ucnv_reset(converter);
  std::string result(text.size() * 4 + 1, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = ucnv_fromUChars(converter, result.data(), static_cast<int32_t>(result.size()),
                                   reinterpret_cast<const UChar*>(text.data()),
                                   static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) {
    return std::string(text.size(), '?');
  }
  result.resize(static_cast<size_t>(length));
  return result;
}

std::u16string Utf8ToWide(std::string_view text) {
  if (text.empty()) return {};
  std::u16string result(text.size() + 1, u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(result.data()), static_cast<int32_t>(result.size()),
                       &length, text.data(), static_cast<int32_t>(text.size()), u'?', nullptr,
                       &status);
  if (U_FAILURE(status)) return std::u16string(text.size(), u'?');
  result.resize(static_cast<size_t>(length));
  return result;
}

std::string WideToUtf8(std::u16string_view text) {
  if (text.empty()) return {};
  std::string result(text.size() * 3 + 1, '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(result.data(), static_cast<int32_t>(result.size()), &length,
                     reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                     u'?', nullptr, &status);
  if (U_FAILURE(status)) return std::string(text.size(), '?');
  result.resize(static_cast<size_t>(length));
  return result;
}

std::string AnsiToUtf8(std::string_view text, int codePage) {
  int cp = Resolve(codePage);
  if (AsciiCompatible(cp) && PlainAscii(text)) return std::string(text);
  std::string utf8;
  AppendConverted(utf8, Utf8Side(), ConverterFor(cp), text, text.size() * 3 + 1);
  ShowReplacementsAsQuestionMarks(utf8, 0, true);
  return utf8;
}

std::string Utf8ToAnsi(std::string_view text, int codePage) {
  std::string ansi;
  AppendUtf8AsAnsi(ansi, text, codePage);
  return ansi;
}

void AppendUtf8AsAnsi(std::string& out, std::string_view text, int codePage) {
  int cp = Resolve(codePage);
  if (AsciiCompatible(cp) && PlainAscii(text)) {
    out.append(text);
    return;
  }
  if (TDoubleByteTable* table = TDoubleByteTable::For(cp); table && table->Append(out, text))
    return;
  const std::size_t start = out.size();
  AppendConverted(out, ConverterFor(cp), Utf8Side(), text, text.size() + 1);
  if (cp == kCodePageUtf8) ShowReplacementsAsQuestionMarks(out, start, false);
}

std::string ConvertCodePage(std::string_view text, int fromCodePage, int toCodePage) {
  if (Resolve(fromCodePage) == Resolve(toCodePage)) return std::string(text);
  return WideToAnsi(AnsiToWide(text, fromCodePage), toCodePage);
}

std::string SysText(std::string_view utf8Literal) {
  return Utf8ToAnsi(utf8Literal);
}

bool IsLeadByte(unsigned char byte, int codePage) {
  switch (Resolve(codePage)) {
    case kCodePageGB:
    case kCodePageBig5:
      return byte >= 0x81 && byte <= 0xFE;
    default:
      return false;
  }
}

}  // namespace nv
