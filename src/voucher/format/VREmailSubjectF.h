#pragma once
// VREmailSubjectF: asks for the subject of the e-mails that carry voucher pages. The dialog
// keeps the subject: it starts from the one given and takes the edit's text when confirmed.
#include <string>

#include "framework/NVForm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/StdCtrls.h"

namespace nv {

class TfrmEmailSubject : public TNVForm {
  NV_CLASS(TfrmEmailSubject, TNVForm)
 public:
  explicit TfrmEmailSubject(TComponent* owner);

  TLabel* lblSubject = nullptr;
  TEdit* edtSubject = nullptr;
  TBitBtn* BitBtn1 = nullptr;

  // Fills the edit.
  void SetSubject(const std::string& subject);
  const std::string& Subject() const { return subject_; }

  void BitBtn1Click(TObject* sender);

 private:
  std::string subject_;
};

}  // namespace nv
