#pragma once
// VRFormatF: the grouped voucher layout every concrete voucher builds on. A voucher is one
// group of records (the group expression names the voucher's key columns), printed as a
// head band, detail rows, a tail and a footer with notes and sign-off lines, two voucher
// pages to a printed sheet. Each voucher numbers its own pages (page n of m), prints
// "以下空白//" after its last row where room remains and "接下页..." on pages that another
// page of the same voucher follows.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "voucher/format/VRBaseFmtF.h"

namespace nv {

class TfrmVRFormat : public TfrmVRBaseFmt {
  NV_CLASS(TfrmVRFormat, TfrmVRBaseFmt)
 public:
  explicit TfrmVRFormat(TComponent* owner);
  ~TfrmVRFormat() override;

  // ---- Components of the form resource ----
  TQRGroup* QRGroup = nullptr;
  TQRBand* QRDetailBand = nullptr;
  TQRBand* QRGroupFooter = nullptr;
  TQRChildBand* GroupFooterChildBand = nullptr;
  TQRLabel* lblPageNo = nullptr;
  TQRLabel* lblTotalPage = nullptr;
  TQRLabel* lblCompany = nullptr;
  TQRLabel* lblVoucherName = nullptr;
  TQRLabel* lblCreateDate1 = nullptr;
  TQRLabel* lblPrintDate1 = nullptr;
  TQRLabel* lblPrintTime1 = nullptr;
  TQRLabel* lblSeq = nullptr;
  TQRLabel* lblNoData = nullptr;
  TQRLabel* lblNote1 = nullptr;
  TQRLabel* lblNote2 = nullptr;
  TQRLabel* lblNote3 = nullptr;
  TQRLabel* lblSignIn1 = nullptr;
  TQRLabel* lblSignIn2 = nullptr;
  TQRLabel* lblSignIn3 = nullptr;
  TQRLabel* lblCreateDate2 = nullptr;
  TQRLabel* lblNextPage = nullptr;
  TQRLabel* lblPrintDate2 = nullptr;
  TQRLabel* lblPrintTime2 = nullptr;

  // ---- State ----
  // The Enabled state of the sign-in, note, "no data" and "next page" labels as the loaded
  // layout has them: the every-page rules only ever switch a label off.
  enum TDesignFlag {
    dfSignIn1,
    dfSignIn2,
    dfSignIn3,
    dfNote1,
    dfNote2,
    dfNote3,
    dfNoData,
    dfNextPage
  };
  std::array<bool, 8> DesignFlags{true, true, true, true, true, true, true, true};
  TStringList* SignInLines() const { return signInLines_.get(); }
  TStringList* NoteLines() const { return noteLines_.get(); }
  bool SignInEveryPage = false;
  bool NotesEveryPage = false;
  bool TotalsEveryPage = false;
  TStringList* GroupSizes() const { return groupSizes_.get(); }
  std::string CurrentKey;
  int PageNo = 0;
  int RowNo = 0;
  int RowsPerPage = 1;
  int PageCount = 0;
  int RowCount = 0;
  // Workflow sign-off (VRFormatSignOff.cpp): asked for by the option form (its sign-in
  // scheme is the workflow's), the document type of the printed vouchers, whether that type
  // takes part in the workflow, and the answer of the array or the web-service exchange.
  bool SignOffRequested = false;
  std::string DocType;
  bool SignOffEnabled = false;
  Variant SignOffData;
  std::string SignOffXml;

  // A fax number or e-mail address the option form had typed, for a layout that collects no
  // recipient itself: it becomes the one recipient of every rendered voucher page, each page
  // counted as sent in Table.Column for its voucher's condition.
  struct TTypedRecipient {
    std::string Name;
    std::string Address;
    std::string FaxNumber;
    std::string Table;
    std::string Column;
  };
  TTypedRecipient TypedRecipient;
  // The condition that names the voucher under the cursor; empty for a layout without one.
  virtual std::string VoucherCondition() const { return {}; }

  // ---- Overrides ----
  void OnAsteriskPrint(TObject* sender, std::string& value) override;
  void BindData() override;
  int PrintedVouchers() const override { return groupSizes_ ? groupSizes_->Count() : 0; }

  // ---- Operations ----
  // 0 voucher name, 1 creation date (yyyymmdd), 2 "no data" text, 3 "next page" text.
  void SetHeaderText(int kind, const std::string& text);
  void SetSignInLines(const TStringList& lines);
  void SetNoteLines(const TStringList& lines);
  // ---- Workflow sign-off (VRFormatSignOff.cpp) ----
  // Once per print run, after the data are open: does the document type take part, and the
  // answer for every voucher of the run.
  void LoadSignOffData(const std::string& programCode);
  // The sign-in lines of the voucher under the cursor.
  void ShowSignOff(const std::string& groupExpression);
  // [found, line 1, line 2, line 3] for the key array [n, key 1 .. key n].
  Variant ParseSignOffData(const Variant& key);
  // The request for the vouchers of the data set ("<FormSet> ..."), empty without two keys.
  std::string SignOffRequest();

  // ---- Published handlers ----
  void FormCreate(TObject* sender);
  void FormDestroy(TObject* sender);
  void DreamDesigner1LoadChanges(TObject* sender, bool& handled);
  void lblCreateDate1Print(TObject* sender, std::string& value);
  void QuickRep1BeforePrint(TQuickRep* sender, bool& printReport);
  void QuickRep1StartPage(TQuickRep* sender);
  virtual void QRGroupBeforePrint(TQRCustomBand* sender, bool& printBand);
  void QRDetailBandBeforePrint(TQRCustomBand* sender, bool& printBand);
  void QRDetailBandAfterPrint(TQRCustomBand* sender, bool bandPrinted);
  void QRGroupFooterBeforePrint(TQRCustomBand* sender, bool& printBand);

 protected:
  // The value of QRGroup's expression for the record under the cursor.
  std::string GroupKey() const;
  // The key columns the group expression names ("ClientDataSet1.TD001+..." → TD001, ...),
  // and their values in the record under the cursor (empty after the last record).
  std::vector<std::string> KeyColumns() const;
  std::vector<std::string> KeyValues(const std::vector<std::string>& columns) const;
  // A language-pack text of the layout's section, its default in the storage code page.
  std::string StoredText(const char* key, const char* defaultText) const;

 private:
  std::array<TQRLabel*, 8> FlaggedLabels() const;
  void CountGroups();
  // The typed recipient gains the page just started, while the layout collects no other.
  void AddTypedRecipientPage();

  std::unique_ptr<TStringList> signInLines_;
  std::unique_ptr<TStringList> noteLines_;
  std::unique_ptr<TStringList> groupSizes_;
};

}  // namespace nv
