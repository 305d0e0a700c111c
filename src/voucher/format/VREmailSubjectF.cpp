/*
 * Publishes the subject dialog's controls and confirm handler for its form text; SetSubject fills
 * both the kept subject and the edit, and BitBtn1Click replaces the kept subject with whatever the
 * edit then holds.
 */
#include "voucher/format/VREmailSubjectF.h"

NV_FORM_TEXT_DECLARE(VREmailSubjectF)

namespace nv {

NV_PUBLISH(TfrmEmailSubject) {
  b.FormText(NV_FORM_TEXT(VREmailSubjectF));
  b.Field("lblSubject", &TfrmEmailSubject::lblSubject);
  b.Field("edtSubject", &TfrmEmailSubject::edtSubject);
  b.Field("BitBtn1", &TfrmEmailSubject::BitBtn1);
  b.Method("BitBtn1Click", &TfrmEmailSubject::BitBtn1Click);
}

TfrmEmailSubject::TfrmEmailSubject(TComponent* owner) : TNVForm(owner) {}

void TfrmEmailSubject::SetSubject(const std::string& subject) {
  subject_ = subject;
  edtSubject->SetText(subject);
}

void TfrmEmailSubject::BitBtn1Click(TObject* sender) {
  subject_ = edtSubject->Text();
}

}  // namespace nv
