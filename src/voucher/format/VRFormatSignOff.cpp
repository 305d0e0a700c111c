// Workflow sign-off: the sign-off history of vouchers that pass through the electronic
// sign-off workflow, printed in the three sign-in lines. One request for every voucher of a
// print run goes to the application server; the answer comes as variant arrays or, with the
// web-service exchange, as a FormSet document.
#include <cstdio>

#include "framework/BaseGene.h"
#include "framework/SuiteCalls.h"
#include "platform/core/CodePage.h"
#include "platform/core/DateUtils.h"
#include "platform/core/Format.h"
#include "runtime/LangCommon.h"
#include "runtime/LibStrs.h"
#include "voucher/format/VRFormatF.h"

namespace nv {

namespace {

// Language-pack section that every StoredText and LangText lookup below reads.
constexpr const char* kSection = "TfrmVRFormat";
// Alert-file names: one for the web-service exchange and one for the array answer.
constexpr const char* kWebServiceLog = "QMWebservice";
constexpr const char* kReturnValueLog = "Quorum_ReturnValue";
constexpr const char* kDaily = "D";
// Number of field rows per sign-off step in the array answer; only the time, name and title fields
// are printed, and all 13 fields are logged when a step lacks one of those three.
constexpr int kSignOffFields = 13;
constexpr int kTimeField = 5;
constexpr int kNameField = 10;
constexpr int kTitleField = 12;
// Width to which each step's title, name and time are right-aligned, so the three sign-in lines
// stay in columns.
constexpr int kColumnWidth = 14;

struct TCaption {
  const char* key;
  const char* text;
};

// One caption per field row, each with its language-pack key and a default text.
constexpr TCaption kFieldCaptions[kSignOffFields] = {
    {"sDefine3", "0:关号="},         {"sDefine4", "1:支号="},
    {"sDefine5", "2:流水号="},       {"sDefine6", "3:流程角色="},
    {"sDefine7", "4:收件时间="},     {"sDefine8", "5:签核时间="},
    {"sDefine9", "6:签核状态="},     {"sDefine10", "7:收件人ID="},
    {"sDefine11", "8:收件人姓名="},  {"sDefine12", "9:签核人ID="},
    {"sDefine13", "10:签核人姓名="}, {"sDefine14", "11:部门职位代号="},
    {"sDefine15", "12:签核人职称="},
};

// Column headings of the web-service answer, joined with two spaces into the first sign-in line.
constexpr TCaption kWebColumns[] = {{"sDefine19", "关号"},     {"sDefine20", "支号"},
                                    {"sDefine21", "签核人"},   {"sDefine22", "职称"},
                                    {"sDefine23", "签核结果"}, {"sDefine24", "签核日期"},
                                    {"sDefine25", "签核意见"}};

// A key value inside the request's attribute quotes: markup in it stays text.
std::string XmlAttribute(const std::string& value) {
  std::string out;
  // Each of the five markup characters becomes its entity, so A&B'1 becomes A&amp;B&apos;1; every
  // other byte passes through unchanged.
  for (char c : value) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

// Left-pads with spaces to kColumnWidth, so "Lee" gains 11 spaces; longer text is kept whole and
// pushes the later columns to the right.
std::string Padded(const std::string& text) {
  std::string padded = text;
  if (padded.size() < static_cast<std::size_t>(kColumnWidth))
    padded.insert(0, kColumnWidth - padded.size(), ' ');
  return padded;
}

// Reads count characters starting at from as a number; text that is too short or not numeric gives
// otherwise.
int NumberAt(const std::string& text, std::size_t from, std::size_t count, int otherwise) {
  if (text.size() < from + count) return otherwise;
  return StrToIntDef(text.substr(from, count), otherwise);
}

// A time the platform's conversion cannot read, by position: "yyyy?mm?dd".
std::string DateByPosition(const std::string& time, int dateType, const std::string& separator) {
  // Year from positions 0-3, month from 5-6 and day from 8-9, skipping the separators at 4 and 7;
  // each unreadable part takes its default.
  const int year = NumberAt(time, 0, 4, 1949);
  const int month = NumberAt(time, 5, 2, 10);
  const int day = NumberAt(time, 8, 2, 1);
  // Only the first character of the separator is used.
  const std::string sep = separator.empty() ? std::string() : separator.substr(0, 1);
  char buffer[64];
  // DateType picks the order: 1 year-month-day, 2 month-day-year, 3 day-month-year, 4 and 5 the
  // year minus 1911 in at least two or three digits. For example, "2024-05-06" with type 5 and "/"
  // gives "113/05/06". Any other type returns the input unchanged.
  switch (dateType) {
    case 1:
      std::snprintf(buffer, sizeof buffer, "%.4d%s%.2d%s%.2d", year, sep.c_str(), month,
                    sep.c_str(), day);
      break;
    case 2:
      std::snprintf(buffer, sizeof buffer, "%.2d%s%.2d%s%.4d", month, sep.c_str(), day, sep.c_str(),
                    year);
      break;
    case 3:
      std::snprintf(buffer, sizeof buffer, "%.2d%s%.2d%s%.4d", day, sep.c_str(), month, sep.c_str(),
                    year);
      break;
    case 4:
      std::snprintf(buffer, sizeof buffer, "%.2d%s%.2d%s%.2d", year - 1911, sep.c_str(), month,
                    sep.c_str(), day);
      break;
    case 5:
      std::snprintf(buffer, sizeof buffer, "%.3d%s%.2d%s%.2d", year - 1911, sep.c_str(), month,
                    sep.c_str(), day);
      break;
    default:
      return time;
  }
  return buffer;
}

}  // namespace

// Splits the group expression on "+" and keeps the part after the first dot of each piece,
// trimmed; an empty expression gives no columns.
std::vector<std::string> TfrmVRFormat::KeyColumns() const {
  std::vector<std::string> columns;
  std::string expression = QRGroup->Expression;
  while (!expression.empty()) {
    std::string piece = CutToken(expression, "+");
    const std::size_t dot = piece.find('.');
    columns.push_back(Trim(dot == std::string::npos ? piece : piece.substr(dot + 1)));
  }
  return columns;
}

std::vector<std::string> TfrmVRFormat::KeyValues(const std::vector<std::string>& columns) const {
  std::vector<std::string> values;
  TDataSet* data = QuickRep1->DataSet();
  for (const std::string& column : columns) {
    // Past the last record, or for a column the data set lacks, the value is empty; SignOffRequest
    // relies on this to see the end of the data.
    TField* field = data != nullptr && !data->Eof() ? data->FindField(column) : nullptr;
    values.push_back(field != nullptr ? field->AsString() : std::string());
  }
  return values;
}

// Walks every record, writes one Form element per voucher, then rewinds the data set, so the
// cursor is back at the first record afterwards.
std::string TfrmVRFormat::SignOffRequest() {
  const std::vector<std::string> columns = KeyColumns();
  TDataSet* data = QuickRep1->DataSet();
  if (columns.size() < 2 || data == nullptr || !data->Active()) return {};
  std::string forms;
  data->First();
  while (!data->Eof()) {
    const std::vector<std::string> keys = KeyValues(columns);
    // Keys are compared with the next record's; at the end of the data KeyValues is all empty, so
    // the last voucher is written too.
    data->Next();
    // the last record of its voucher names the voucher
    if (keys == KeyValues(columns) || keys[0].empty() || keys[1].empty()) continue;
    // Keys beyond the columns the expression names become empty attributes.
    auto key = [&](std::size_t i) { return i < keys.size() ? XmlAttribute(keys[i]) : ""; };
    const std::string parameters =
        " wfParameter3='" + key(2) + "' " + " wfParameter4='" + key(3) + "' ";
    forms += std::string(" <Form wfProgramID='' ") + " wfFormType='" + key(0) + "' " +
             " wfSheetNo ='" + key(1) + "' " + parameters + "/> " + "\r\n";
  }
  data->First();
  // With no voucher found the request is empty, and LoadSignOffData then makes no call.
  return forms.empty() ? std::string() : "<FormSet> " + forms + "</FormSet> ";
}

// Resets SignOffEnabled and sets it again only when the document type has rows in the table the
// exchange mode selects: $$QMSMC for the web service, $$ADMMQ otherwise.
void TfrmVRFormat::LoadSignOffData(const std::string& programCode) {
  SignOffEnabled = false;
  const bool workflow = SysParam("Sys060") == "Y";
  const bool webService = SysParam("Sys174") == "Y";
  if (!DocType.empty() && workflow) {
    const std::string query = webService
                                  ? "SELECT * FROM $$QMSMC WHERE MC002=" + QuotedStr(DocType)
                                  : "SELECT * FROM $$ADMMQ WHERE MQ002=" + QuotedStr(DocType);
    // Any row count above zero counts as the type taking part.
    SignOffEnabled = RunSQL(query) > 0;
  }
  if (!workflow || !SignOffEnabled) return;
  const std::string request = SignOffRequest();
  if (request.empty() || ClientDataSet1->RecordCount() == 0) return;
  // The request is logged before the call, so it is on record even if the call fails.
  WriteToAlertFile(kWebServiceLog, "mPara:" + request, kDaily);
  TfrmBaseGene* option = OptionForm();
  if (option == nullptr || option->AppServer().IsEmpty()) return;
  // The web-service answer is kept as text in SignOffXml and the other as a variant array in
  // SignOffData; ParseSignOffData reads whichever one the same parameters select.
  try {
    std::vector<Variant> args{Variant(request)};
    if (webService) {
      args.emplace_back(programCode);
      SignOffXml = VarToStr(option->AppServer().CallRef(AppServerCall::GetWebserviceQMData, args));
    } else {
      SignOffData = option->AppServer().CallRef(AppServerCall::GetQMData, args);
    }
  } catch (const std::exception&) {
    // A failing call only raises a warning and leaves the stored answer as it was; printing goes
    // on.
    ShowCodeMessage(ConvertUI(StoredText("sDefine0",
                                         "无法Create GetQMData取得Quorum 的签核资料,"
                                         "可能後端未更新,请更新Tallyd.exe!!")),
                    mtWarning, {mbYes, mbNo});
  }
}

// Blanks the sign-in lines first, so a voucher without an answer prints none; then it passes [key
// count, key 1 .. key n] to ParseSignOffData.
void TfrmVRFormat::ShowSignOff(const std::string& groupExpression) {
  const std::vector<std::string> keys = KeyValues(KeyColumns());
  TStringList none;
  SetSignInLines(none);
  // Fewer than two key values cannot name a voucher, so the lines stay blank.
  if (keys.size() <= 1) return;
  std::vector<Variant> items{Variant(static_cast<int>(keys.size()))};
  for (const std::string& key : keys) items.emplace_back(key);
  const Variant result = ParseSignOffData(Variant::ArrayOf(items));
  if (VarToStr(result[0]) != "1") return;
  TStringList lines;
  for (int i = 1; i <= 3; ++i) lines.Add(VarToStr(result[i]));
  SetSignInLines(lines);
}

// Looks the key up in kSection; the default text is passed through SysText first.
std::string TfrmVRFormat::StoredText(const char* key, const char* defaultText) const {
  std::string text;
  LangText(kSection, key, text, false, SysText(defaultText));
  return text;
}

Variant TfrmVRFormat::ParseSignOffData(const Variant& key) {
  std::string found = "0";
  std::string line[3];
  // n is the count in the array's first slot, and keyAt gives empty text for any index beyond n.
  const int n = StrToIntDef(VarToStr(key[key.LowBound()]), 0);
  auto keyAt = [&](int i) { return i <= n ? VarToStr(key[key.LowBound() + i]) : std::string(); };
  auto result = [&] {
    return Variant::ArrayOf(
        {Variant(StrToIntDef(found, 0)), Variant(line[0]), Variant(line[1]), Variant(line[2])});
  };
  if (keyAt(1).empty() || keyAt(2).empty()) return result();

  // Web-service mode needs both system parameters; otherwise the array answer is read.
  const bool webService = SysParam("Sys060") == "Y" && SysParam("Sys174") == "Y";
  if (webService) {
    if (SignOffXml.empty()) return result();
    try {
      // A declaration naming GB2312 is put in front of the stored answer before parsing.
      auto document =
          XmlFromTextUnvalidated("<?xml version=\"1.0\" encoding=\"GB2312\"?>" + SignOffXml);
      if (document->ParseErrorCode() != 0) throw Exception(document->ParseErrorReason());
      std::string text;
      // Selects the Form whose type and sheet number equal the first two keys, each quoted by
      // XPathLiteral.
      document->SelectSingleNodeText("//FormSet/Form[@wfFormType=" + XPathLiteral(keyAt(1)) +
                                         " and @wfSheetNo=" + XPathLiteral(keyAt(2)) + "]",
                                     text);
      // The node text holds pieces separated by "||": every piece but the last becomes a line, and
      // the last is the final result. For example, "s1||s2||OK" gives lines s1 and s2 and the
      // result OK.
      const int pieces = NumToken(text, "||");
      std::string lines;
      for (int i = 1; i < pieces; ++i) lines += GetToken(text, "||", i) + "\r\n";
      std::string captions;
      for (const TCaption& c : kWebColumns)
        captions += (captions.empty() ? "" : "  ") + StoredText(c.key, c.text);
      // The first line holds the column headings and the second holds all steps plus the final
      // result; the third stays empty.
      line[0] = ConvertUI(captions);
      line[1] = ConvertUI(lines + StoredText("sDefine26", "签核最终结果:") +
                          GetToken(text, "||", pieces));
      found = "1";
    } catch (const std::exception& e) {
      // A parse or lookup failure logs the stored answer and the error, then returns not found.
      WriteToAlertFile(kWebServiceLog, "c_QMWebserviceData:" + SignOffXml, kDaily);
      WriteToAlertFile(kWebServiceLog, std::string("GetQMSignin Error:") + e.what(), kDaily);
      return Variant::ArrayOf({Variant(0), Variant(""), Variant(""), Variant("")});
    }
    return result();
  }

  // The array answer is [form count, form 1 .. form n]; in each form, plain values at positions 1
  // to 4 are key values, and array elements are field-by-step tables.
  if (!SignOffData.IsArray()) return result();
  try {
    const int forms = StrToIntDef(VarToStr(SignOffData[SignOffData.LowBound()]), 0);
    for (int f = 1; f <= forms; ++f) {
      const Variant& form = SignOffData[SignOffData.LowBound() + f];
      if (!form.IsArray()) continue;
      std::string stored[5];
      bool logged = false;
      for (int i = form.LowBound(); i <= form.HighBound(); ++i) {
        const Variant& element = form[i];
        const int position = i - form.LowBound();
        if (!element.IsArray()) {
          // Key values are remembered by position, and each step table is compared with the latest
          // ones seen in the form.
          if (position >= 1 && position <= 4) stored[position] = VarToStr(element);
          continue;
        }
        bool matches = true;
        // Only the first n keys, at most four, have to match.
        for (int k = 1; k <= n && k <= 4; ++k) matches = matches && stored[k] == keyAt(k);
        if (!matches) continue;
        found = "1";
        // Steps run along the second dimension; field(f, s) reads field f of step s.
        const int firstStep = element.LowBound(2);
        const int lastStep = element.HighBound(2);
        auto field = [&](int fieldNo, int step) { return VarToStr(element.At(fieldNo, step)); };
        for (int s = firstStep; s <= lastStep; ++s) {
          const std::string title = field(kTitleField, s);
          const std::string name = field(kNameField, s);
          std::string time = Trim(field(kTimeField, s));
          // A readable time is rewritten in the report's date style; an unreadable one is cut
          // apart by position and a warning is logged.
          if (!time.empty()) {
            TDateTime when = 0;
            if (TryStrToDateTime(time, when)) {
              time = DateToString(when, DateType, DateSeparator);
            } else {
              time = DateByPosition(time, DateType, DateSeparator);
              WriteToAlertFile(kReturnValueLog,
                               "Warrning:" + LangText(kSection, "sDefine1",
                                                      SysText("无法做执行StrToDateTime(mDate),"
                                                              "改用固定位数解法!!")),
                               kDaily);
            }
          } else {
            WriteToAlertFile(kReturnValueLog,
                             "Warrning:" + LangText(kSection, "sDefine2", SysText("签核时间为空")),
                             kDaily);
          }
          // Each complete step is put in front of the earlier ones, so the last step ends up
          // leftmost in all three lines.
          if (!time.empty() && !name.empty() && !title.empty()) {
            line[0] = Padded(title) + line[0];
            line[1] = Padded(name) + line[1];
            line[2] = Padded(time) + line[2];
            continue;
          }
          // For incomplete steps, the form's keys are logged once and every field of the step is
          // logged each time.
          if (!logged) {
            for (int k = 1; k <= n && k <= 4; ++k)
              WriteToAlertFile(kReturnValueLog, "Key " + std::to_string(k) + "=" + stored[k],
                               kDaily);
            logged = true;
          }
          for (int fieldNo = 0; fieldNo < kSignOffFields; ++fieldNo)
            WriteToAlertFile(kReturnValueLog,
                             LangText(kSection, kFieldCaptions[fieldNo].key,
                                      SysText(kFieldCaptions[fieldNo].text)) +
                                 field(fieldNo, s),
                             kDaily);
        }
      }
    }
  } catch (const std::exception&) {
    return Variant::ArrayOf({Variant(0), Variant(""), Variant(""), Variant("")});
  }
  // Captions go in front of each line after all steps; they are added even when nothing matched,
  // but found is then still 0 and ShowSignOff shows nothing.
  line[0] = LangText(kSection, "sDefine16", SysText("职      称:")) + line[0];
  line[1] = LangText(kSection, "sDefine17", SysText("签核人姓名:")) + line[1];
  line[2] = LangText(kSection, "sDefine18", SysText("签核  时间:")) + line[2];
  return result();
}

}  // namespace nv
