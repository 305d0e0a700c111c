#pragma once
// VRSendOutF: the progress of faxing voucher pages: the recipient being served ("n/m"
// recipients) and the pages handed to the fax program; its Cancel asks the format form that
// owns it to stop the send.
#include "framework/NVForm.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace nv {

class TfrmVRSendOut : public TNVForm {
  NV_CLASS(TfrmVRSendOut, TNVForm)
 public:
  explicit TfrmVRSendOut(TComponent* owner);

  TProgressBar* ProgressBar1 = nullptr;
  TLabel* lblReceiver = nullptr;
  TLabel* txtReceiver = nullptr;
  TLabel* txtReceiveCnt = nullptr;
  TLabel* lblPageCnt = nullptr;
  TLabel* txtPageCnt = nullptr;
  TButton* btnCancel = nullptr;

  void btnCancelClick(TObject* sender);
};

}  // namespace nv
