#include "platform/core/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/SysUtils.h"

namespace nv {
namespace {

// Nine Chinese characters, two digits and a mark: 21 GBK bytes.
TEST(CodePage, ChineseCharactersCountTwoBytes) {
  SetSystemCodePage(kCodePageGB);
  EXPECT_EQ(SysText("方案名长度不可大于20!").size(), 9u * 2 + 2 + 1);
  SetSystemCodePage(0);
}

TEST(CodePage, RoundTripsGbkAndBig5) {
  const char* samples[] = {"清场记录", "批号 A-001", "生产许可", "English text"};
  for (const char* utf8 : samples) {
    std::string gbk = Utf8ToAnsi(utf8, kCodePageGB);
    EXPECT_EQ(AnsiToUtf8(gbk, kCodePageGB), utf8);
  }
  const char* traditional[] = {"清場記錄", "審核狀態", "列印次數"};
  for (const char* utf8 : traditional) {
    std::string big5 = Utf8ToAnsi(utf8, kCodePageBig5);
    EXPECT_EQ(AnsiToUtf8(big5, kCodePageBig5), utf8);
    EXPECT_EQ(ConvertCodePage(ConvertCodePage(big5, kCodePageBig5, kCodePageGB), kCodePageGB,
                              kCodePageBig5),
              big5);
  }
  EXPECT_EQ(Utf8ToAnsi("清", kCodePageGB), "\xC7\xE5");
}

TEST(CodePage, InvalidBytesBecomeQuestionMarks) {
  // A lone lead byte at the end and an undefined pair; then a character GBK cannot hold.
  EXPECT_EQ(AnsiToUtf8("ab\x81", kCodePageGB), "ab?");
  EXPECT_EQ(Utf8ToAnsi("a\xF0\x9F\x98\x80"
                       "b",
                       kCodePageGB),
            "a?b");
  EXPECT_EQ(Utf8ToAnsi("x\xFFy"), "x?y");
  EXPECT_EQ(Utf8ToAnsi("中", kCodePageUS), "?");
}

// UTF-8 texts convert in one pass; the result must be what the way through UTF-16 gives, for
// plain ASCII, SUB, mixed texts, broken bytes and characters the target cannot hold.
TEST(CodePage, OnePassToAndFromUtf8AgreesWithTheWayThroughUtf16) {
  const std::string ansi[] = {"",
                              "TD002 = '2026001'",
                              "a\x1A"
                              "b",
                              "\xC7\xE5\xB3\xA1 QC01",
                              "ab\x81",
                              "\xFF\xFE\x80",
                              "x\x81\x20y"};
  const std::string utf8[] = {"",
                              "plain",
                              "a\x1A"
                              "b",
                              "清场 记录",
                              "a\xF0\x9F\x98\x80"
                              "b",
                              "x\xFFy",
                              "\xE4\xB8",
                              "é中"};
  for (int cp : {kCodePageGB, kCodePageBig5, kCodePageUS, kCodePageUtf8, 1252}) {
    SCOPED_TRACE(cp);
    for (const std::string& a : ansi) EXPECT_EQ(AnsiToUtf8(a, cp), WideToUtf8(AnsiToWide(a, cp)));
    for (const std::string& u : utf8) EXPECT_EQ(Utf8ToAnsi(u, cp), WideToAnsi(Utf8ToWide(u), cp));
  }
}

// Every character of the Basic Multilingual Plane, in a text long enough that the conversion
// pivots more than once, and again once the double-byte code pages know the characters; also
// appended behind text already there.
TEST(CodePage, EveryBmpCharacterConvertsAsTheWayThroughUtf16) {
  std::u16string all;
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (c < 0xD800 || c > 0xDFFF) all.push_back(static_cast<char16_t>(c));
  }
  const std::string utf8 = WideToUtf8(all);
  for (int cp : {kCodePageGB, kCodePageBig5, kCodePageUS, 1252}) {
    SCOPED_TRACE(cp);
    const std::string expected = WideToAnsi(all, cp);
    EXPECT_EQ(Utf8ToAnsi(utf8, cp), expected);
    EXPECT_EQ(Utf8ToAnsi(utf8, cp), expected);
    std::string appended = "head";
    AppendUtf8AsAnsi(appended, utf8, cp);
    EXPECT_EQ(appended, "head" + expected);
    // A broken byte late in a text the table had started on leaves nothing of that start.
    appended = "head";
    AppendUtf8AsAnsi(appended, "\xE6\xB8\x85\xE5\x9C\xBA\xFF", cp);
    EXPECT_EQ(appended, "head" + WideToAnsi(Utf8ToWide("\xE6\xB8\x85\xE5\x9C\xBA\xFF"), cp));
  }
}

TEST(CodePage, SystemCodePageComesFromTheSettingThenTheEnvironment) {
  SetSystemCodePage(0);
  ::setenv("BATON_ACP", "950", 1);
  EXPECT_EQ(SystemCodePage(), 950);
  SetSystemCodePage(437);
  EXPECT_EQ(SystemCodePage(), 437);
  SetSystemCodePage(0);
  ::setenv("BATON_ACP", "garbage", 1);
  EXPECT_EQ(SystemCodePage(), 936);
  ::unsetenv("BATON_ACP");
  EXPECT_EQ(SystemCodePage(), 936);
}

TEST(CodePage, LeadBytesOfDoubleByteCodePages) {
  EXPECT_TRUE(IsLeadByte(0xC7, kCodePageGB));
  EXPECT_FALSE(IsLeadByte('A', kCodePageGB));
  EXPECT_FALSE(IsLeadByte(0xC7, kCodePageUS));
  EXPECT_TRUE(IsValidCodePage(936));
  EXPECT_TRUE(IsValidCodePage(950));
  EXPECT_TRUE(IsValidCodePage(437));
}

}  // namespace
}  // namespace nv
