/*
 * Adds notes, sign-ins and document-type handling to the voucher option window. A document type
 * read from the server selects the format, the every-page boxes and the note and sign-in codes.
 * Each code is then turned into three text lines by a second query, and the program record
 * supplies the code when the type names none. The note and sign-in groups share one set of helpers
 * through TLineSet, which bundles a group's controls with the kind and message text the helpers
 * pass on. Keyed printing and conversion set the mode flags before the document type is applied,
 * and PassExtraOptions hands everything collected to a voucher layout form.
 */
#include "voucher/options/VROptF.h"

#include "platform/core/SysUtils.h"
#include "platform/rtti/StringList.h"
#include "voucher/format/VRFormatF.h"

NV_FORM_TEXT_DECLARE(VROptF)

namespace nv {

namespace {

// Input limits of the code edits and the line edits; the margin is the room kept right of the date
// type combo when the window is widened.
constexpr int kCodeMaxLength = 6;
constexpr int kLineMaxLength = 255;
constexpr int kPageMargin = 8;

// Fields of the document-type record (CMSMQ) and of the program record (CMSMT).
constexpr int kTypeNoteCode = 1;
constexpr int kTypeSignInCode = 3;
constexpr int kTypeNotesEveryPage = 7;
constexpr int kTypeSignInsEveryPage = 8;
constexpr int kTypeFormat = 9;
constexpr int kTypeFormatChangeable = 10;
constexpr int kTypeVoucherName = 11;
constexpr int kTypeTotalsEveryPage = 12;
// Program record indices. LinesFromRecords reads the field right after each code (code index + 1)
// as the flag that keeps the group editable, so each code field must be followed by that flag.
constexpr int kProgramNoteCode = 0;
constexpr int kProgramSignInCode = 6;
constexpr int kProgramFormat = 12;

// The index counts from the array's low bound: index 9 reads element 9 when the bound is 0 and
// element 10 when it is 1. A non-array, a multi-dimensional array or an index past the high bound
// gives an empty string.
std::string Field(const Variant& record, int index) {
  if (!record.IsArray() || record.DimCount() != 1) return {};
  const int at = record.LowBound() + index;
  return at <= record.HighBound() ? VarToStr(record[at]) : std::string();
}

// Case-insensitive; a missing field counts as no.
bool IsYes(const Variant& record, int index) {
  return UpperCase(Field(record, index)) == "Y";
}

}  // namespace

TfrmVROpt::TfrmVROpt(TComponent* owner) : TfrmVRBaseOpt(owner) {}

// The two trailing strings are the query kind and the message id that FillLines and LookupLines
// use for this group.
TfrmVROpt::TLineSet TfrmVROpt::Notes() const {
  return {grpNote,        edtNoteID, btnNote, {edtNote1, edtNote2, edtNote3},
          chkNoteEPPrint, "1",       "100235"};
}

TfrmVROpt::TLineSet TfrmVROpt::SignIns() const {
  return {grpSignIn,        edtSignInID, btnSignIn, {edtSignIn1, edtSignIn2, edtSignIn3},
          chkSignInEPPrint, "2",         "100236"};
}

// The totals box stays disabled until a document type is applied, and both mode flags start off so
// a condition print queries and selects as the plain path does.
void TfrmVROpt::SetupFields() {
  TfrmVRBaseOpt::SetupFields();
  for (TEdit* edit : {edtNote1, edtNote2, edtNote3, edtSignIn1, edtSignIn2, edtSignIn3})
    edit->SetMaxLength(kLineMaxLength);
  edtNoteID->SetMaxLength(kCodeMaxLength);
  edtSignInID->SetMaxLength(kCodeMaxLength);
  chkTotalPrint->SetChecked(false);
  chkTotalPrint->SetEnabled(false);
  keysMode_ = false;
  pictureMode_ = false;
}

// ---------------------------------------------------------------------------------------
// Notes and sign-ins

void TfrmVROpt::ClearLines(const TLineSet& set) {
  set.Code->SetText("");
  for (TEdit* line : set.Lines) line->SetText("");
}

// Clears the group first, so a failed lookup leaves it empty. An empty code counts as success.
// Fields 1 to 3 of the returned record fill the three lines.
bool TfrmVROpt::FillLines(const TLineSet& set, const std::string& code, bool showMessages) {
  ClearLines(set);
  if (code.empty()) return true;
  Variant record;
  if (QueryServer("CMSMS", "01", false, record,
                  Variant::ArrayOf({Variant(set.Kind), Variant(code)}))) {
    record = InterfaceRecord(record);
    set.Code->SetText(code);
    for (int i = 0; i < 3; ++i) set.Lines[i]->SetText(Field(record, i + 1));
    return true;
  }
  // Without messages a missing code also answers true, so only interactive callers ever see
  // failure.
  if (!showMessages) return true;
  std::string text;
  GetMessageText("R", set.MissingText, text);
  ShowMessageById("W", "000004", {}, {Variant(text)});
  return false;
}

bool TfrmVROpt::FillNotes(const std::string& code, bool showMessages) {
  return FillLines(Notes(), code, showMessages);
}

bool TfrmVROpt::FillSignIns(const std::string& code, bool showMessages) {
  return FillLines(SignIns(), code, showMessages);
}

void TfrmVROpt::AllowLines(const TLineSet& set, bool allowed) {
  set.Group->SetEnabled(allowed);
  set.Code->SetColor(allowed ? clWindow : clBtnFace);
  set.Code->SetEnabled(allowed);
  set.Button->SetEnabled(allowed);
  for (TEdit* line : set.Lines) line->SetEnabled(allowed);
  set.EveryPage->SetEnabled(allowed);
}

// Answers whether the group may be edited. A code in the type record wins. Otherwise the program
// record's code is used. With no program record, the type's flag field allows editing unless it is
// "N". Example: type code empty and program code empty gives true with nothing filled.
bool TfrmVROpt::LinesFromRecords(const TLineSet& set, const Variant& type, int typeCode,
                                 const Variant& program, int programCode, bool showMessages) {
  ClearLines(set);
  const std::string code = Field(type, typeCode);
  if (!code.empty()) {
    FillLines(set, code, showMessages);
    return IsYes(type, typeCode + 1);
  }
  if (!program.IsArray()) return UpperCase(Field(type, typeCode + 1)) != "N";
  const std::string programLines = Field(program, programCode);
  if (programLines.empty()) return true;
  FillLines(set, programLines, showMessages);
  return IsYes(program, programCode + 1);
}

// Remembers the code on entry so the exit handler queries only when the text changed.
void TfrmVROpt::edtNoteIDEnter(TObject* sender) {
  entryValue_ = edtNoteID->Text();
}

void TfrmVROpt::edtSignInIDEnter(TObject* sender) {
  entryValue_ = edtSignInID->Text();
}

// An unchanged code does nothing; a failed lookup puts the focus back on the code edit.
void TfrmVROpt::LineCodeExit(const TLineSet& set) {
  if (set.Code->Text() == entryValue_) return;
  if (!FillLines(set, set.Code->Text(), true) && set.Code->CanFocus()) set.Code->SetFocus();
}

void TfrmVROpt::edtNoteIDExit(TObject* sender) {
  LineCodeExit(Notes());
}

void TfrmVROpt::edtSignInIDExit(TObject* sender) {
  LineCodeExit(SignIns());
}

// Handles only the group's own code edit and answers true for it even when the lookup returns no
// rows. Lookup rows hold the code at field 0 and the lines at fields 2 to 4, unlike the record
// FillLines reads. entryValue_ is updated so the following exit does not query again.
bool TfrmVROpt::LookupLines(const TLineSet& set, TWinControl* control) {
  if (control != set.Code) return false;
  Variant rows;
  FetchLookupData("CMSMS", "01", rows, false, "", Variant::ArrayOf({Variant(set.Kind)}));
  if (!rows.IsArray() || rows.ElementCount() == 0) return true;
  const Variant& row = rows[rows.LowBound()];
  set.Code->SetText(Field(row, 0));
  entryValue_ = set.Code->Text();
  for (int i = 0; i < 3; ++i) set.Lines[i]->SetText(Field(row, i + 2));
  return true;
}

// Notes are tried first, then sign-ins; any other control goes to the base lookup.
void TfrmVROpt::OpenLookup(Word key, TWinControl* control) {
  if (LookupLines(Notes(), control) || LookupLines(SignIns(), control)) return;
  TfrmVRBaseOpt::OpenLookup(key, control);
}

// ---------------------------------------------------------------------------------------
// Document types

void TfrmVROpt::ApplyDocumentType(const std::string& documentType, bool showMessages,
                                  Variant& record) {
  currentDocumentType_ = documentType;
  // Cleared so that an unknown type leaves the record empty, which PrintFromKeys and
  // ConvertFromKeys take as failure.
  record = Variant();
  Variant program;
  const auto readProgram = [&] {
    if (QueryServer("CMSMT", "01", false, program, Variant::ArrayOf({Variant(programCode_)}))) {
      program = InterfaceRecord(program);
    } else {
      program = Variant();
    }
  };
  bool notesAllowed = true;
  bool signInsAllowed = true;
  if (!documentType.empty()) {
    Variant type;
    // Keyed runs use a different query with an empty second argument; the other path passes
    // documentTypeKind_.
    const bool found =
        keysMode_
            ? QueryServer("CMSMQ", "08", false, type,
                          Variant::ArrayOf({Variant(documentType), Variant("")}))
            : QueryServer("CMSMQ", "38", false, type,
                          Variant::ArrayOf({Variant(documentType), Variant(documentTypeKind_)}));
    if (!found) {
      ShowMessageById("E", "100007", {}, {Variant("")});
      return;
    }
    type = InterfaceRecord(type);
    // The type's format is selected first; the program's format is tried only when that left the
    // combo empty.
    SelectFormat(Field(type, kTypeFormat));
    cboFormStyleName->SetEnabled(IsYes(type, kTypeFormatChangeable));
    chkNoteEPPrint->SetChecked(IsYes(type, kTypeNotesEveryPage));
    chkSignInEPPrint->SetChecked(IsYes(type, kTypeSignInsEveryPage));
    readProgram();
    record = type;
    voucherName_ = Field(type, kTypeVoucherName);
    if (program.IsArray() && cboFormStyleName->Text().empty())
      SelectFormat(Field(program, kProgramFormat));
    chkTotalPrint->SetEnabled(true);
    // Checked unless the field is "N", so an empty field means checked.
    chkTotalPrint->SetChecked(UpperCase(Field(type, kTypeTotalsEveryPage)) != "N");
    notesAllowed =
        LinesFromRecords(Notes(), type, kTypeNoteCode, program, kProgramNoteCode, showMessages);
    signInsAllowed = LinesFromRecords(SignIns(), type, kTypeSignInCode, program, kProgramSignInCode,
                                      showMessages);
  } else {
    ClearLines(Notes());
    ClearLines(SignIns());
    chkTotalPrint->SetEnabled(true);
    chkTotalPrint->SetChecked(false);
    // Set to an empty string rather than cleared, so callers can tell a missing type apart from an
    // unknown one.
    record = Variant(std::string());
    readProgram();
    if (program.IsArray()) {
      record = program;
      chkNoteEPPrint->SetChecked(false);
      chkSignInEPPrint->SetChecked(false);
      notesAllowed = LinesFromRecords(Notes(), Variant(), kTypeNoteCode, program, kProgramNoteCode,
                                      showMessages);
      signInsAllowed = LinesFromRecords(SignIns(), Variant(), kTypeSignInCode, program,
                                        kProgramSignInCode, showMessages);
      SelectFormat(Field(program, kProgramFormat));
    }
  }
  // Both groups stay allowed when there is neither a type nor a program record.
  AllowLines(Notes(), notesAllowed);
  AllowLines(SignIns(), signInsAllowed);
  // a keys command keeps the format its statement chose, a conversion takes the default
  if (!keysMode_ || pictureMode_) SelectDefaultFormat(documentType, false);
}

// The flag is set before ApplyDocumentType so it uses the keyed query and keeps the statement's
// format. The first key element is the document type, and messages are shown.
bool TfrmVROpt::PrintFromKeys(const Variant& keys, bool preview) {
  keysMode_ = true;
  Variant record;
  ApplyDocumentType(keys.IsArray() ? VarToStr(keys[keys.LowBound()]) : "", true, record);
  if (record.IsEmpty()) return false;
  return TfrmVRBaseOpt::PrintFromKeys(keys, preview);
}

// Conversion runs silently, and pictureMode_ makes ApplyDocumentType still pick the default
// format.
bool TfrmVROpt::ConvertFromKeys(const Variant& keys, int pictureType, const std::string& prefix,
                                const std::string& ignored, int resolution) {
  keysMode_ = true;
  pictureMode_ = true;
  Variant record;
  ApplyDocumentType(keys.IsArray() ? VarToStr(keys[keys.LowBound()]) : "", false, record);
  if (record.IsEmpty()) return false;
  return TfrmVRBaseOpt::ConvertFromKeys(keys, pictureType, prefix, ignored, resolution);
}

// ---------------------------------------------------------------------------------------
// The voucher layout

void TfrmVROpt::PassSignOff(TfrmVRFormat& layout) {
  // Sign-off data is loaded only when the trimmed sign-in code equals kSignOffCode.
  layout.SignOffRequested = Trim(edtSignInID->Text()) == kSignOffCode;
  if (layout.SignOffRequested) layout.LoadSignOffData(programCode_);
}

// Only TfrmVRFormat layouts take these options; any other format form is left untouched. Header 0
// gets the voucher name of the last applied type, and header 1 gets the print date as
// year-month-day. All three lines of each group are passed, empty ones included.
void TfrmVROpt::PassExtraOptions(TfrmVRBaseFmt& format) {
  auto* layout = dynamic_cast<TfrmVRFormat*>(&format);
  if (layout == nullptr) return;
  layout->DocType = currentDocumentType_;
  PassSignOff(*layout);
  layout->SetHeaderText(0, voucherName_);
  layout->SetHeaderText(1, DateTextToYMD(edPrintDate->Text()));
  layout->SignInEveryPage = chkSignInEPPrint->Checked();
  layout->NotesEveryPage = chkNoteEPPrint->Checked();
  layout->TotalsEveryPage = chkTotalPrint->Checked();
  TStringList notes;
  TStringList signIns;
  for (int i = 0; i < 3; ++i) {
    notes.Add(Notes().Lines[i]->Text());
    signIns.Add(SignIns().Lines[i]->Text());
  }
  layout->SetNoteLines(notes);
  layout->SetSignInLines(signIns);
}

// Runs after the base handler so these positions replace its layout. Example: the combo sits at
// left 440 with width 200, and the margin of 8 makes 648; with a client width of 600 the window
// widens by 48.
void TfrmVROpt::tsOption2Show(TObject* sender) {
  TfrmVRBaseOpt::tsOption2Show(sender);
  lblToday->SetBounds(4, 12, lblToday->Width(), lblToday->Height());
  edPrintDate->SetBounds(60, 8, 85, edPrintDate->Height());
  btnPrintDate->SetF2Control(edPrintDate);
  lblFormStyleName->SetBounds(180, 12, lblFormStyleName->Width(), lblFormStyleName->Height());
  cboFormStyleName->SetBounds(260, 8, cboFormStyleName->Width(), cboFormStyleName->Height());
  lblDateType->SetBounds(390, 12, lblDateType->Width(), lblDateType->Height());
  cboDateType->SetBounds(440, 8, cboDateType->Width(), cboDateType->Height());
  // the date types must show whole: the window grows beyond its least width when needed
  const int overflow =
      cboDateType->Left() + cboDateType->Width() + kPageMargin - tsOption2->ClientWidth();
  if (overflow > 0) SetWidth(Width() + overflow);
}

// Maps the names in the form resource to these members and handlers.
NV_PUBLISH(TfrmVROpt) {
  b.FormText(NV_FORM_TEXT(VROptF));
  b.Field("grpNote", &TfrmVROpt::grpNote);
  b.Field("lblNoteID", &TfrmVROpt::lblNoteID);
  b.Field("edtNoteID", &TfrmVROpt::edtNoteID);
  b.Field("btnNote", &TfrmVROpt::btnNote);
  b.Field("lblNote1", &TfrmVROpt::lblNote1);
  b.Field("lblNote2", &TfrmVROpt::lblNote2);
  b.Field("lblNote3", &TfrmVROpt::lblNote3);
  b.Field("edtNote1", &TfrmVROpt::edtNote1);
  b.Field("edtNote2", &TfrmVROpt::edtNote2);
  b.Field("edtNote3", &TfrmVROpt::edtNote3);
  b.Field("grpSignIn", &TfrmVROpt::grpSignIn);
  b.Field("lblSignInID", &TfrmVROpt::lblSignInID);
  b.Field("edtSignInID", &TfrmVROpt::edtSignInID);
  b.Field("btnSignIn", &TfrmVROpt::btnSignIn);
  b.Field("lblSignIn1", &TfrmVROpt::lblSignIn1);
  b.Field("lblSignIn2", &TfrmVROpt::lblSignIn2);
  b.Field("lblSignIn3", &TfrmVROpt::lblSignIn3);
  b.Field("edtSignIn1", &TfrmVROpt::edtSignIn1);
  b.Field("edtSignIn2", &TfrmVROpt::edtSignIn2);
  b.Field("edtSignIn3", &TfrmVROpt::edtSignIn3);
  b.Field("chkNoteEPPrint", &TfrmVROpt::chkNoteEPPrint);
  b.Field("chkSignInEPPrint", &TfrmVROpt::chkSignInEPPrint);
  b.Field("chkTotalPrint", &TfrmVROpt::chkTotalPrint);
  b.Method("tsOption2Show", &TfrmVROpt::tsOption2Show);
  b.Method("edtNoteIDEnter", &TfrmVROpt::edtNoteIDEnter);
  b.Method("edtNoteIDExit", &TfrmVROpt::edtNoteIDExit);
  b.Method("edtSignInIDEnter", &TfrmVROpt::edtSignInIDEnter);
  b.Method("edtSignInIDExit", &TfrmVROpt::edtSignInIDExit);
}

}  // namespace nv
