/*
 * Formats one GMPTD record as a voucher. OpenData loads the query into ClientDataSet1, and the
 * record under its cursor feeds the text fields and PrintCountCondition. During printing, the
 * group band's handler raises that record's TD021 count through IncreasePrintCount while page 1
 * prints, and the three date handlers rewrite yyyymmdd texts in the configured date style.
 * NV_PUBLISH exposes the fields and handlers under the names the form text refers to, and
 * RegisterVoucherFormatClasses registers this class with its base classes.
 */
#include "voucher/format/QCPR31FmtF.h"

#include "platform/designer/DreamDesigner.h"
#include "runtime/LibStrs.h"

NV_FORM_TEXT_DECLARE(QCPR31FmtF)

namespace nv {

namespace {

constexpr const char* kMainTable = "$$GMPTD";
constexpr const char* kPrintCountColumn = "TD021";

}  // namespace

int TfrmQCPR31Fmt::OpenData(const std::string& query) {
  try {
    ClientDataSet1->Close();
    ClientDataSet1->DataRequest(Variant(query));
    ClientDataSet1->Open();
    // An empty result closes the dataset again, so a report is not run on it.
    if (ClientDataSet1->RecordCount() == 0) {
      ClientDataSet1->Close();
      return 0;
    }
    return 1;
  } catch (const std::exception&) {
    return -1;
  }
}

// Builds e.g. "TD001='A' and TD002='B'" from the current record.
std::string TfrmQCPR31Fmt::PrintCountCondition() const {
  TDataSet* data = ClientDataSet1;
  return "TD001=" + QuotedStr(data->FieldByName("TD001").AsString()) +
         " and TD002=" + QuotedStr(data->FieldByName("TD002").AsString());
}

void TfrmQCPR31Fmt::QRGroupBeforePrint(TQRCustomBand* sender, bool& printBand) {
  TfrmVRFormat::QRGroupBeforePrint(sender, printBand);
  // The base handler runs first; the count is raised only while page 1 prints, with the table,
  // column and record condition as one array.
  if (PageNo != 1) return;
  IncreasePrintCount(Variant::ArrayOf(
      {Variant(kMainTable), Variant(kPrintCountColumn), Variant(PrintCountCondition())}));
}

// An empty or invalid text reads as date 0 and prints blank.
void TfrmQCPR31Fmt::txtTD003Print(TObject* sender, std::string& value) {
  value = DateToString(TransDateIn(value), DateType, DateSeparator);
}

void TfrmQCPR31Fmt::txtTD008Print(TObject* sender, std::string& value) {
  txtTD003Print(sender, value);
}

void TfrmQCPR31Fmt::txtTD016Print(TObject* sender, std::string& value) {
  txtTD003Print(sender, value);
}

NV_PUBLISH(TfrmQCPR31Fmt) {
  b.FormText(NV_FORM_TEXT(QCPR31FmtF));
  b.Field("txtTD001", &TfrmQCPR31Fmt::txtTD001);
  b.Field("txtTD002", &TfrmQCPR31Fmt::txtTD002);
  b.Field("txtTD003", &TfrmQCPR31Fmt::txtTD003);
  b.Field("txtTD004", &TfrmQCPR31Fmt::txtTD004);
  b.Field("txtTD008", &TfrmQCPR31Fmt::txtTD008);
  b.Field("txtTD016", &TfrmQCPR31Fmt::txtTD016);
  b.Field("txtTD020", &TfrmQCPR31Fmt::txtTD020);
  b.Field("txtTD021", &TfrmQCPR31Fmt::txtTD021);
  b.Field("txtMQ002C", &TfrmQCPR31Fmt::txtMQ002C);
  b.Method("QRGroupBeforePrint", &TfrmQCPR31Fmt::QRGroupBeforePrint);
  b.Method("txtTD003Print", &TfrmQCPR31Fmt::txtTD003Print);
  b.Method("txtTD008Print", &TfrmQCPR31Fmt::txtTD008Print);
  b.Method("txtTD016Print", &TfrmQCPR31Fmt::txtTD016Print);
}

// Registers each class only when GetClass cannot find it yet, so calling this again adds no
// duplicates.
void RegisterVoucherFormatClasses() {
  RegisterReportClasses();
  RegisterDesignerClasses();
  for (const TClassInfo* info :
       {&TfrmVRBaseFmt::StaticClassInfo(), &TfrmVRFormat::StaticClassInfo(),
        &TfrmQCPR31Fmt::StaticClassInfo()})
    if (!GetClass(info->ClassName())) RegisterClass(*info);
}

}  // namespace nv
