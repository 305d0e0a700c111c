#pragma once
// VRConvPicF: the progress of turning voucher pages into picture files ("n/m" pages); its
// Cancel asks the format form that owns it to stop after the page being written.
#include "framework/NVForm.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace nv {

class TfrmVRConvPic : public TNVForm {
  NV_CLASS(TfrmVRConvPic, TNVForm)
 public:
  explicit TfrmVRConvPic(TComponent* owner);

  TProgressBar* ProgressBar = nullptr;
  TLabel* lblPage = nullptr;
  TLabel* lblState = nullptr;
  TButton* btnCancel = nullptr;

  void btnCancelClick(TObject* sender);
};

// What both progress dialogs' Cancel does: a format form that owns the dialog stops.
void RequestOwnerCancel(TComponent& dialog);

}  // namespace nv
