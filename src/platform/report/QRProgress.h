#pragma once
// The report's progress window: shown while a report generates instead of a preview, it
// follows the printer object's sheets, lets pending messages through after each one, and its
// Cancel button stops the generation after the sheet being made.
#include <vector>

#include "platform/report/QRPrinter.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace nv {

// The task's shown and enabled forms, except one, disabled while a window of the program's
// own runs (a progress window); EnableTaskWindows enables those of them that still exist.
using TTaskWindowList = std::vector<TForm*>;
TTaskWindowList DisableTaskWindows(TForm* except);
void EnableTaskWindows(const TTaskWindowList& windows);

class TQRProgressForm : public TForm {
  NV_CLASS(TQRProgressForm, TForm)
 public:
  explicit TQRProgressForm(TComponent* owner);
  ~TQRProgressForm() override;

  TLabel* Info = nullptr;
  TProgressBar* Gauge = nullptr;
  TButton* CancelButton = nullptr;

  // The printer whose generation the window shows; not owned.
  TQRPrinter* QRPrinter() const { return printer_; }
  void SetQRPrinter(TQRPrinter* printer);
  // Sheets generated so far in the current generation.
  int Sheets() const { return sheets_; }

 private:
  void SheetArrived(int pageNumber);

  TQRPrinter* printer_ = nullptr;
  int listener_ = 0;
  int sheets_ = 0;
};

}  // namespace nv
