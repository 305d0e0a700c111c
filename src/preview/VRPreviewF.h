#pragma once
// VRPreviewF: the window in which a rendered voucher report is looked at before, or instead
// of, printing. The format form that owns it renders the report, hands over the report and
// its rendered pages and shows the window modally. The window pages and zooms through the
// sheets, prints them, exports the current page to picture or PDF files in the user's
// folder, and passes e-mail and fax requests back to its owner.
#include <string>
#include <string_view>
#include <vector>

#include "framework/NVForm.h"
#include "platform/report/QRPreview.h"
#include "platform/report/QuickRpt.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/StdCtrls.h"

namespace nv {

// What the preview window needs of the form that owns it (the voucher format form). The
// window finds it as its Owner(); an owner without it leaves print, export and send idle.
class IVRPreviewOwner {
 public:
  virtual ~IVRPreviewOwner() = default;
  // 0 preview, 1 print, 2 send; the window sets 1 before printing so that print counts
  // rise as for a direct print.
  virtual void SetPrintMode(int mode) = 0;
  // The signed-in user: the export folder is named after them.
  virtual std::string PreviewUserId() const = 0;
  // The report's program code: the export file names begin with it.
  virtual std::string PreviewProgramCode() const = 0;
  // Voucher pages of the last rendering (two a sheet in half-page style).
  virtual int PreviewRenderedPages() const = 0;
  // Writes voucher page `page` (from 1) as picture kind 0 BMP, 1 JPG, 2 GIF or 3 PDF;
  // appends the extension it wrote to fileName. False when nothing was written.
  virtual bool SavePageAsPicture(std::string& fileName, int kind, int page) = 0;
  // kind 1 e-mail, 2 fax; pictureKind as above; faxTarget is the fax menu entry's caption,
  // "name(address)", empty for e-mail.
  virtual bool SendVoucher(int kind, int pictureKind, const std::string& faxTarget) = 0;
  // The owner's converter: its interface conversion and code-page-aware message dialog.
  virtual TCodeConverter& PreviewConverter() = 0;
};

class TfrmVRPreview : public TNVForm {
  NV_CLASS(TfrmVRPreview, TNVForm)
 public:
  // Picture kinds of the export menu and of the owner's SavePageAsPicture.
  enum TPictureKind { pkBMP = 0, pkJPG = 1, pkGIF = 2, pkPDF = 3 };
  // Send kinds of the owner's SendVoucher.
  enum TSendKind { skEmail = 1, skFax = 2 };

  explicit TfrmVRPreview(TComponent* owner);
  ~TfrmVRPreview() override;

  // ---- Components of the form resource ----
  TToolBar* ToolBar1 = nullptr;
  TToolButton* btnZoomToPage = nullptr;
  TToolButton* btnZoomToWidth = nullptr;
  TLabel* lblScale = nullptr;
  TComboBox* cboZoom = nullptr;
  TToolButton* btnPrint = nullptr;
  TToolButton* btnFirstPage = nullptr;
  TToolButton* btnPreviousPage = nullptr;
  TLabel* lblPageNo = nullptr;
  TEdit* edtPageNo = nullptr;
  TToolButton* btnNextPage = nullptr;
  TToolButton* btnLastPage = nullptr;
  TToolButton* btnSaveBMP = nullptr;
  TToolButton* btnExit = nullptr;
  TToolButton* btnEmail = nullptr;
  TToolButton* btnFax = nullptr;
  TQRPreview* QRPreview = nullptr;
  TStatusBar* StatusBar = nullptr;
  TPopupMenu* pmuSaveBMP = nullptr;
  TMenuItem* pmBMP = nullptr;
  TMenuItem* pmGIF = nullptr;
  TMenuItem* pmJPG = nullptr;
  TMenuItem* pmPDF = nullptr;
  TPopupMenu* PopupMenuSendFax = nullptr;
  TMemo* moPaperSize = nullptr;
  TMemo* moUnits = nullptr;
  TSaveDialog* dlgSave = nullptr;
  TImageList* Images = nullptr;

  // The owner's report; set by the owner before the window is shown.
  TQuickRep* Report = nullptr;
  IVRPreviewOwner* PreviewOwner() const;

  // ---- Operations ----
  // Selects the zoom list entry whose text is percent (none when there is no such entry);
  // a new zoom scrolls back to the top-left corner.
  void SetZoomPercent(int percent);
  // Pulls page into 1..page count; with no pages the page box shows "0".
  void GoToPage(int page);
  void UpdatePageState();
  void ShowPaperInfo();
  // The current page as it shows (kind: TPictureKind) written to the user's export folder.
  void ExportPages(int kind);
  // The current page at the current zoom, as a PNG file.
  void SaveCurrentPagePicture(const std::string& pngPath);

  // ---- Published handlers of the form resource ----
  void FormCreate(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormDestroy(TObject* sender);
  void btnZoomToPageClick(TObject* sender);
  void btnZoomToWidthClick(TObject* sender);
  void cboZoomClick(TObject* sender);
  void cboZoomExit(TObject* sender);
  void cboZoomKeyPress(TObject* sender, char& key);
  void cboZoomKeyDown(TObject* sender, Word& key, TShiftState shift);
  void edtPageNoExit(TObject* sender);
  void edtPageNoKeyPress(TObject* sender, char& key);
  void btnFirstPageClick(TObject* sender);
  void btnPreviousPageClick(TObject* sender);
  void btnNextPageClick(TObject* sender);
  void btnLastPageClick(TObject* sender);
  void QRPreviewPageAvailable(TQRPreview* sender, int pageNum);
  void btnPrintClick(TObject* sender);
  void btnExitClick(TObject* sender);
  void btnEmailClick(TObject* sender);
  void btnFaxClick(TObject* sender);
  // The click handler of each fax-server entry the owner adds to PopupMenuSendFax.
  void FaxMenuItemClick(TObject* sender);
  void pmBMPClick(TObject* sender);
  void pmJPGClick(TObject* sender);
  void pmGIFClick(TObject* sender);
  void pmPDFClick(TObject* sender);

 private:
  void ReleasePrinter();
  // Report, or before the owner sets it the report the owner holds (its paper is shown when
  // the window is created).
  TQuickRep* OwnerReport() const;
  void SelectZoomEntry(int percent);
  // Enter in a box of the tool bar moves on, which applies the value through its exit.
  void MoveOnWithEnter(TWinControl& control, char& key);
  std::string PackText(std::string_view key, std::string_view defaultText) const;
  // ClientPath + "C_DATA" + the owner's user, with "/" between its folders.
  std::string ExportFolder() const;
  // The voucher pages the current sheet shows, the last capped at the rendered ones.
  std::vector<int> ExportedVouchers() const;
};

// Registers the preview window's class for form texts.
void RegisterPreviewClasses();

}  // namespace nv
