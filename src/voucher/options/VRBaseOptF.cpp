/*
 * Base option window for printing vouchers: it reads client settings, connects to the application
 * server and gathers rights, company lines and the program's default format. It keeps the list of
 * stored formats for the format class, showing only formats whose option lines match the form's
 * current control values. Printing runs BuildStatement and then FinishStatement, which wraps the
 * where clause and adds the rights and send-status conditions; ApplyTableRights then inserts
 * per-table filters, and RunFormat creates a format form, fills it with the session's context,
 * opens the data and prints or previews it. A design session disables this window until EndDesign
 * re-enables it and reloads the format list.
 */
#include "voucher/options/VRBaseOptF.h"

#include "dateconditions/GeneConditionCF.h"
#include "framework/SuiteCalls.h"
#include "platform/core/CodePage.h"
#include "platform/core/DateUtils.h"
#include "platform/core/SysUtils.h"
#include "platform/os/FileUtils.h"
#include "platform/os/IniFiles.h"
#include "platform/report/QRSetup.h"
#include "platform/rtti/StringList.h"
#include "runtime/BatonINI.h"
#include "runtime/LibStrs.h"
#include "voucher/format/VRFormatF.h"
#include "voucher/options/UserDefINI.h"

NV_FORM_TEXT_DECLARE(VRBaseOptF)

namespace nv {

namespace {

// Section under which LangText looks up this window's message texts.
constexpr const char* kSection = "TfrmVRBaseOpt";
// Placeholder entry for a new format. LoadFormatList adds it in mixed case and RefillFormatList in
// upper case; btnDelFormStypeClick compares it upper-cased, so neither spelling can be deleted.
constexpr const char* kNewFormat = "<New>";
constexpr const char* kNewFormatUpper = "<NEW>";
constexpr const char* kAlertLog = "VRBASE";
// Pixels between the format combo and the delete button that pgOptionChange places to its right.
constexpr int kDeleteButtonGap = 2;
// Subtracted, together with the toolbar height, from the page height to size lstCondition.
constexpr int kSchemeListMargin = 30;
// Rights string positions (from 0): design, format deletion, print and preview.
constexpr std::size_t kRightDesign = 1;
constexpr std::size_t kRightDeleteFormat = 2;
constexpr std::size_t kRightPrint = 5;
constexpr TColor kTypedTargetColor = TColor(0xAFFFFF);  // RGB(255, 255, 175)

// Rights data elements: the program's condition, the per-table switch and the tables' rights.
constexpr int kRightsCondition = 0;
// Elements of rightsData_, which is read through Element, so a missing element reads as an empty
// Variant.
constexpr int kTableRightsSwitch = 4;
constexpr int kTableRights = 5;

// Send status items of cboSendStatus.
constexpr int kSentItem = 0;
// These item indexes select conditions[] in CollectConditionInfo: sent gives "<>0", not sent gives
// "=0", and all gives an empty condition that adds nothing.
constexpr int kNotSentItem = 1;
constexpr int kAllItem = 2;

// A position past the end counts as no right. For rights "NY", design (index 1) is granted, but
// format deletion (index 2) is refused because the size of 2 is not greater than 2.
bool RightAt(const std::string& rights, std::size_t index) {
  return rights.size() > index && rights[index] == 'Y';
}

// Counts index from the array's own low bound. With a low bound of 1, index 12 reads element 13. A
// non-array, a multi-dimensional array or a position past the high bound gives an empty Variant.
Variant Element(const Variant& array, int index) {
  if (!array.IsArray() || array.DimCount() != 1) return {};
  const int at = array.LowBound() + index;
  return at <= array.HighBound() ? array[at] : Variant();
}

// Trims, puts the keyword's prefix in front unless it starts the text, ends with a blank.
std::string NormalisedClause(const std::string& text, std::string_view keyword,
                             std::string_view prefix) {
  // Only the upper-cased text is tested, so the caller's case is kept. "from GMPTD" stays "from
  // GMPTD ", while "GMPTD" becomes " From GMPTD ". An already normalised clause comes back
  // unchanged, which lets FinishStatement call SetWhere on where_ again.
  std::string clause = Trim(text);
  if (UpperCase(clause).rfind(keyword, 0) != 0) clause = std::string(prefix) + clause;
  return clause + " ";
}

// Case-insensitive search that returns -1 instead of npos, so callers can test the result with >=
// 0.
int FindUpper(const std::string& text, std::string_view word) {
  const std::size_t at = UpperCase(text).find(word);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

}  // namespace

TfrmVRBaseOpt::TfrmVRBaseOpt(TComponent* owner) : TfrmBaseGene(owner) {}

TfrmVRBaseOpt::~TfrmVRBaseOpt() = default;

// ---------------------------------------------------------------------------------------
// Life cycle

void TfrmVRBaseOpt::FormCreate(TObject* sender) {
  // The list exists before Initialize fills it with company lines and before RunFormat copies it
  // into each format form.
  companyLines_ = std::make_unique<TStringList>();
  printerIndex_ = -1;
  sqlType_ = 0;
  TfrmBaseGene::FormCreate(sender);
  ReadClientComponents();
}

void TfrmVRBaseOpt::ReadClientComponents() {
  // Doubled backslashes in the path are collapsed before BatonC.ini is opened.
  const std::string folder = TBatonIniC().ProfilePath();
  const TIniFile ini(
      SwapStr(IncludeTrailingPathDelimiter(folder) + "BatonC.ini", "\\\\", "\\", false));
  std::string path = Trim(ini.ReadString("Client Components", "RTBuilderDataPath", ""));
  // A trailing backslash is always added. "D:\Data" becomes "D:\Data\", and an empty setting
  // becomes "\".
  if (path.empty() || path.back() != '\\') path += '\\';
  customVoucherFolder_ = path;
  // If the key is missing, the SQL builder counts as enabled.
  sqlBuilderEnabled_ = ini.ReadBool("Client Components", "SQLBuilderEnabled", true);
}

void TfrmVRBaseOpt::FormDestroy(TObject* sender) {
  // ending the design through the designer keeps the format list in step
  if (designForm_ != nullptr) designForm_->SetDesignMode(false);
  companyLines_.reset();
  TfrmBaseGene::FormDestroy(sender);
}

// The base result is returned whatever happens next. A failing server call or company query is
// only logged and leaves the defaults set before it.
bool TfrmVRBaseOpt::Initialize(const Variant& params) {
  const bool result = TfrmBaseGene::Initialize(params);
  try {
    if (appServer_.IsObject()) {
      // Five wide strings identify the session to the server: program, user, company, database and
      // main table.
      appServer_.Call(
          AppServerCall::Connect,
          {Variant::ArrayOf({Variant(AnsiToWide(programCode_)), Variant(AnsiToWide(userID_)),
                             Variant(AnsiToWide(companyCode_)), Variant(AnsiToWide(databaseName_)),
                             Variant(AnsiToWide(mainTable_))})});
      // The PowerData reply is applied here and also kept in rightsData_, whose elements 0, 4 and
      // 5 FinishStatement and ApplyTableRights read.
      ApplyPowerData(appServer_.Call(AppServerCall::PowerData));
      sqlType_ = appServer_.Call(AppServerCall::SQLType).AsInteger();
      rightsData_ = appServer_.Call(AppServerCall::PowerData);
    }
    Variant company;
    // Each element of the converted company record becomes one line. RunFormat uses the second
    // line in the report title.
    if (QueryServer("CMSML", "01", false, company, Variant::ArrayOf({Variant(companyCode_)})) &&
        company.IsArray()) {
      company = InterfaceRecord(company);
      for (int i = company.LowBound(); i <= company.HighBound(); ++i)
        companyLines_->Add(VarToStr(company[i]));
    }
    // SetupFields sets extensionFields_ to true. Clearing it here makes RunFormat skip ExtendQuery
    // and makes StartDesign disable the SQL rebuilder.
    if (!sqlBuilderEnabled_) extensionFields_ = false;
    ApplyFormatDefaults();
  } catch (const std::exception& e) {
    LogError(e.what());
  }
  return result;
}

void TfrmVRBaseOpt::SetupFields() {
  TfrmBaseGene::SetupFields();
  SetServiceFlags(ServiceFlags() | 1 | 2 | kLookupWindowFlag);
  const int dateType = DateTypeParam();
  // The date-type parameter counts from 1 and the combo counts from 0.
  cboDateType->SetItemIndex(dateType - 1);
  std::string message;
  CheckDateField(edPrintDate, true, message);
  edPrintDate->SetText(DateToString(Date(), dateType, DateSeparatorParam()));
  if (SysParam("Sys026") == "2") {
    // no Minguo years: the two last date types go
    cboDateType->Items()->Delete(4);
    // Index 4 is deleted first so that index 3 still names the same item.
    cboDateType->Items()->Delete(3);
  }
  // One more framework row, alongside the send-status value that CollectConditionInfo stores after
  // the base conditions.
  SetFrameworkRows(FrameworkRows() + 1);
  // ApplySendWay reads ';'-separated entries from this table, each entry holding ','-separated
  // fields.
  sendWayTable_.clear();
  extensionFields_ = true;
}

// A single print right controls both printing and preview. The condition panel is hidden when no
// control could be saved into a scheme.
void TfrmVRBaseOpt::ApplyRights() {
  btnDesign->SetEnabled(RightAt(rightsString_, kRightDesign));
  btnDelFormStype->SetEnabled(RightAt(rightsString_, kRightDeleteFormat));
  btnOk->SetEnabled(RightAt(rightsString_, kRightPrint));
  btnPreview->SetEnabled(RightAt(rightsString_, kRightPrint));
  BuildSchemeProperties();
  if (Trim(schemeProperties_).empty()) pnlCondition->SetVisible(false);
}

void TfrmVRBaseOpt::BuildSchemeProperties() {
  // Appends "name.property;" for each eligible control on each page, in tab order, for example
  // "edtTD001.text;cboTD017.itemindex;". Unnamed or hidden controls and controls owned by another
  // component are left out.
  for (int p = 0; p < pgOption->PageCount(); ++p) {
    TTabSheet* page = pgOption->Pages(p);
    for (TWinControl* control : page->TabOrderList()) {
      // a compound control's own parts cannot be found by name on the form
      if (control->Name().empty() || !control->Visible() || control->Owner() != this) continue;
      TControl* parent = control->Parent();
      // Controls placed directly on the send page or the system page, or inside the send-type
      // group, are not part of a scheme; memos are skipped as well.
      if (parent == tsFEP || parent == tsOption2 || parent == rgSendType) continue;
      if (dynamic_cast<TMemo*>(control) != nullptr) continue;
      const char* property = nullptr;
      if (dynamic_cast<TCustomEdit*>(control) != nullptr) {
        property = ".text";
      } else if (dynamic_cast<TComboBox*>(control) != nullptr ||
                 dynamic_cast<TRadioGroup*>(control) != nullptr) {
        property = ".itemindex";
      } else if (dynamic_cast<TCheckBox*>(control) != nullptr) {
        property = ".checked";
      } else if (dynamic_cast<TSelectPanel*>(control) != nullptr) {
        property = ".style";
      }
      if (property != nullptr) schemeProperties_ += control->Name() + property + ";";
    }
  }
}

// Element 12 of the program's record names its default format. If the lookup fails, the combo is
// cleared and enabled so that a name can be typed.
void TfrmVRBaseOpt::ApplyFormatDefaults() {
  Variant program;
  if (QueryServer("CMSMT", "01", false, program, Variant::ArrayOf({Variant(programCode_)}))) {
    SelectFormat(VarToStr(Element(InterfaceRecord(program), 12)));
  } else {
    cboFormStyleName->SetText("");
    cboFormStyleName->SetEnabled(true);
  }
  if (SysParam("Sys042") == "N") {
    tsFEP->SetTabVisible(false);
    tsFEP->SetVisible(false);
  }
  // The send fields start at "all" and at the first send way, and ApplySendWay sets the send type
  // and the recipient edit to match.
  cboSendStatus->SetItemIndex(kAllItem);
  cboSendWay->SetItemIndex(0);
  cboSendWayChange(cboSendWay);
}

// ---------------------------------------------------------------------------------------
// Window

void TfrmVRBaseOpt::FormShow(TObject* sender) {
  TfrmBaseGene::FormShow(sender);
  pgOption->SetActivePageIndex(0);
  // Running the page-change handler places the delete button beside the format combo before the
  // window is first seen.
  pgOptionChange(pgOption);
  // Scheme errors are logged so that the window still opens.
  try {
    SetupSchemeColumns();
    LoadSchemeList();
  } catch (const std::exception& e) {
    LogError(e.what());
  }
  if (Width() < kFormWidth) SetWidth(kFormWidth);
  lstCondition->SetHeight(pgOption->Height() - ToolBar1->Height() - kSchemeListMargin);
}

void TfrmVRBaseOpt::pgOptionChange(TObject* sender) {
  TfrmBaseGene::pgOptionChange(sender);
  // The button moves to whatever now holds the format combo, so it follows the combo when the page
  // changes.
  btnDelFormStype->SetParent(cboFormStyleName->Parent());
  btnDelFormStype->SetLeft(cboFormStyleName->Left() + cboFormStyleName->Width() + kDeleteButtonGap);
  btnDelFormStype->SetTop(cboFormStyleName->Top());
}

void TfrmVRBaseOpt::tsOption2Show(TObject* sender) {
  TfrmBaseGene::tsOption2Show(sender);
  if (Width() < kSystemPageFormWidth) SetWidth(kSystemPageFormWidth);
}

// ---------------------------------------------------------------------------------------
// Format list

void TfrmVRBaseOpt::SetFormatClass(const TClassInfo* formatClass) {
  // The list is reloaded at once. Until a class is set, the list holds at most the new-format
  // entry.
  formatClass_ = formatClass;
  LoadFormatList();
}

Variant TfrmVRBaseOpt::InterfaceRecord(const Variant& record) const {
  // once translated, QueryServer converts what it returns itself
  return Translated() ? record : NvConverter->ConvertDataString(record);
}

// Keeps the current selection across reloads. The first load remembers the new-format entry. If
// the remembered name is gone, the first item is selected, or -1 when the list is empty.
void TfrmVRBaseOpt::LoadFormatList() {
  TStrings* items = cboFormStyleName->Items();
  const std::string remembered = items->Count() == 0 ? kNewFormat : cboFormStyleName->Text();
  items->Clear();
  // The new-format entry is offered only while the combo is enabled.
  if (cboFormStyleName->Enabled()) items->Add(kNewFormat);
  AddMatchingFormats();
  const int index = items->IndexOf(remembered);
  cboFormStyleName->SetItemIndex(index >= 0 ? index : (items->Count() > 0 ? 0 : -1));
}

// Used after a deletion. It always adds the upper-case placeholder and keeps no selection, so the
// caller sets the index itself.
void TfrmVRBaseOpt::RefillFormatList() {
  cboFormStyleName->Items()->Clear();
  cboFormStyleName->Items()->Add(kNewFormatUpper);
  AddMatchingFormats();
}

// In each WARRANT record for the class, element 0 is the format name and element 1 its option
// lines, which FormatMatchesOptions checks.
void TfrmVRBaseOpt::AddMatchingFormats() {
  if (formatClass_ == nullptr) return;
  Variant records;
  QueryServer("WARRANT", "01", true, records,
              Variant::ArrayOf({Variant(formatClass_->ClassName())}));
  if (!records.IsArray() || records.ElementCount() == 0) return;
  records = InterfaceRecord(records);
  try {
    for (int i = records.LowBound(); i <= records.HighBound(); ++i) {
      const Variant& record = records[i];
      if (FormatMatchesOptions(VarToStr(Element(record, 1))))
        cboFormStyleName->Items()->Add(VarToStr(Element(record, 0)));
    }
  } catch (const std::exception&) {
    // a damaged record ends the list where it stands
  }
}

// Combos and radio groups give their item index in decimal and check boxes give "1" or "0". Both
// must be tested before the generic TControl case, which would otherwise take them by their text.
std::string TfrmVRBaseOpt::ComponentValueText(TComponent& component) const {
  if (auto* combo = dynamic_cast<TComboBox*>(&component)) return IntToStr(combo->ItemIndex());
  if (auto* group = dynamic_cast<TRadioGroup*>(&component)) return IntToStr(group->ItemIndex());
  if (auto* check = dynamic_cast<TCheckBox*>(&component)) return check->Checked() ? "1" : "0";
  // any other control compares its text
  if (auto* control = dynamic_cast<TControl*>(&component)) return control->Text();
  return {};
}

// Each non-blank line has the form "Name:...=value". The name before the colon must be a component
// on this form, and the text after the first '=' that follows the colon must equal its value
// exactly, untrimmed. For example, "cboTD017:x=2" matches only when cboTD017's item index is 2.
// Blank option text matches every state.
bool TfrmVRBaseOpt::FormatMatchesOptions(const std::string& optionText) {
  if (Trim(optionText).empty()) return true;
  TStringList lines;
  lines.SetText(optionText);
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& line = lines[i];
    if (Trim(line).empty()) continue;
    const std::size_t colon = line.find(':');
    const std::size_t equals = line.find('=', colon == std::string::npos ? 0 : colon);
    // A malformed line, or one naming an unknown component, rejects the whole format.
    if (colon == std::string::npos || equals == std::string::npos) return false;
    TComponent* component = FindComponent(Trim(line.substr(0, colon)));
    if (component == nullptr) return false;
    if (ComponentValueText(*component) != line.substr(equals + 1)) return false;
  }
  return true;
}

void TfrmVRBaseOpt::SelectFormat(const std::string& name) {
  // A name that is not in the list gives index -1, which clears the selection.
  cboFormStyleName->SetItemIndex(cboFormStyleName->Items()->IndexOf(name));
}

// The default is stored per upper-cased program and per document type. If it is the new-format
// entry, the current selection stays. With fromStorage, the stored name is converted first, the
// same way listed names are.
void TfrmVRBaseOpt::SelectDefaultFormat(const std::string& documentType, bool fromStorage) {
  chosenFormatName_ = TUserDefIni().FormatFor(UpperCase(programCode_), documentType);
  if (chosenFormatName_ == kNewFormat) return;
  SelectFormat(fromStorage ? VarToStr(NvConverter->ConvertDataString(Variant(chosenFormatName_)))
                           : chosenFormatName_);
}

void TfrmVRBaseOpt::cboFormStyleNameDropDown(TObject* sender) {
  LoadFormatList();
}

// Backspace and '.' always pass. Any other key is refused once the text reaches
// kFormatNameMaxLength: with a maximum of 20 and 20 characters typed, 21 > 20, so the message
// shows and the key is cleared.
void TfrmVRBaseOpt::cboFormStyleNameKeyPress(TObject* sender, char& key) {
  if (key == '\b' || key == '.') return;
  const int length = static_cast<int>(cboFormStyleName->Text().size());
  if (length + 1 <= kFormatNameMaxLength) return;
  ShowMessageById("E", "100319", {}, {Variant("")});
  key = 0;
}

// The name is converted as listed names are, added only if missing, then selected.
void TfrmVRBaseOpt::AddStoredFormat(const std::string& storageName) {
  const std::string name = VarToStr(NvConverter->ConvertDataString(Variant(storageName)));
  if (cboFormStyleName->Items()->IndexOf(name) < 0) cboFormStyleName->Items()->Add(name);
  SelectFormat(name);
}

// An empty name is ignored when the list holds an empty entry. The format's existence is checked
// with WARRANT 03 before deleting. The delete uses the storage form of the name and counts as
// successful only if it returns a positive number.
void TfrmVRBaseOpt::btnDelFormStypeClick(TObject* sender) {
  const std::string name = cboFormStyleName->Text();
  if (UpperCase(name) == kNewFormatUpper) return;
  if (name.empty() && cboFormStyleName->Items()->IndexOf("") >= 0) return;
  const auto text = [this](const char* key, const char* chinese) {
    return LangText(kSection, key, SysText(chinese));
  };
  if (ShowDialog(text("sDelFormatAsk", "确认删除选中的凭证格式吗?"), mtWarning, {mbYes, mbNo}) !=
      mrYes)
    return;
  const std::string className = formatClass_ != nullptr ? formatClass_->ClassName() : "";
  Variant record;
  if (!QueryServer("WARRANT", "03", false, record,
                   Variant::ArrayOf({Variant(className), Variant(name)}))) {
    ShowDialog(text("sFormatMissing", "格式档不存在!"), mtError, {mbOK});
    return;
  }
  // An empty reply ends the action without any message.
  if (record.IsEmpty() || (record.IsArray() && record.ElementCount() == 0)) return;
  const std::string stored = Trim(StorageFormatName());
  Variant deleted = appServer_.Call(AppServerCall::RunDeleteSQL,
                                    {Variant::ArrayOf({Variant(className), Variant(stored)})});
  if (deleted.IsNumeric() && deleted.AsInteger() > 0) {
    ShowDialog(text("sDeleteDone", "删除成功!"), mtInformation, {mbOK});
  } else {
    ShowDialog(text("sDeleteFailed", "删除失败!"), mtError, {mbOK});
  }
  // The list is rebuilt and reset to its first entry, the placeholder, whether or not the delete
  // succeeded.
  RefillFormatList();
  cboFormStyleName->SetItemIndex(0);
}

// Reverses the conversion applied to listed names, giving the name as the server stores it.
std::string TfrmVRBaseOpt::StorageFormatName() const {
  return VarToStr(NvConverter->RecoverDataString(Variant(cboFormStyleName->Text())));
}

// ---------------------------------------------------------------------------------------
// Printer, paper, send way

void TfrmVRBaseOpt::btnPrintSetupClick(TObject* sender) {
  // A copy is used so that a cancelled dialog leaves printerIndex_ as it was.
  int index = printerIndex_;
  if (ExecutePrinterSetup(index)) printerIndex_ = index;
}

// Tells the manager which format is chosen, then builds a temporary format form, freed on return,
// to read its page settings. The paper size and units are shown as lines of moPaperSize and
// moUnits, indexed by their enum values; an index out of range shows as empty text.
void TfrmVRBaseOpt::btnPaperSizeClick(TObject* sender) {
  if (formatClass_ == nullptr) return;
  try {
    manager_.Call(ServiceCall::SetFormCreateStyle, {Variant(cboFormStyleName->Text())});
  } catch (const std::exception& e) {
    LogError(e.what());
  }
  std::unique_ptr<TfrmVRBaseFmt, void (*)(TfrmVRBaseFmt*)> format(
      NewFormatForm(), [](TfrmVRBaseFmt* f) { f->Free(); });
  const TQRPage& page = *format->QuickRep1->Page();
  const auto line = [](TMemo* memo, int index) {
    return index >= 0 && index < memo->Lines()->Count() ? (*memo->Lines())[index] : std::string();
  };
  ShowMessageById("I", "000012", {},
                  {Variant(line(moPaperSize, static_cast<int>(page.PaperSize()))),
                   Variant(FloatToStr(page.Value(1))), Variant(FloatToStr(page.Value(3))),
                   Variant(line(moUnits, static_cast<int>(page.Units)))});
}

// Only item 1 enables the status and way choices, and then starts at "not sent". Any other item
// fixes the status at "all".
void TfrmVRBaseOpt::rgSendTypeClick(TObject* sender) {
  const bool faxOrEmail = rgSendType->ItemIndex() == 1;
  cboSendStatus->SetEnabled(faxOrEmail);
  cboSendStatus->SetItemIndex(faxOrEmail ? kNotSentItem : kAllItem);
  cboSendWay->SetEnabled(faxOrEmail);
  cboSendWayChange(cboSendWay);
}

void TfrmVRBaseOpt::cboSendWayChange(TObject* sender) {
  ApplySendWay();
}

// GetToken counts from 1, hence the +1 on the item index. Field 1 of the entry is upper-cased, so
// "Fax" and "fax" both select fax. Any other kind leaves sendType_ unchanged, and print mode
// overrides both kinds.
void TfrmVRBaseOpt::ApplySendWay() {
  const std::string entry = GetToken(sendWayTable_, ";", cboSendWay->ItemIndex() + 1);
  sendWayField3_ = GetToken(entry, ",", 3);
  const std::string target = UpperCase(GetToken(entry, ",", 1));
  if (target == "FAX") {
    sendType_ = kSendFax;
    lblFaxEmail->SetCaption("Fax No");
  } else if (target == "EMAIL") {
    sendType_ = kSendEmail;
    lblFaxEmail->SetCaption("E-Mail");
  }
  const bool printing = rgSendType->ItemIndex() == 0;
  if (printing) sendType_ = kSendPrint;
  // A recipient must be typed only when the entry's third field is empty and the voucher is being
  // sent rather than printed; the edit is enabled and coloured only then.
  const bool typed = sendWayField3_.empty() && sendType_ != kSendPrint;
  edtFaxEmailData->SetEnabled(typed);
  edtFaxEmailData->SetColor(typed ? kTypedTargetColor : clWhite);
  // Exactly one of the three controls ends the page. All three are removed first so that repeated
  // changes never leave a stale entry.
  auto& ends = pageEndControls_;
  std::erase(ends, rgSendType);
  std::erase(ends, edtFaxEmailData);
  std::erase(ends, cboSendWay);
  if (printing) {
    AddPageEndControl(rgSendType);
  } else {
    AddPageEndControl(sendWayField3_.empty() ? static_cast<TControl*>(edtFaxEmailData)
                                             : static_cast<TControl*>(cboSendWay));
  }
}

// ---------------------------------------------------------------------------------------
// Conditions and schemes

bool TfrmVRBaseOpt::CollectConditionInfo(Variant& values, int count) {
  // When a typed recipient is required but empty, the send page is shown, the message names the
  // label's caption, and the conditions are refused.
  if (!TfrmBaseGene::CollectConditionInfo(values, count)) return false;
  try {
    if (sendType_ != kSendPrint && sendWayField3_.empty() &&
        Trim(edtFaxEmailData->Text()).empty()) {
      pgOption->SetActivePage(tsFEP);
      ShowMessageById("E", "000003", {}, {Variant(lblFaxEmail->Caption())});
      if (edtFaxEmailData->CanFocus()) edtFaxEmailData->SetFocus();
      return false;
    }
    const char* conditions[] = {"<>0", "=0", ""};
    const int item = cboSendStatus->ItemIndex();
    // The send-status condition, an operator with its operand, is stored right after the base
    // conditions. An out-of-range item gives an empty condition.
    values[count + 1] = std::string(item >= kSentItem && item <= kAllItem ? conditions[item] : "");
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TfrmVRBaseOpt::CollectConditionText(Variant& texts, int count) {
  if (!TfrmBaseGene::CollectConditionText(texts, count)) return false;
  // The caption and control name for the extra row, at the same position as its value.
  texts[count + 1] = Variant::ArrayOf(
      {Variant(LangText(kSection, "sSendStatus", SysText("传送状态"))), Variant("cboSendStatus")});
  return true;
}

// After the base validation passes, the date-condition editor returns the scheme name in element 0
// and a flag in element 2. An empty name means cancel.
void TfrmVRBaseOpt::btnInsertClick(TObject* sender) {
  TfrmBaseGene::btnInsertClick(sender);
  if (ValidationFailed()) return;
  const Variant answer = OpenDateConditionEditor(DateFields(), *this, 1);
  const std::string name = VarToStr(Element(answer, 0));
  if (name.empty()) return;
  SaveScheme(schemeProperties_, name, Element(answer, 2).AsBoolean());
  LoadSchemeList();
}

// ---------------------------------------------------------------------------------------
// Statement

void TfrmVRBaseOpt::SetSelect(const std::string& text) {
  // All five setters store their clause normalised, with a trailing blank, so SQLParts and the
  // statement can join the parts directly.
  select_ = NormalisedClause(text, "SELECT ", "Select ");
}

void TfrmVRBaseOpt::SetFrom(const std::string& text) {
  from_ = NormalisedClause(text, "FROM ", " From ");
}

void TfrmVRBaseOpt::SetWhere(const std::string& text) {
  where_ = NormalisedClause(text, "WHERE ", " Where ");
}

void TfrmVRBaseOpt::SetGroupBy(const std::string& text) {
  group_ = NormalisedClause(text, "GROUP BY ", " Group By ");
}

void TfrmVRBaseOpt::SetOrderBy(const std::string& text) {
  order_ = NormalisedClause(text, "ORDER BY ", " Order by ");
}

// The value carries its own operator: column C with "<>0" gives "(C<>0)", joined with " and ". An
// empty column or value adds nothing, which is how "all" leaves the send status unfiltered.
void TfrmVRBaseOpt::AddCondition(std::string& where, const std::string& column,
                                 const std::string& value) {
  if (column.empty() || value.empty()) return;
  const std::string condition = "(" + column + value + ")";
  where = where.empty() ? condition : where + " and " + condition;
}

// The five clauses followed by 0, handed to ExtendQuery and PrepareDesignExtensions.
Variant TfrmVRBaseOpt::SQLParts() const {
  return Variant::ArrayOf({Variant(select_), Variant(from_), Variant(where_), Variant(group_),
                           Variant(order_), Variant(0)});
}

// In the base class, only the send-status value is picked out of the condition values. With
// conditionCount_ 8 and frameworkRows_ 2, that is row 7. In key mode it stays empty.
void TfrmVRBaseOpt::BuildStatement(int mode, const Variant& values, Variant& statement) {
  sendStatusCondition_.clear();
  if (mode != kByConditions || !values.IsArray()) return;
  const int row = conditionCount_ - frameworkRows_ + 1;
  if (row >= values.LowBound() && row <= values.HighBound())
    sendStatusCondition_ = VarToStr(values[row]);
}

void TfrmVRBaseOpt::FinishStatement(Variant& statement) {
  // The send-status filter applies only when sending, and only to the sent-count column.
  if (sendType_ != kSendPrint) {
    std::string where = where_;
    AddCondition(where, sentCountColumn_, sendStatusCondition_);
    SetWhere(where);
  }
  // Without a main table, the where clause is only normalised again and no rights condition is
  // added.
  if (mainTable_.empty()) {
    SetWhere(where_);
    return;
  }
  // For " Where a=1 ", trimming gives "Where a=1", "(" goes in after the 6 characters of "Where ",
  // and the result is "Where (a=1)". A clause without the keyword, such as "a=1", becomes "(a=1)".
  std::string w = Trim(where_);
  if (!w.empty()) {
    const int keyword = FindUpper(w, "WHERE ");
    if (keyword >= 0) {
      w.insert(static_cast<std::size_t>(keyword) + 6, "(");
    } else {
      w = "(" + w;
    }
    w += ")";
  }
  const std::string r = VarToStr(Element(rightsData_, kRightsCondition));
  std::string result;
  // With rights condition "b=2", the example becomes "Where (a=1) and (b=2)". With no other
  // condition, it becomes " Where b=2".
  if (r.empty()) {
    result = w;
  } else if (!w.empty()) {
    result = w + " and (" + r + ")";
  } else {
    result = " Where " + r;
  }
  SetWhere(result);
}

// Runs only when rights element 4 is "Y". For "Select * From A Where x=1", the tables " A " go to
// MakeBasePower, and a filter f is put first: "...From  A  WHERE f AND " plus " x=1". Without a
// WHERE, the filter is added before any "ORDER", and that search is case-sensitive.
std::string TfrmVRBaseOpt::ApplyTableRights(const std::string& statement) const {
  if (VarToStr(Element(rightsData_, kTableRightsSwitch)) != "Y") return statement;
  const Variant tables = Element(rightsData_, kTableRights);
  std::string out;
  std::string rest = statement;
  for (int from = FindUpper(rest, "FROM"); from >= 0; from = FindUpper(rest, "FROM")) {
    out += rest.substr(0, static_cast<std::size_t>(from) + 4);
    rest.erase(0, static_cast<std::size_t>(from) + 4);
    const int where = FindUpper(rest, "WHERE");
    if (where < 0) {
      const std::string filter = MakeBasePower(tables, databaseName_, rest, "");
      const std::size_t order = rest.find("ORDER");
      if (order != std::string::npos) {
        out += rest.substr(0, order);
        rest.erase(0, order);
      } else {
        out += " " + rest;
        rest.clear();
      }
      if (!filter.empty()) out += " WHERE " + filter;
      continue;
    }
    const std::string part = rest.substr(0, static_cast<std::size_t>(where));
    // a sub-select's FROM comes first
    if (FindUpper(part, "FROM") >= 0) continue;
    out += " " + part + " WHERE ";
    rest.erase(0, static_cast<std::size_t>(where) + 5);
    const std::string filter = MakeBasePower(tables, databaseName_, part, "");
    if (!filter.empty()) out += filter + " AND ";
  }
  return out + " " + rest;
}

// ---------------------------------------------------------------------------------------
// Printing

bool TfrmVRBaseOpt::PrintFromConditions(bool preview) {
  // Order matters: BuildStatement, then FinishStatement, which depends on what BuildStatement
  // recorded, then table rights on the finished text. Element 2 of result_ holds the condition
  // values.
  if (!BuildResult()) return false;
  Variant statement;
  BuildStatement(kByConditions, Element(result_, 2), statement);
  FinishStatement(statement);
  return PrintOrPreview(ApplyTableRights(VarToStr(statement)), preview);
}

// Key-driven statements skip ApplyTableRights. The first key is the document type, used to pick
// its default format.
std::string TfrmVRBaseOpt::StatementFromKeys(const Variant& keys) {
  Variant statement;
  BuildStatement(kByKeys, keys, statement);
  FinishStatement(statement);
  SelectDefaultFormat(VarToStr(Element(keys, 0)), true);
  return VarToStr(statement);
}

bool TfrmVRBaseOpt::PrintFromKeys(const Variant& keys, bool preview) {
  // the server's texts arrive converted from now on; the form's own texts stay as they are
  translated_ = true;
  return PrintOrPreview(StatementFromKeys(keys), preview);
}

// The loaded form is freed once its pages are converted to pictures at the given resolution.
bool TfrmVRBaseOpt::ConvertFromKeys(const Variant& keys, int pictureType, const std::string& prefix,
                                    const std::string& ignored, int resolution) {
  const std::string statement = StatementFromKeys(keys);
  TfrmVRBaseFmt* format = nullptr;
  if (RunFormat(statement, format) != kDataLoaded) return false;
  std::unique_ptr<TfrmVRBaseFmt, void (*)(TfrmVRBaseFmt*)> owned(
      format, [](TfrmVRBaseFmt* f) { f->Free(); });
  format->PictureDPI = resolution;
  // the pictures show the voucher without the paper's margins
  format->KeepLeftMargin = false;
  format->KeepTopMargin = false;
  return format->ConvertPages(prefix, pictureType);
}

// Needs formatClass_ to be set. The caller owns the returned form and must Free it.
TfrmVRBaseFmt* TfrmVRBaseOpt::NewFormatForm() {
  auto* format = dynamic_cast<TfrmVRBaseFmt*>(formatClass_->CreateComponent(this));
  if (format == nullptr) throw Exception(formatClass_->ClassName() + " is no format form");
  format->FormatName = StorageFormatName();
  return format;
}

// For callers that need only the result code: any loaded form is freed at once.
int TfrmVRBaseOpt::RunFormat(const std::string& statement) {
  TfrmVRBaseFmt* format = nullptr;
  const int result = RunFormat(statement, format);
  if (format != nullptr) format->Free();
  return result;
}

// Ownership rule: on kDataLoaded, loaded holds a form the caller must free. On any other result,
// the form has already been freed and loaded stays null.
int TfrmVRBaseOpt::RunFormat(const std::string& statement, TfrmVRBaseFmt*& loaded) {
  loaded = nullptr;
  TfrmVRBaseFmt* format = nullptr;
  try {
    format = NewFormatForm();
    WriteToAlertFile(kAlertLog, format->FormatName, "D");
    Application()->ProcessMessages();
    format->SendOptions = sendType_;
    format->ProgramCode = programCode_;
    format->CompanyCode = companyCode_;
    format->DatabaseName = databaseName_;
    format->UserId = userID_;
    format->DateType = cboDateType->ItemIndex() + 1;
    format->DateSeparator = DateSeparatorParam();
    if (sysParams_) format->SysParams()->Assign(*sysParams_);
    format->CompanyList()->Assign(*companyLines_);
    format->ValidatorObj =
        manager_.IsObject() ? manager_.Call(ServiceCall::Com_Validator) : Variant();
    format->CounterObj = manager_.IsObject() ? manager_.Call(ServiceCall::Com_Counter) : Variant();
    // With fewer than two company lines, the title starts with " - ".
    const std::string company = companyLines_->Count() > 1 ? (*companyLines_)[1] : "";
    format->QuickRep1->ReportTitle =
        company + " - " + (programName_.empty() ? programCode_ : programName_);
    format->QuickRep1->PrinterSettings()->PrinterIndex = printerIndex_;
    format->BindData();
    if (!sqlBuilderEnabled_) format->DetachExtensionFields();
    // Extension fields expand the statement using the current clauses from SQLParts.
    const std::string query =
        extensionFields_ ? format->ExtendQuery(statement, SQLParts()) : statement;
    const int result = format->OpenData(query);
    if (result == kDataLoaded) {
      PassExtraOptions(*format);
      PassTypedRecipient(*format);
      loaded = format;
      return result;
    }
    format->Free();
    // No data gives a warning. Any other failure reports the server's address and port. An
    // exception gives kDataError without any message.
    if (result == kNoData) {
      ShowMessageById("W", "000006", {}, {Variant("")});
      return kNoData;
    }
    ShowMessageById("E", "000025", {},
                    {Variant(MainMidas->Address()), Variant(IntToStr(MainMidas->Port())),
                     Variant(""), Variant(""), Variant(""), Variant("")});
    return kDataError;
  } catch (const std::exception&) {
    if (format != nullptr) format->Free();
    return kDataError;
  }
}

// Only TfrmVRFormat forms take a typed recipient, and only when sending to a typed, non-empty
// target. The target fills either the e-mail or the fax slot according to the send type, followed
// by the "$$"-prefixed main table and the sent-count column.
void TfrmVRBaseOpt::PassTypedRecipient(TfrmVRBaseFmt& format) {
  auto* grouped = dynamic_cast<TfrmVRFormat*>(&format);
  const std::string target = Trim(edtFaxEmailData->Text());
  if (grouped == nullptr || sendType_ == kSendPrint || !sendWayField3_.empty() || target.empty())
    return;
  grouped->TypedRecipient = {target, sendType_ == kSendEmail ? target : "",
                             sendType_ == kSendFax ? target : "", "$$" + mainTable_,
                             sentCountColumn_};
}

// PrintMode is 0 for preview and 1 for print. The printer chosen in the format form is kept for
// the next run.
bool TfrmVRBaseOpt::PrintOrPreview(const std::string& statement, bool preview) {
  TfrmVRBaseFmt* format = nullptr;
  if (RunFormat(statement, format) != kDataLoaded) return false;
  std::unique_ptr<TfrmVRBaseFmt, void (*)(TfrmVRBaseFmt*)> owned(
      format, [](TfrmVRBaseFmt* f) { f->Free(); });
  if (preview) {
    format->PrintMode = 0;
    format->PreviewVoucher();
  } else {
    format->PrintMode = 1;
    format->PrintVoucher();
  }
  printerIndex_ = format->QuickRep1->PrinterSettings()->PrinterIndex;
  return true;
}

void TfrmVRBaseOpt::btnOkClick(TObject* sender) {
  PrintFromConditions(false);
}

void TfrmVRBaseOpt::btnPreviewClick(TObject* sender) {
  PrintFromConditions(true);
}

// ---------------------------------------------------------------------------------------
// Design

void TfrmVRBaseOpt::btnDesignClick(TObject* sender) {
  StartDesign();
}

// Only one design session runs at a time. This window stays disabled until EndDesign.
void TfrmVRBaseOpt::StartDesign() {
  if (formatClass_ == nullptr || designForm_ != nullptr) return;
  designForm_ = NewFormatForm();
  designForm_->ProgramCode = programCode_;
  designForm_->CompanyCode = companyCode_;
  designForm_->DatabaseName = databaseName_;
  designForm_->UserId = userID_;
  // The SQL rebuilder follows extensionFields_, which is false when the client settings disable
  // the SQL builder.
  if (designForm_->SQLReBuilder != nullptr) designForm_->SQLReBuilder->Enabled = extensionFields_;
  designForm_->PrepareDesignExtensions(SQLParts(), mainTable_);
  designForm_->Show();
  SetEnabled(false);
  designForm_->SetDesignMode(true);
}

// designForm_ is cleared before Close, so a call back into EndDesign during Close stops at the
// guard. The list is then reloaded to pick up formats saved in the designer.
void TfrmVRBaseOpt::EndDesign() {
  if (designForm_ == nullptr) return;
  SetEnabled(true);
  TfrmVRBaseFmt* form = designForm_;
  designForm_ = nullptr;
  form->Close();
  LoadFormatList();
  BringToFront();
}

// Binds the form resource's component and handler names to members. Each name must match the
// resource.
NV_PUBLISH(TfrmVRBaseOpt) {
  b.FormText(NV_FORM_TEXT(VRBaseOptF));
  b.Field("btnPreview", &TfrmVRBaseOpt::btnPreview);
  b.Field("btnDesign", &TfrmVRBaseOpt::btnDesign);
  b.Field("btnPrintSetup", &TfrmVRBaseOpt::btnPrintSetup);
  b.Field("btnPaperSize", &TfrmVRBaseOpt::btnPaperSize);
  b.Field("lblFormStyleName", &TfrmVRBaseOpt::lblFormStyleName);
  b.Field("cboFormStyleName", &TfrmVRBaseOpt::cboFormStyleName);
  b.Field("btnDelFormStype", &TfrmVRBaseOpt::btnDelFormStype);
  b.Field("lblDateType", &TfrmVRBaseOpt::lblDateType);
  b.Field("cboDateType", &TfrmVRBaseOpt::cboDateType);
  b.Field("tsFEP", &TfrmVRBaseOpt::tsFEP);
  b.Field("rgSendType", &TfrmVRBaseOpt::rgSendType);
  b.Field("lblSendStatus", &TfrmVRBaseOpt::lblSendStatus);
  b.Field("cboSendStatus", &TfrmVRBaseOpt::cboSendStatus);
  b.Field("lblSendWay", &TfrmVRBaseOpt::lblSendWay);
  b.Field("cboSendWay", &TfrmVRBaseOpt::cboSendWay);
  b.Field("lblFaxEmail", &TfrmVRBaseOpt::lblFaxEmail);
  b.Field("edtFaxEmailData", &TfrmVRBaseOpt::edtFaxEmailData);
  b.Field("moPaperSize", &TfrmVRBaseOpt::moPaperSize);
  b.Field("moUnits", &TfrmVRBaseOpt::moUnits);
  b.Method("FormCreate", &TfrmVRBaseOpt::FormCreate);
  b.Method("FormShow", &TfrmVRBaseOpt::FormShow);
  b.Method("FormDestroy", &TfrmVRBaseOpt::FormDestroy);
  b.Method("pgOptionChange", &TfrmVRBaseOpt::pgOptionChange);
  b.Method("tsOption2Show", &TfrmVRBaseOpt::tsOption2Show);
  b.Method("btnOkClick", &TfrmVRBaseOpt::btnOkClick);
  b.Method("btnPreviewClick", &TfrmVRBaseOpt::btnPreviewClick);
  b.Method("btnDesignClick", &TfrmVRBaseOpt::btnDesignClick);
  b.Method("btnPrintSetupClick", &TfrmVRBaseOpt::btnPrintSetupClick);
  b.Method("btnPaperSizeClick", &TfrmVRBaseOpt::btnPaperSizeClick);
  b.Method("btnDelFormStypeClick", &TfrmVRBaseOpt::btnDelFormStypeClick);
  b.Method("cboFormStyleNameDropDown", &TfrmVRBaseOpt::cboFormStyleNameDropDown);
  b.Method("cboFormStyleNameKeyPress", &TfrmVRBaseOpt::cboFormStyleNameKeyPress);
  b.Method("rgSendTypeClick", &TfrmVRBaseOpt::rgSendTypeClick);
  b.Method("cboSendWayChange", &TfrmVRBaseOpt::cboSendWayChange);
  b.Method("btnInsertClick", &TfrmVRBaseOpt::btnInsertClick);
}

}  // namespace nv
