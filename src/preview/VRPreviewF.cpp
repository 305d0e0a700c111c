#include "preview/VRPreviewF.h"

NV_FORM_TEXT_DECLARE(VRPreviewF)

namespace nv {

NV_PUBLISH(TfrmVRPreview) {
  b.FormText(NV_FORM_TEXT(VRPreviewF));
  b.Field("ToolBar1", &TfrmVRPreview::ToolBar1);
  b.Field("btnZoomToPage", &TfrmVRPreview::btnZoomToPage);
  b.Field("btnZoomToWidth", &TfrmVRPreview::btnZoomToWidth);
  b.Field("lblScale", &TfrmVRPreview::lblScale);
  b.Field("cboZoom", &TfrmVRPreview::cboZoom);
  b.Field("btnPrint", &TfrmVRPreview::btnPrint);
  b.Field("btnFirstPage", &TfrmVRPreview::btnFirstPage);
  b.Field("btnPreviousPage", &TfrmVRPreview::btnPreviousPage);
  b.Field("lblPageNo", &TfrmVRPreview::lblPageNo);
  b.Field("edtPageNo", &TfrmVRPreview::edtPageNo);
  b.Field("btnNextPage", &TfrmVRPreview::btnNextPage);
  b.Field("btnLastPage", &TfrmVRPreview::btnLastPage);
  b.Field("btnSaveBMP", &TfrmVRPreview::btnSaveBMP);
  b.Field("btnExit", &TfrmVRPreview::btnExit);
  b.Field("btnEmail", &TfrmVRPreview::btnEmail);
  b.Field("btnFax", &TfrmVRPreview::btnFax);
  b.Field("QRPreview", &TfrmVRPreview::QRPreview);
  b.Field("StatusBar", &TfrmVRPreview::StatusBar);
  b.Field("pmuSaveBMP", &TfrmVRPreview::pmuSaveBMP);
  b.Field("pmBMP", &TfrmVRPreview::pmBMP);
  b.Field("pmGIF", &TfrmVRPreview::pmGIF);
  b.Field("pmJPG", &TfrmVRPreview::pmJPG);
  b.Field("pmPDF", &TfrmVRPreview::pmPDF);
  b.Field("PopupMenuSendFax", &TfrmVRPreview::PopupMenuSendFax);
  b.Field("moPaperSize", &TfrmVRPreview::moPaperSize);
  b.Field("moUnits", &TfrmVRPreview::moUnits);
  b.Field("dlgSave", &TfrmVRPreview::dlgSave);
  b.Field("Images", &TfrmVRPreview::Images);
  b.Method("FormCreate", &TfrmVRPreview::FormCreate);
  b.Method("FormClose", &TfrmVRPreview::FormClose);
  b.Method("FormDestroy", &TfrmVRPreview::FormDestroy);
  b.Method("btnZoomToPageClick", &TfrmVRPreview::btnZoomToPageClick);
  b.Method("btnZoomToWidthClick", &TfrmVRPreview::btnZoomToWidthClick);
  b.Method("cboZoomClick", &TfrmVRPreview::cboZoomClick);
  b.Method("cboZoomExit", &TfrmVRPreview::cboZoomExit);
  b.Method("cboZoomKeyPress", &TfrmVRPreview::cboZoomKeyPress);
  b.Method("cboZoomKeyDown", &TfrmVRPreview::cboZoomKeyDown);
  b.Method("edtPageNoExit", &TfrmVRPreview::edtPageNoExit);
  b.Method("edtPageNoKeyPress", &TfrmVRPreview::edtPageNoKeyPress);
  b.Method("btnFirstPageClick", &TfrmVRPreview::btnFirstPageClick);
  b.Method("btnPreviousPageClick", &TfrmVRPreview::btnPreviousPageClick);
  b.Method("btnNextPageClick", &TfrmVRPreview::btnNextPageClick);
  b.Method("btnLastPageClick", &TfrmVRPreview::btnLastPageClick);
  b.Method("QRPreviewPageAvailable", &TfrmVRPreview::QRPreviewPageAvailable);
  b.Method("btnPrintClick", &TfrmVRPreview::btnPrintClick);
  b.Method("btnExitClick", &TfrmVRPreview::btnExitClick);
  b.Method("btnEmailClick", &TfrmVRPreview::btnEmailClick);
  b.Method("btnFaxClick", &TfrmVRPreview::btnFaxClick);
  b.Method("FaxMenuItemClick", &TfrmVRPreview::FaxMenuItemClick);
  b.Method("pmBMPClick", &TfrmVRPreview::pmBMPClick);
  b.Method("pmJPGClick", &TfrmVRPreview::pmJPGClick);
  b.Method("pmGIFClick", &TfrmVRPreview::pmGIFClick);
  b.Method("pmPDFClick", &TfrmVRPreview::pmPDFClick);
}

TfrmVRPreview::TfrmVRPreview(TComponent* owner) : TNVForm(owner) {}

TfrmVRPreview::~TfrmVRPreview() = default;

IVRPreviewOwner* TfrmVRPreview::PreviewOwner() const {
  return dynamic_cast<IVRPreviewOwner*>(Owner());
}

void TfrmVRPreview::SetZoomPercent(int percent) {}
void TfrmVRPreview::GoToPage(int page) {}
void TfrmVRPreview::UpdatePageState() {}
void TfrmVRPreview::ShowPaperInfo() {}
void TfrmVRPreview::ExportPages(int kind) {}
void TfrmVRPreview::SaveCurrentPagePicture(const std::string& pngPath) {}
void TfrmVRPreview::FormCreate(TObject* sender) {
  TNVForm::FormCreate(sender);
}
void TfrmVRPreview::FormClose(TObject* sender, TCloseAction& action) {}
void TfrmVRPreview::FormDestroy(TObject* sender) {}
void TfrmVRPreview::btnZoomToPageClick(TObject* sender) {}
void TfrmVRPreview::btnZoomToWidthClick(TObject* sender) {}
void TfrmVRPreview::cboZoomClick(TObject* sender) {}
void TfrmVRPreview::cboZoomExit(TObject* sender) {}
void TfrmVRPreview::cboZoomKeyPress(TObject* sender, char& key) {}
void TfrmVRPreview::cboZoomKeyDown(TObject* sender, Word& key, TShiftState shift) {}
void TfrmVRPreview::edtPageNoExit(TObject* sender) {}
void TfrmVRPreview::edtPageNoKeyPress(TObject* sender, char& key) {}
void TfrmVRPreview::btnFirstPageClick(TObject* sender) {}
void TfrmVRPreview::btnPreviousPageClick(TObject* sender) {}
void TfrmVRPreview::btnNextPageClick(TObject* sender) {}
void TfrmVRPreview::btnLastPageClick(TObject* sender) {}
void TfrmVRPreview::QRPreviewPageAvailable(TQRPreview* sender, int pageNum) {}
void TfrmVRPreview::btnPrintClick(TObject* sender) {}
void TfrmVRPreview::btnExitClick(TObject* sender) {}
void TfrmVRPreview::btnEmailClick(TObject* sender) {}
void TfrmVRPreview::btnFaxClick(TObject* sender) {}
void TfrmVRPreview::FaxMenuItemClick(TObject* sender) {}
void TfrmVRPreview::pmBMPClick(TObject* sender) {}
void TfrmVRPreview::pmJPGClick(TObject* sender) {}
void TfrmVRPreview::pmGIFClick(TObject* sender) {}
void TfrmVRPreview::pmPDFClick(TObject* sender) {}
void TfrmVRPreview::ReleasePrinter() {}
void TfrmVRPreview::SelectZoomEntry(int percent) {}

void RegisterPreviewClasses() {
  RegisterReportClasses();
  if (!GetClass(TfrmVRPreview::StaticClassInfo().ClassName()))
    RegisterClass(TfrmVRPreview::StaticClassInfo());
}

}  // namespace nv
