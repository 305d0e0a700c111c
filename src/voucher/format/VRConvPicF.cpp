/*
 * Publishes the progress dialog's controls and Cancel handler for its form text; Cancel calls
 * RequestOwnerCancel, which asks the owner to cancel only when it is a TfrmVRBaseFmt and does
 * nothing for any other owner.
 */
#include "voucher/format/VRConvPicF.h"

#include "voucher/format/VRBaseFmtF.h"

NV_FORM_TEXT_DECLARE(VRConvPicF)

namespace nv {

void RequestOwnerCancel(TComponent& dialog) {
  if (auto* format = dynamic_cast<TfrmVRBaseFmt*>(dialog.Owner())) format->RequestCancel();
}

NV_PUBLISH(TfrmVRConvPic) {
  b.FormText(NV_FORM_TEXT(VRConvPicF));
  b.Field("ProgressBar", &TfrmVRConvPic::ProgressBar);
  b.Field("lblPage", &TfrmVRConvPic::lblPage);
  b.Field("lblState", &TfrmVRConvPic::lblState);
  b.Field("btnCancel", &TfrmVRConvPic::btnCancel);
  b.Method("btnCancelClick", &TfrmVRConvPic::btnCancelClick);
}

TfrmVRConvPic::TfrmVRConvPic(TComponent* owner) : TNVForm(owner) {}

void TfrmVRConvPic::btnCancelClick(TObject* sender) {
  RequestOwnerCancel(*this);
}

}  // namespace nv
