#include "platform/core/CodePage.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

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

// The system's texts show what could not be decoded (U+FFFD, and SUB where asked) as "?".
void ShowReplacementsAsQuestionMarks(std::string& utf8, bool subToo) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i, ++out) {
    if (utf8.compare(i, 3, "\xEF\xBF\xBD") == 0) {
      utf8[out] = '?';
      i += 2;
    } else {
      utf8[out] = subToo && utf8[i] == '\x1A' ? '?' : utf8[i];
    }
  }
  utf8.resize(out);
}

// One pass between a code page and UTF-8, without a UTF-16 copy in between; `toUtf8` says
// the direction. Undecodable input comes out as U+FFFD or SUB, which the callers turn to "?".
std::string ConvertWithUtf8(UConverter* converter, std::string_view text, bool toUtf8,
                            std::size_t capacity) {
  std::string result(capacity, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter);
    int32_t length = toUtf8 ? ucnv_toAlgorithmic(UCNV_UTF8, converter, result.data(),
                                                 static_cast<int32_t>(result.size()), text.data(),
                                                 static_cast<int32_t>(text.size()), &status)
                            : ucnv_fromAlgorithmic(converter, UCNV_UTF8, result.data(),
                                                   static_cast<int32_t>(result.size()), text.data(),
                                                   static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      result.assign(static_cast<std::size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) break;
    result.resize(static_cast<std::size_t>(length));
    return result;
  }
  return std::string(text.size(), '?');
}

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
  std::string utf8 = ConvertWithUtf8(ConverterFor(cp), text, true, text.size() * 3 + 1);
  ShowReplacementsAsQuestionMarks(utf8, true);
  return utf8;
}

std::string Utf8ToAnsi(std::string_view text, int codePage) {
  int cp = Resolve(codePage);
  if (AsciiCompatible(cp) && PlainAscii(text)) return std::string(text);
  std::string ansi = ConvertWithUtf8(ConverterFor(cp), text, false, text.size() + 1);
  if (cp == kCodePageUtf8) ShowReplacementsAsQuestionMarks(ansi, false);
  return ansi;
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
