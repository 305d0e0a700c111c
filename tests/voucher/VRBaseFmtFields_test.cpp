// Print-time formatting: amounts in words, percentages, value maps, bar-code replacements and
// the handlers a data field's text type binds.
#include "VoucherFixture.h"

namespace nv::testing {
namespace {

class FieldFormatting : public VoucherSuite {};

// The cases show the rules: separators are read through, a run of zeros between digits prints one
// 零 (20,304 gives 贰万零叁佰零肆元整), whole amounts end with 整, and text, empty input or less than one fen
// print 零元整.
TEST_F(FieldFormatting, AmountsInWords) {
  auto* form = NewFormat<TfrmVRBaseFmt>();
  const struct {
    const char* value;
    const char* words;
  } cases[] = {
      {"1,234.56", "壹仟贰佰叁拾肆元伍角陆分"},
      {"100", "壹佰元整"},
      {"101", "壹佰零壹元整"},
      {"10,005", "壹万零伍元整"},
      {"20,304", "贰万零叁佰零肆元整"},
      {"600,000", "陆拾万元整"},
      {"1,000,001", "壹佰万零壹元整"},
      {"12.00", "壹拾贰元整"},
      {"3.05", "叁元零伍分"},
      {"0.5", "伍角"},
      {"0.05", "伍分"},
      {"-12.3", "负壹拾贰元叁角"},
      {"1,200,300,405.7", "壹拾贰亿零叁拾万零肆佰零伍元柒角"},
      {"no number", "零元整"},
      {"", "零元整"},
      {"0.001", "零元整"},
  };
  for (const auto& c : cases) EXPECT_EQ(U(form->AmountInWords(c.value)), c.words) << c.value;
  // A four-digit group drops its leading zero and prints nothing for trailing zeros, so 1000 is
  // just 壹仟.
  EXPECT_EQ(U(form->GroupInWords("0304")), "叁佰零肆");
  EXPECT_EQ(U(form->GroupInWords("1000")), "壹仟");
}

TEST_F(FieldFormatting, TextTypesBindTheirHandlersAndPrint) {
  auto* form = NewFormat<TfrmVRBaseFmt>();
  auto* field = new TNVQRDBText(form);
  // The handler is bound by name, as for a dropped field, so that SetTextType can set OnPrint.
  SetMethodProp(*field, "OnTextTypeChange", MethodByName(*form, "BindOnPrint"));
  const struct {
    int type;
    const char* value;
    const char* printed;
  } cases[] = {
      {0, "20240301", "20240301"},
      {1, "20240301", "2024/03/01"},
      {1, "", ""},
      {1, "2024-13-45", ""},
      {2, "0.125", "12.5%"},
      {2, "abc", "0%"},
      {3, "100", "壹佰元整"},
      {4, "88", "88"},
      {5, "2", "工艺"},
      {5, "7", "7"},
      {5, "1", "工单"},
  };
  // Entries are split by "||" and key from text by \3; a value with no key, such as 7, prints
  // unchanged.
  field->ValueMap = SysText("1\3工单||2\3工艺");
  // All cases reuse one field, so each SetTextType must replace the handler the previous type
  // bound.
  for (const auto& c : cases) {
    field->SetTextType(c.type);
    std::string value = SysText(c.value);
    field->OnPrint(field, value);
    EXPECT_EQ(U(value), c.printed) << c.type << " " << c.value;
  }
  // Type 0 prints the raw value, and here it leaves OnPrint empty.
  field->SetTextType(0);
  EXPECT_FALSE(field->OnPrint);
}

TEST_F(FieldFormatting, ValueMapKeysMatchAnywhereInTheMap) {
  // Key "1" gets "eleven" from the earlier "11" entry, while a padded " 11 " finds "11" past "1";
  // an empty map returns the input.
  EXPECT_EQ(TfrmVRBaseFmt::LookUpValueMap("11\3eleven||1\3one", "1"), "eleven");
  EXPECT_EQ(TfrmVRBaseFmt::LookUpValueMap("1\3one||11\3eleven", " 11 "), "eleven");
  EXPECT_EQ(TfrmVRBaseFmt::LookUpValueMap("", "x"), "x");
}

TEST_F(FieldFormatting, BarCodeReplacementsByKind) {
  auto* form = NewFormat<TfrmVRBaseFmt>();
  auto* barcode = new TNvQRDBBarcode(form);
  const struct {
    TNvBarcodeKind kind;
    const char* replacement;
  } cases[] = {{bkInterleaved2of5, "00"}, {bkCode128C, "00"}, {bkEAN13, "0"}, {bkCode39, " "}};
  for (const auto& c : cases) {
    barcode->BarcodeKind = c.kind;
    std::string replacement;
    form->OnBarCodeInvalidChar(barcode, replacement);
    EXPECT_EQ(replacement, c.replacement);
  }
}

TEST_F(FieldFormatting, DataConversionHooksOnlyFieldsWithoutHandlersOrCodes) {
  auto* form = NewFormat<TfrmQCPR31Fmt>();
  const TMethod convert = MethodByName(*form, "ConvertDataText");
  // Only fields without an OnPrint handler get ConvertDataText.
  form->HookDataConversion();
  EXPECT_TRUE(GetMethodProp(*form->txtTD001, "OnPrint") == convert);
  EXPECT_TRUE(GetMethodProp(*form->txtTD003, "OnPrint") == MethodByName(*form, "txtTD003Print"))
      << "a date field keeps its handler";
  EXPECT_FALSE(form->txtTD004->OnPrint) << "a code field prints its items' texts";
}

}  // namespace
}  // namespace nv::testing
