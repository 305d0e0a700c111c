/*
 * Drives the grouped voucher report. Before printing, it counts each group's records in the data
 * set. Then, band by band, it numbers each group's pages and rows, turns the footer's note,
 * sign-in, "no data" and "next page" labels on or off, and masks values on pages that are not the
 * voucher's last. FormCreate creates three string lists (sign-in lines, note lines, group sizes)
 * that FormDestroy frees, and the setters and CountGroups use them unchecked.
 * DreamDesigner1LoadChanges records which flagged labels the loaded layout enables, and the print
 * handlers never switch on a label the layout has off. QuickRep1BeforePrint has to run before the
 * band events, because it fills the group sizes and the RowsPerPage that QRGroupBeforePrint
 * divides by.
 */
#include "voucher/format/VRFormatF.h"

#include <cmath>

#include "platform/core/DateUtils.h"
#include "platform/report/QRExpr.h"
#include "runtime/LibStrs.h"

NV_FORM_TEXT_DECLARE(VRFormatF)

namespace nv {

namespace {

// Printed in place of a value by OnAsteriskPrint on pages that are not the voucher's last, unless
// totals print on every page.
constexpr const char* kAsterisks = "***********";
// Digit count passed to ZeroATfirst for the row number shown in lblSeq.
constexpr int kSeqDigits = 4;
// Screen resolution used in QRDetailBandAfterPrint to turn a font's point size into pixels, at 72
// points to the inch.
constexpr int kScreenPixelsPerInch = 96;

}  // namespace

TfrmVRFormat::TfrmVRFormat(TComponent* owner) : TfrmVRBaseFmt(owner) {}

TfrmVRFormat::~TfrmVRFormat() = default;

// The base runs first, then the three lists are created; SetSignInLines, SetNoteLines and
// CountGroups dereference them without a check.
void TfrmVRFormat::FormCreate(TObject* sender) {
  TfrmVRBaseFmt::FormCreate(sender);
  signInLines_ = std::make_unique<TStringList>();
  noteLines_ = std::make_unique<TStringList>();
  groupSizes_ = std::make_unique<TStringList>();
}

// The lists are freed before the base teardown; PrintedVouchers checks groupSizes_ for null, so it
// gives 0 afterwards.
void TfrmVRFormat::FormDestroy(TObject* sender) {
  signInLines_.reset();
  noteLines_.reset();
  groupSizes_.reset();
  TfrmVRBaseFmt::FormDestroy(sender);
}

// The order must match TDesignFlag: DreamDesigner1LoadChanges stores label i in DesignFlags[i],
// and the print handlers read the flags back by enum value.
std::array<TQRLabel*, 8> TfrmVRFormat::FlaggedLabels() const {
  return {lblSignIn1, lblSignIn2, lblSignIn3, lblNote1, lblNote2, lblNote3, lblNoData, lblNextPage};
}

void TfrmVRFormat::DreamDesigner1LoadChanges(TObject* sender, bool& handled) {
  TfrmVRBaseFmt::DreamDesigner1LoadChanges(sender, handled);
  const auto labels = FlaggedLabels();
  // A label absent from the layout counts as disabled, so the print handlers keep it off.
  for (std::size_t i = 0; i < labels.size(); ++i)
    DesignFlags[i] = labels[i] != nullptr && labels[i]->Enabled();
}

void TfrmVRFormat::BindData() {
  TfrmVRBaseFmt::BindData();
  // Takes the second entry of the company list (index 1) and leaves the caption empty when the
  // list has fewer than two entries.
  lblCompany->Caption = CompanyList()->Count() > 1 ? (*CompanyList())[1] : std::string();
}

// Kinds outside 0..3 are ignored; for kind 1, lblCreateDate1Print reformats the stored text each
// time the label prints.
void TfrmVRFormat::SetHeaderText(int kind, const std::string& text) {
  TQRLabel* labels[] = {lblVoucherName, lblCreateDate1, lblNoData, lblNextPage};
  if (kind >= 0 && kind < 4) labels[kind]->Caption = text;
}

// Keeps a full copy of the lines but shows only the first three; a missing line blanks its label,
// and lines past the third stay only in the copy.
void TfrmVRFormat::SetSignInLines(const TStringList& lines) {
  signInLines_->Assign(lines);
  TQRLabel* labels[] = {lblSignIn1, lblSignIn2, lblSignIn3};
  for (int i = 0; i < 3; ++i) labels[i]->Caption = i < lines.Count() ? lines[i] : std::string();
}

// Same rule as SetSignInLines, for the three note labels.
void TfrmVRFormat::SetNoteLines(const TStringList& lines) {
  noteLines_->Assign(lines);
  TQRLabel* labels[] = {lblNote1, lblNote2, lblNote3};
  for (int i = 0; i < 3; ++i) labels[i]->Caption = i < lines.Count() ? lines[i] : std::string();
}

void TfrmVRFormat::lblCreateDate1Print(TObject* sender, std::string& value) {
  // The caption text is read through TransDateIn and rewritten in the report's DateType and
  // DateSeparator at every print of the label.
  value = DateToString(TransDateIn(value), DateType, DateSeparator);
}

std::string TfrmVRFormat::GroupKey() const {
  // An empty expression gives an empty key for every record, so CountGroups then counts all
  // records as one group.
  if (QRGroup->Expression.empty()) return {};
  return EvaluateExpression(QRGroup->Expression, ReportExprEnv(*QuickRep1)).AsText();
}

// The records of every voucher, in data order; a key that comes again after another key
// starts a group of its own.
void TfrmVRFormat::CountGroups() {
  // Each entry is "key=count", looked up by name in QRGroupBeforePrint; for example, keys A, A, B,
  // A give A=2, B=1, A=1.
  groupSizes_->Clear();
  TDataSet* data = QuickRep1->DataSet();
  // Without an open data set the list stays empty, and QRGroupBeforePrint then leaves PageCount at
  // 0.
  if (data == nullptr || !data->Active()) return;
  data->First();
  if (data->Eof()) return;
  // Seeded with the first record's key, so the loop counts the first record into it rather than
  // closing an empty group.
  std::string key = GroupKey();
  int count = 0;
  for (; !data->Eof(); data->Next()) {
    std::string recordKey = GroupKey();
    if (recordKey == key) {
      ++count;
      continue;
    }
    // A key change closes the previous run; the count restarts at 1 because the current record
    // already belongs to the new run.
    groupSizes_->Add(key + "=" + std::to_string(count));
    key = recordKey;
    count = 1;
  }
  // The final run has no following key change inside the loop, so it is closed here.
  groupSizes_->Add(key + "=" + std::to_string(count));
  // Rewinds after the counting pass so the report starts at the first record.
  data->First();
}

void TfrmVRFormat::QuickRep1BeforePrint(TQuickRep* sender, bool& printReport) {
  TfrmVRBaseFmt::QuickRep1BeforePrint(sender, printReport);
  // Must come before the band events, since QRGroupBeforePrint reads the sizes filled here.
  CountGroups();
  const int footer = QRGroupFooter->Height();
  const int detail = QRDetailBand->Height();
  // The footer height divided by the row height, plus one; for example, footer 90 and detail 20
  // give 90 / 20 + 1 = 5. A zero height gives 1, which keeps the page division in
  // QRGroupBeforePrint nonzero.
  RowsPerPage = footer != 0 && detail != 0 ? footer / detail + 1 : 1;
  // Drops the key left over from an earlier print run before the first group band compares against
  // it.
  CurrentKey.clear();
  lblCreateDate2->Caption = lblCreateDate1->Caption;
  const std::string today = DateToString(Date(), DateType, DateSeparator);
  lblPrintDate1->Caption = lblPrintDate2->Caption = today;
  // Date and time are taken once per run, so both header copies on every page show the same
  // moment.
  const std::string now = FormatDateTime("hh:nn", Now());
  lblPrintTime1->Caption = lblPrintTime2->Caption = now;
}

void TfrmVRFormat::QuickRep1StartPage(TQuickRep* sender) {}

// A key other than CurrentKey starts a new voucher: counters reset and PageCount is the row count
// rounded up to whole pages, so 11 rows at 5 per page give (11 + 4) / 5 = 3. The same key means
// the next page of the same voucher.
void TfrmVRFormat::QRGroupBeforePrint(TQRCustomBand* sender, bool& printBand) {
  const std::string key = GroupKey();
  if (key != CurrentKey) {
    RowNo = 0;
    PageNo = 1;
    CurrentKey = key;
    PageCount = 0;
    const int index = groupSizes_->IndexOfName(key);
    // A key missing from the group sizes leaves PageCount at 0 and RowCount at its previous value.
    if (index >= 0) {
      RowCount = StrToIntDef(groupSizes_->ValueFromIndex(index), 0);
      PageCount = (RowCount + RowsPerPage - 1) / RowsPerPage;
    }
  } else {
    ++PageNo;
  }
  lblTotalPage->Caption = std::to_string(PageCount);
  lblPageNo->Caption = std::to_string(PageNo);
  // Restores the layout's state of both labels on every page; QRGroupFooterBeforePrint may switch
  // them off again.
  lblNextPage->SetEnabled(DesignFlags[dfNextPage]);
  lblNoData->SetEnabled(DesignFlags[dfNoData]);
  // Counts every page started in the run; AddTypedRecipientPage records this number as the page to
  // send.
  ++RenderedPages;
  AddTypedRecipientPage();
  // Sign-off lines are fetched only on a voucher's first page, and only when the system parameter,
  // the option form's request and the document type check of LoadSignOffData are all set.
  if (SysParam("Sys060") == "Y" && SignOffRequested && SignOffEnabled &&
      !QRGroup->Expression.empty() && lblPageNo->Caption == "1")
    ShowSignOff(QRGroup->Expression);
}

void TfrmVRFormat::AddTypedRecipientPage() {
  const std::string& name = TypedRecipient.Name;
  // Without a typed recipient there is nothing to record.
  if (name.empty()) return;
  TStringList& recipients = *Recipients();
  const int own = recipients.IndexOfName(name);
  // recipients the layout collected itself are the ones a send goes to
  if (recipients.Count() > (own >= 0 ? 1 : 0)) {
    // Once any other recipient exists, the typed entry is removed, so it never sits beside
    // recipients the layout collected.
    if (own >= 0) recipients.Delete(own);
    return;
  }
  // Keeps the page list already stored in the entry (its third "|" token), so each call extends it
  // by one page.
  const std::string pages = own >= 0 ? GetToken(recipients.ValueFromIndex(own), "|", 3) : "";
  // Value is "address|fax|" followed by one "page,table;column;condition;" per page; for example,
  // page 2 after page 1 gives "...|1,T;C;cond;2,T;C;cond;".
  const std::string value = TypedRecipient.Address + "|" + TypedRecipient.FaxNumber + "|" + pages +
                            IntToStr(RenderedPages) + "," + TypedRecipient.Table + ";" +
                            TypedRecipient.Column + ";" + VoucherCondition() + ";";
  recipients.SetValue(name, value);
}

void TfrmVRFormat::QRDetailBandBeforePrint(TQRCustomBand* sender, bool& printBand) {
  if (QRGroupFooter->Height() >= 0 || RowNo < 2) {
    ++RowNo;
  } else {
    // the row does not fit: it heads the next page
    printBand = false;
    // Gives the suppressed row's height to the footer and moves the cursor back one record, so
    // that record is printed again.
    QRGroupFooter->SetHeight(QRGroupFooter->Height() + QRDetailBand->Height());
    QuickRep1->DataSet()->Prior();
  }
  // A suppressed row leaves RowNo unchanged, so the label shows the same number again.
  lblSeq->Caption = ZeroATfirst(RowNo, kSeqDigits);
}

void TfrmVRFormat::QRDetailBandAfterPrint(TQRCustomBand* sender, bool bandPrinted) {
  // With no extra height or no printed band, the footer keeps its height.
  const int extra = QRDetailBand->ExtraHeight();
  if (!bandPrinted || extra == 0) return;
  TQRPrinterCanvas& canvas = QuickRep1->QRPrinter()->Canvas();
  // Height of one text line in printer units scaled by YFactor; a value of zero or less would make
  // the scale below meaningless, so the method returns.
  const double lineHeight = canvas.TextHeight("W") / QuickRep1->QRPrinter()->YFactor();
  if (lineHeight <= 0) return;
  // Point size to screen pixels with integer division; for example, 10 points give 10 * 96 / 72 =
  // 13.
  const int pixelsPerLine = canvas.Font()->Size() * kScreenPixelsPerInch / 72;
  // For example, extra 30, 13 pixels per line and lineHeight 15 give round(30 * 13 / 15) = 26
  // pixels taken from the footer.
  const int used = static_cast<int>(std::lround(extra * pixelsPerLine / lineHeight));
  QRGroupFooter->SetHeight(QRGroupFooter->Height() - used);
}

void TfrmVRFormat::QRGroupFooterBeforePrint(TQRCustomBand* sender, bool& printBand) {
  // A footer shorter than one row leaves no room for the "no data" text, so that label is switched
  // off.
  if (QRGroupFooter->Height() < QRDetailBand->Height()) lblNoData->SetEnabled(false);
  // When the counted last page is reached before all of the voucher's rows have printed, one more
  // page is counted, so "page n of m" grows as needed.
  if (PageNo == PageCount && RowNo != RowCount) ++PageCount;
  // The next-page label shows only where another page of the same voucher follows, and only if the
  // layout enables it.
  lblNextPage->SetEnabled(PageNo != PageCount && DesignFlags[dfNextPage]);
  const bool lastPage = PageNo == PageCount;
  TQRLabel* signIns[] = {lblSignIn1, lblSignIn2, lblSignIn3};
  TQRLabel* notes[] = {lblNote1, lblNote2, lblNote3};
  for (int i = 0; i < 3; ++i) {
    // Sign-in and note labels show on the last page, or on every page when the option asks for it,
    // and never where the layout has them off.
    signIns[i]->SetEnabled((SignInEveryPage || lastPage) && DesignFlags[dfSignIn1 + i]);
    notes[i]->SetEnabled((NotesEveryPage || lastPage) && DesignFlags[dfNote1 + i]);
  }
}

void TfrmVRFormat::OnAsteriskPrint(TObject* sender, std::string& value) {
  // A value is masked unless totals print on every page or the page-number caption equals the
  // total-page caption.
  if (!TotalsEveryPage && lblPageNo->Caption != lblTotalPage->Caption) {
    value = kAsterisks;
    return;
  }
  value = ConvertUI(value);
}

// Registers the form text, the components the form resource binds by name and the handlers its
// events name.
NV_PUBLISH(TfrmVRFormat) {
  b.FormText(NV_FORM_TEXT(VRFormatF));
  b.Field("QRGroup", &TfrmVRFormat::QRGroup);
  b.Field("QRDetailBand", &TfrmVRFormat::QRDetailBand);
  b.Field("QRGroupFooter", &TfrmVRFormat::QRGroupFooter);
  b.Field("GroupFooterChildBand", &TfrmVRFormat::GroupFooterChildBand);
  b.Field("lblPageNo", &TfrmVRFormat::lblPageNo);
  b.Field("lblTotalPage", &TfrmVRFormat::lblTotalPage);
  b.Field("lblCompany", &TfrmVRFormat::lblCompany);
  b.Field("lblVoucherName", &TfrmVRFormat::lblVoucherName);
  b.Field("lblCreateDate1", &TfrmVRFormat::lblCreateDate1);
  b.Field("lblPrintDate1", &TfrmVRFormat::lblPrintDate1);
  b.Field("lblPrintTime1", &TfrmVRFormat::lblPrintTime1);
  b.Field("lblSeq", &TfrmVRFormat::lblSeq);
  b.Field("lblNoData", &TfrmVRFormat::lblNoData);
  b.Field("lblNote1", &TfrmVRFormat::lblNote1);
  b.Field("lblNote2", &TfrmVRFormat::lblNote2);
  b.Field("lblNote3", &TfrmVRFormat::lblNote3);
  b.Field("lblSignIn1", &TfrmVRFormat::lblSignIn1);
  b.Field("lblSignIn2", &TfrmVRFormat::lblSignIn2);
  b.Field("lblSignIn3", &TfrmVRFormat::lblSignIn3);
  b.Field("lblCreateDate2", &TfrmVRFormat::lblCreateDate2);
  b.Field("lblNextPage", &TfrmVRFormat::lblNextPage);
  b.Field("lblPrintDate2", &TfrmVRFormat::lblPrintDate2);
  b.Field("lblPrintTime2", &TfrmVRFormat::lblPrintTime2);
  b.Method("FormCreate", &TfrmVRFormat::FormCreate);
  b.Method("FormDestroy", &TfrmVRFormat::FormDestroy);
  b.Method("DreamDesigner1LoadChanges", &TfrmVRFormat::DreamDesigner1LoadChanges);
  b.Method("lblCreateDate1Print", &TfrmVRFormat::lblCreateDate1Print);
  b.Method("QuickRep1BeforePrint", &TfrmVRFormat::QuickRep1BeforePrint);
  b.Method("QuickRep1StartPage", &TfrmVRFormat::QuickRep1StartPage);
  b.Method("QRGroupBeforePrint", &TfrmVRFormat::QRGroupBeforePrint);
  b.Method("QRDetailBandBeforePrint", &TfrmVRFormat::QRDetailBandBeforePrint);
  b.Method("QRDetailBandAfterPrint", &TfrmVRFormat::QRDetailBandAfterPrint);
  b.Method("QRGroupFooterBeforePrint", &TfrmVRFormat::QRGroupFooterBeforePrint);
  b.Method("OnAsteriskPrint", &TfrmVRFormat::OnAsteriskPrint);
}

}  // namespace nv
