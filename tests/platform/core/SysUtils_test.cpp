/*
 * Checks the text helpers: integer parsing with its error and default paths, float parsing and
 * formatting under the shared decimal separator, and case folding and comparison that leave the
 * trail byte of a double-byte character unchanged.
 */
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

namespace nv {
namespace {

TEST(SysUtils, IntegerTexts) {
  const std::pair<const char*, int> good[] = {
      {"0", 0},
      {"-12", -12},
      {"+7", 7},
      {" 8 ", 8},
      {"$FF", 255},
      {"0x10", 16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
  };
  // $FFFFFFFF gives -1 because the hex value wraps into 32 bits, while decimal 2147483648, one
  // past the int maximum, falls to the default below.
  for (const auto& [text, value] : good) EXPECT_EQ(StrToInt(text), value) << text;
  const char* bad[] = {"", "abc", "1.5", "12a", "2147483648", "--1", "$", "1 2"};
  for (const char* text : bad) EXPECT_EQ(StrToIntDef(text, -99), -99) << text;
  try {
    StrToInt("x1");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'x1' is not a valid integer value");
  }
}

TEST(SysUtils, FloatTextsUseTheDecimalSeparator) {
  EXPECT_DOUBLE_EQ(StrToFloat("1.25"), 1.25);
  EXPECT_DOUBLE_EQ(StrToFloat("-2e3"), -2000);
  double v = 0;
  EXPECT_FALSE(TryStrToFloat("nan", v));
  EXPECT_FALSE(TryStrToFloat("1,5", v));
  // FormatSettings is shared, so the separator is set back to '.' before the later checks.
  FormatSettings().DecimalSeparator = ',';
  EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
  EXPECT_EQ(FloatToStr(2.5), "2,5");
  FormatSettings().DecimalSeparator = '.';
  EXPECT_EQ(FloatToStr(1.0 / 3), "0.333333333333333");
  EXPECT_EQ(FloatToStr(-1e-5), "-1E-5");
}

TEST(SysUtils, CaseRulesLeaveDoubleByteTextAlone) {
  EXPECT_TRUE(SameText("Sys001", "SYS001"));
  EXPECT_EQ(UpperCase("ab\xC7\xE5z"), "AB\xC7\xE5Z");
  // GBK "\xB0\x61" is one character whose trail byte looks like "a": it must not change.
  EXPECT_EQ(UpperCase("\xB0\x61x"), "\xB0\x61X");
  EXPECT_EQ(LowerCase("\xB0\x41X"), "\xB0\x41x");
  EXPECT_FALSE(SameText("\xB0\x61", "\xB0\x41"));
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  // ASCII names and mixed texts order alike: by upper case, a prefix first.
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"ab", "ABC", -1},           {"b", "A", 1},          {"_", "a", 1}, {"TD001", "td001", 0},
      {"\xC7\xE5", "\xC7\xE5", 0}, {"a\xC7\xE5", "B", -1}, {"", "", 0}};
  // Comparison is by upper case: 'A' (0x41) is below '_' (0x5F), so "_" sorts after "a", and a
  // shorter prefix sorts first.
  for (const Case& c : cases) EXPECT_EQ(CompareText(c.a, c.b), c.order) << c.a << " " << c.b;
  EXPECT_EQ(Trim("\t x \r\n"), "x");
}

}  // namespace
}  // namespace nv
