/*
 * Binds the send-progress dialog's progress bar, recipient and page-count labels and its Cancel
 * button to the form resource; a Cancel click is handed straight to RequestOwnerCancel with the
 * dialog itself.
 */
#include "voucher/format/VRSendOutF.h"

#include "voucher/format/VRConvPicF.h"

NV_FORM_TEXT_DECLARE(VRSendOutF)

namespace nv {

NV_PUBLISH(TfrmVRSendOut) {
  b.FormText(NV_FORM_TEXT(VRSendOutF));
  b.Field("ProgressBar1", &TfrmVRSendOut::ProgressBar1);
  b.Field("lblReceiver", &TfrmVRSendOut::lblReceiver);
  b.Field("txtReceiver", &TfrmVRSendOut::txtReceiver);
  b.Field("txtReceiveCnt", &TfrmVRSendOut::txtReceiveCnt);
  b.Field("lblPageCnt", &TfrmVRSendOut::lblPageCnt);
  b.Field("txtPageCnt", &TfrmVRSendOut::txtPageCnt);
  b.Field("btnCancel", &TfrmVRSendOut::btnCancel);
  b.Method("btnCancelClick", &TfrmVRSendOut::btnCancelClick);
}

TfrmVRSendOut::TfrmVRSendOut(TComponent* owner) : TNVForm(owner) {}

void TfrmVRSendOut::btnCancelClick(TObject* sender) {
  RequestOwnerCancel(*this);
}

}  // namespace nv
