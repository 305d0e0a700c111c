#pragma once
// VROptF: the voucher option layer for vouchers with a header, footer notes and sign-in
// lines. Its system page holds up to three note lines and three sign-in lines, each set
// chosen by a code of the note/sign-in table, and the every-page switches; a document type
// brings its defaults with it (or, without one, the program's voucher settings), and the
// grouped voucher layout receives them once its data loaded.
#include <string>

#include "voucher/options/VRBaseOptF.h"

namespace nv {

class TfrmVRFormat;

class TfrmVROpt : public TfrmVRBaseOpt {
  NV_CLASS(TfrmVROpt, TfrmVRBaseOpt)
 public:
  // The sign-in code that asks for the workflow sign-off block.
  static constexpr const char* kSignOffCode = "QUORUM";

  explicit TfrmVROpt(TComponent* owner);

  // ---- Components of the form resource ----
  TGroupBox* grpNote = nullptr;
  TLabel* lblNoteID = nullptr;
  TEdit* edtNoteID = nullptr;
  TF2Button* btnNote = nullptr;
  TLabel* lblNote1 = nullptr;
  TLabel* lblNote2 = nullptr;
  TLabel* lblNote3 = nullptr;
  TEdit* edtNote1 = nullptr;
  TEdit* edtNote2 = nullptr;
  TEdit* edtNote3 = nullptr;
  TGroupBox* grpSignIn = nullptr;
  TLabel* lblSignInID = nullptr;
  TEdit* edtSignInID = nullptr;
  TF2Button* btnSignIn = nullptr;
  TLabel* lblSignIn1 = nullptr;
  TLabel* lblSignIn2 = nullptr;
  TLabel* lblSignIn3 = nullptr;
  TEdit* edtSignIn1 = nullptr;
  TEdit* edtSignIn2 = nullptr;
  TEdit* edtSignIn3 = nullptr;
  TCheckBox* chkNoteEPPrint = nullptr;
  TCheckBox* chkSignInEPPrint = nullptr;
  TCheckBox* chkTotalPrint = nullptr;

  // ---- Operations ----
  // The record is the document-type record, the program record, an empty text (no type
  // and no program record) or Unassigned when the document type is not registered.
  void ApplyDocumentType(const std::string& documentType, bool showMessages, Variant& record);
  bool FillNotes(const std::string& code, bool showMessages);
  bool FillSignIns(const std::string& code, bool showMessages);

  // ---- Overrides ----
  void SetupFields() override;
  void OpenLookup(Word key, TWinControl* control) override;
  bool PrintFromKeys(const Variant& keys, bool preview) override;
  bool ConvertFromKeys(const Variant& keys, int pictureType, const std::string& prefix,
                       const std::string& ignored, int resolution) override;
  void PassExtraOptions(TfrmVRBaseFmt& format) override;

  const std::string& DocumentTypeKind() const { return documentTypeKind_; }
  void SetDocumentTypeKind(const std::string& kind) { documentTypeKind_ = kind; }
  const std::string& VoucherName() const { return voucherName_; }
  const std::string& CurrentDocumentType() const { return currentDocumentType_; }
  bool KeysMode() const { return keysMode_; }
  bool PictureMode() const { return pictureMode_; }

  // ---- Published handlers ----
  void tsOption2Show(TObject* sender);
  void edtNoteIDEnter(TObject* sender);
  void edtNoteIDExit(TObject* sender);
  void edtSignInIDEnter(TObject* sender);
  void edtSignInIDExit(TObject* sender);

 protected:
  // One of the two line sets: its code edit, lines, group and controls.
  struct TLineSet {
    TGroupBox* Group;
    TEdit* Code;
    TF2Button* Button;
    TEdit* Lines[3];
    TCheckBox* EveryPage;
    const char* Kind;         // "1" notes, "2" sign-ins
    const char* MissingText;  // the message text naming the set
  };
  TLineSet Notes() const;
  TLineSet SignIns() const;
  bool FillLines(const TLineSet& set, const std::string& code, bool showMessages);
  void AllowLines(const TLineSet& set, bool allowed);
  void ClearLines(const TLineSet& set);
  void LineCodeExit(const TLineSet& set);
  bool LookupLines(const TLineSet& set, TWinControl* control);
  // The lines of a document type's code, or else the program's, and whether they may be
  // changed.
  bool LinesFromRecords(const TLineSet& set, const Variant& type, int typeCode,
                        const Variant& program, int programCode, bool showMessages);
  // The workflow sign-off data of the voucher layout, when the sign-in code asks for it.
  void PassSignOff(TfrmVRFormat& layout);

  std::string documentTypeKind_;
  std::string entryValue_;
  std::string voucherName_;
  bool keysMode_ = false;
  bool pictureMode_ = false;
  std::string currentDocumentType_;
};

}  // namespace nv
