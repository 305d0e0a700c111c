// Print-time formatting of a voucher's data fields: the handlers a data text selects by its
// text type (date, percentage, amount in words, masked total, value map), the code-page
// conversion of plain data texts, and the bar code's replacement for characters it cannot
// encode. The handlers are published, so a stored layout names them and finds them again.
#include <charconv>

#include "platform/core/SysUtils.h"
#include "platform/rtti/TypInfo.h"
#include "runtime/LibStrs.h"
#include "voucher/format/VRBaseFmtF.h"

namespace nv {

namespace {

// Indexes into Vocabulary beyond the digit entries 0 to 9: kThousand plus 0, 1 or 2 is the unit
// after a group's first, second or third digit, kTenth and kHundredth follow the decimal digits,
// and kCurrency and kExactly close an amount; kLowestGroup plus a group number from 1 picks a
// group unit, which is why it may share kHundredth's value.
enum TVocabulary {
  kThousand = 10,
  kTenth = 13,
  kHundredth = 14,
  kLowestGroup = 14,  // + group number from 1: "", "万", "亿"
  kCurrency = 18,
  kExactly = 19,
};
// Index of the memoChCapital line that is put in front of the words of a negative amount.
constexpr int kNegativeLine = 20;
// A value map is a run of entries, each a code, kCodeEnd and then its text, closed by kEntryEnd;
// the last entry may lack the closing kEntryEnd.
constexpr const char kEntryEnd[] = "||";
constexpr char kCodeEnd = '\3';

// "1234.5" as a number, or false for anything that is not one number.
bool ParseNumber(const std::string& text, double& value) {
  // Surrounding blanks are ignored, but the whole trimmed text must be consumed: "12abc" fails,
  // and so do empty and blank text.
  std::string t = Trim(text);
  if (t.empty()) return false;
  const char* end = t.data() + t.size();
  auto [ptr, ec] = std::from_chars(t.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// A position past the end or a non-digit reads as 0, so a short text such as "12" acts as "1200".
int DigitAt(const std::string& text, std::size_t i) {
  return i < text.size() && text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0;
}

}  // namespace

// Chooses the print handler of a data text from its TextType: 0 clears OnPrint, 1 to 5 bind the
// handler published under the name in kHandlers, and any other type leaves OnPrint as it was.
void TfrmVRBaseFmt::BindOnPrint(TObject* field) {
  auto* text = dynamic_cast<TNVQRDBText*>(field);
  if (text == nullptr) return;
  static const char* const kHandlers[] = {nullptr,          "OnDatePrint",     "OnPercentPrint",
                                          "OnChinesePrint", "OnAsteriskPrint", "OnDictionaryPrint"};
  const int type = text->TextType();
  if (type < 0 || type > 5) return;
  if (kHandlers[type] == nullptr) {
    text->OnPrint = {};
    return;
  }
  SetMethodProp(*text, "OnPrint", MethodByName(*this, kHandlers[type]));
}

void TfrmVRBaseFmt::OnDatePrint(TObject* sender, std::string& value) {
  try {
    // TransDateIn reads the stored text and DateToString writes it again with the form's DateType
    // and DateSeparator; a failure in either step keeps the stored text.
    value = DateToString(TransDateIn(value), DateType, DateSeparator);
  } catch (const std::exception&) {
    // the stored text stays as it is
  }
}

void TfrmVRBaseFmt::OnPercentPrint(TObject* sender, std::string& value) {
  // Text that is not a number counts as 0 and prints as "0%"; "0.125" prints as 12.5 followed by
  // "%".
  value = FloatToStr(StrToFloatDefault(value, 0) * 100) + "%";
}

void TfrmVRBaseFmt::OnChinesePrint(TObject* sender, std::string& value) {
  try {
    // Any failure while writing the amount in words leaves the value as stored.
    value = AmountInWords(value);
  } catch (const std::exception&) {
  }
}

std::string TfrmVRBaseFmt::LookUpValueMap(const std::string& map, const std::string& value) {
  if (map.empty()) return value;
  // Found anywhere in the map: a code that ends another code matches that entry too.
  const std::string key = Trim(value) + kCodeEnd;
  // Example: map "A\3Alpha||B\3Beta" with value " B " gives key "B\3", and the text runs from
  // after the key to the next "||" or to the end, here "Beta"; an empty map or a code that is not
  // found returns the value unchanged.
  std::size_t at = map.find(key);
  if (at == std::string::npos) return value;
  std::size_t start = at + key.size();
  std::size_t end = map.find(kEntryEnd, start);
  return map.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void TfrmVRBaseFmt::OnDictionaryPrint(TObject* sender, std::string& value) {
  // Only a TNVQRDBText sender has a ValueMap; any other sender leaves the value unchanged.
  if (auto* field = dynamic_cast<TNVQRDBText*>(sender))
    value = LookUpValueMap(field->ValueMap, value);
}

void TfrmVRBaseFmt::OnBarCodeInvalidChar(TObject* sender, std::string& replacement) {
  auto* barcode = dynamic_cast<TNvQRDBBarcode*>(sender);
  // A sender that is not a bar code is handled as Code 39. Interleaved 2 of 5 and Code 128 set C
  // encode digits in pairs, so their replacement is two zeros; EAN-13 takes one zero, and every
  // other kind takes a blank.
  const TNvBarcodeKind kind = barcode != nullptr ? barcode->BarcodeKind : bkCode39;
  if (kind == bkInterleaved2of5 || kind == bkCode128C)
    replacement = "00";
  else if (kind == bkEAN13)
    replacement = "0";
  else
    replacement = " ";
}

void TfrmVRBaseFmt::ConvertDataText(TObject* sender, std::string& value) {
  // Without a converter the text prints unchanged.
  if (NvConverter != nullptr) value = VarToStr(NvConverter->ConvertDataString(Variant(value)));
}

// Adds ConvertDataText as OnPrint only to data texts that have no print handler yet, so a handler
// bound earlier, for example by BindOnPrint, keeps its place; the order of the two calls decides
// which one a text gets.
void TfrmVRBaseFmt::HookDataConversion() {
  const TMethod convert = MethodByName(*this, "ConvertDataText");
  for (TComponent* component : Components()) {
    auto* field = dynamic_cast<TQRDBText*>(component);
    if (field == nullptr || field->OnPrint) continue;
    // a code field prints its items' texts, which are interface texts already
    auto* coded = dynamic_cast<TNVQRDBText*>(field);
    if (coded != nullptr && coded->Items()->Count() > 0) continue;
    SetMethodProp(*field, "OnPrint", convert);
  }
}

// Writes four digits in words, dropping leading and trailing zeros and writing one zero entry for
// a run of zeros between nonzero digits. Example: "1005" gives Vocabulary[1], [10], [0], [5];
// "0050" gives [5], [12]; "0000" gives empty text.
std::string TfrmVRBaseFmt::GroupInWords(const std::string& fourDigits) {
  std::string result;
  for (std::size_t i = 0; i < 4; ++i) {
    const int digit = DigitAt(fourDigits, i);
    if (digit == 0) {
      if (i + 1 < 4 && DigitAt(fourDigits, i + 1) != 0 && !result.empty()) result += Vocabulary[0];
      continue;
    }
    result += Vocabulary[digit];
    // The last digit of a group takes no unit.
    if (i < 3) result += Vocabulary[kThousand + i];
  }
  return result;
}

// Example "12,345.6": commas are removed, the integer is padded to "00012345", group "0001" gives
// [1] then [16], group "2345" gives its words then [15], and the decimals "60" add [18], [6],
// [13].
std::string TfrmVRBaseFmt::AmountInWords(const std::string& text) {
  const std::string s = SwapStr(text, ",", "", false);
  // A minus sign anywhere in the text marks the amount negative.
  const bool negative = s.find('-') != std::string::npos;
  double number = 0;
  // Text that is not one number, and a zero amount, print as the zero entry followed by currency
  // and exactly.
  if (!ParseNumber(s.empty() ? "0" : s, number) || number == 0)
    return Vocabulary[0] + Vocabulary[kCurrency] + Vocabulary[kExactly];

  std::string integer = s;
  std::string decimals;
  if (std::size_t dot = s.find('.'); dot != std::string::npos) {
    integer = s.substr(0, dot);
    decimals = s.substr(dot + 1);
    while (decimals.size() < 2) decimals += '0';
  }
  if (integer.find('-') != std::string::npos) integer.erase(0, 1);
  if (integer.empty()) integer = "0";
  // Left-pads with zeros to a multiple of four digits: "12345" gets 3 zeros and becomes
  // "00012345", so every group is four digits.
  integer.insert(0, (4 - integer.size() % 4) % 4, '0');

  std::string result;
  const int groups = static_cast<int>(integer.size() / 4);
  for (int g = 0; g < groups; ++g) {
    const std::string group = integer.substr(g * 4, 4);
    const std::string words = GroupInWords(group);
    // The group unit index counts down to 15 for the last group: with two groups, the first takes
    // 16 and the second 15.
    const std::string& unit = Vocabulary[kLowestGroup + (groups - g)];
    // An empty leading group adds nothing, a later all-zero group is skipped, and a later group
    // starting with 0 gets a zero entry in front, as "10005" ends with [0], [5], [15].
    if (g == 0 && !words.empty())
      result += words + unit;
    else if (group == "0000")
      continue;
    else if (group[0] == '0')
      result += Vocabulary[0] + words + unit;
    else
      result += words + unit;
  }

  const bool noInteger = integer == "0000";
  // decimals is empty only when there is no dot, since a dot pads it to at least two digits.
  // Example: "0.001" has no integer part and zero cents, so it takes the zero phrase below.
  const bool noCents = decimals.size() < 2 || (decimals[0] == '0' && decimals[1] == '0');
  // an amount below one fen prints as nothing at all otherwise
  if (noInteger && noCents) return Vocabulary[0] + Vocabulary[kCurrency] + Vocabulary[kExactly];
  // Absent or all-zero decimals close the amount with currency and exactly.
  if (decimals.find_first_not_of('0') == std::string::npos) {
    result += Vocabulary[kCurrency] + Vocabulary[kExactly];
  } else {
    const int tenths = DigitAt(decimals, 0);
    const int hundredths = DigitAt(decimals, 1);
    // "1.05" ends [1], [15], [18], [0], [5], [14], while "0.05" is only [5], [14]; with both
    // tenths and hundredths 0 and a later nonzero digit, as in "1.001", the amount closes with
    // currency alone.
    if (tenths == 0 && hundredths != 0) {
      if (!noInteger) result += Vocabulary[kCurrency] + Vocabulary[0];
    } else if (tenths == 0) {
      result += Vocabulary[kCurrency];
    } else {
      if (!noInteger) result += Vocabulary[kCurrency];
      result += Vocabulary[tenths] + Vocabulary[kTenth];
    }
    if (hundredths != 0) result += Vocabulary[hundredths] + Vocabulary[kHundredth];
  }
  // The prefix is taken only when memoChCapital has more than kNegativeLine lines; otherwise a
  // negative amount prints like a positive one.
  if (negative && memoChCapital->Lines()->Count() > kNegativeLine)
    result = (*memoChCapital->Lines())[kNegativeLine] + result;
  return result;
}

}  // namespace nv
