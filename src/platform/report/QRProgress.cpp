/*
 * Provides the progress window and the helpers that disable the other forms while it runs. The
 * window registers with the printer object as a listener that keeps no pages, so a print still
 * streams. Each sheet updates the caption and gauge and lets pending messages through. The Cancel
 * button only asks the printer to stop, and generation checks that request when it ends a page.
 */
#include "platform/report/QRProgress.h"

#include <algorithm>
#include <string>

namespace nv {

namespace {

constexpr int kGaugeSteps = 100;

}  // namespace

TTaskWindowList DisableTaskWindows(TForm* except) {
  TTaskWindowList disabled;
  for (TForm* form : Screen()->Forms()) {
    // Hidden forms and forms that are already disabled are left out, so EnableTaskWindows never
    // enables a form that was disabled elsewhere.
    if (form == except || !form->Visible() || !form->Enabled()) continue;
    form->SetEnabled(false);
    disabled.push_back(form);
  }
  return disabled;
}

void EnableTaskWindows(const TTaskWindowList& windows) {
  const std::vector<TForm*>& forms = Screen()->Forms();
  for (TForm* form : windows)
    if (std::find(forms.begin(), forms.end(), form) != forms.end()) form->SetEnabled(true);
}

NV_PUBLISH(TQRProgressForm) {}

TQRProgressForm::TQRProgressForm(TComponent* owner) : TForm(owner) {
  SetCaption("Generating report");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetFormStyle(fsStayOnTop);
  SetClientWidth(260);
  SetClientHeight(96);
  Info = nv::Create<TLabel>(this);
  Info->SetParent(this);
  Info->SetBounds(12, 10, 236, 16);
  Gauge = nv::Create<TProgressBar>(this);
  Gauge->SetParent(this);
  Gauge->SetBounds(12, 32, 236, 16);
  Gauge->SetMax(kGaugeSteps);
  CancelButton = nv::Create<TButton>(this);
  CancelButton->SetParent(this);
  CancelButton->SetBounds(92, 60, 75, 25);
  CancelButton->SetCaption("Cancel");
  CancelButton->SetCancel(true);
  CancelButton->OnClick = [this](TObject*) {
    if (printer_ != nullptr) printer_->Cancel();
  };
}

TQRProgressForm::~TQRProgressForm() {
  SetQRPrinter(nullptr);
}

void TQRProgressForm::SetQRPrinter(TQRPrinter* printer) {
  if (printer == printer_) return;
  if (printer_ != nullptr) printer_->RemovePageListener(listener_);
  printer_ = printer;
  listener_ =
      printer != nullptr ? printer->AddPageListener([this](int page) { SheetArrived(page); }) : 0;
}

// The number of sheets is not known before the end, so the gauge goes round.
void TQRProgressForm::SheetArrived(int pageNumber) {
  sheets_ = pageNumber;
  Info->SetCaption(pageNumber == 0 ? std::string() : "Page " + std::to_string(pageNumber));
  // The gauge wraps: sheet 101 shows 0 and sheet 150 shows 49.
  Gauge->SetPosition(pageNumber % (kGaugeSteps + 1));
  // the Cancel button is reached through the pending messages
  Application()->ProcessMessages();
}

}  // namespace nv
