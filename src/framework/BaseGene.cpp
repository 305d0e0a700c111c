/*
 * Runs a condition form that is started by a host, or starts itself when stand-alone.
 * SetModulePath decides the mode and feeds the program code, and Initialize then takes the host's
 * parameter array, starts the session, checks the form name and connects to the server. Keyboard
 * and page handlers walk focus through fields and pages, and a page change runs the active field's
 * exit check quietly and is refused if that check failed. ApplyHostCommand lets a host preset
 * values and then press OK or run a command. BuildResult gathers the environment, the condition
 * texts and the values into result_, checking each array's size and that every slot is filled.
 */
#include "framework/BaseGene.h"

#include <algorithm>

#include "platform/core/CodePage.h"
#include "platform/core/DateUtils.h"
#include "platform/core/SysUtils.h"
#include "platform/os/FileUtils.h"
#include "platform/os/ShellApi.h"
#include "platform/rtti/StringList.h"
#include "platform/ui/Grids.h"
#include "runtime/LibStrs.h"

// Declares the form text that the publishing block at the end hands to b.FormText.
NV_FORM_TEXT_DECLARE(BaseGene)

namespace nv {

namespace {

// LangText looks up this form's translated texts under this section, and BaseGeneU.cpp uses the
// same section name.
constexpr const char* kSection = "TfrmBaseGene";
// The system page enlarges the whole form to at least this size the first time it is laid out, and
// uses this font size for its own text.
constexpr int kSystemPageMinWidth = 315;
constexpr int kSystemPageMinHeight = 110;
constexpr int kSystemPageFontSize = 9;
constexpr int kHintHidePause = 500000;

// The extension is upper-cased before the compare, so "x.Dll" counts as a library, while a name
// with no extension gives an empty extension and is treated as stand-alone.
bool IsLibraryFile(const std::string& fileName) {
  std::string ext = UpperCase(ExtractFileExt(fileName));
  // the platform's shared libraries end in ".so"; stored names may still say ".dll"
  return ext == ".DLL" || ext == ".SO";
}

// The selection panel a control sits in (its inner edits sit on a panel of their own).
TSelectPanel* EnclosingSelectPanel(TControl* control) {
  // The walk starts at the control's parent, so a panel passed in is not found as itself. It stops
  // at the first form, so a panel outside this form is never reached.
  for (TControl* c = control != nullptr ? control->Parent() : nullptr; c != nullptr;
       c = c->Parent()) {
    if (auto* panel = dynamic_cast<TSelectPanel*>(c)) return panel;
    if (dynamic_cast<TForm*>(c) != nullptr) break;
  }
  return nullptr;
}

// An unassigned element and a Null element both count as missing in CollectChecked.
bool IsBlankElement(const Variant& v) {
  return v.IsEmpty() || v.IsNull();
}

}  // namespace

// WM_LOOKUPREQUEST opens the same lookup as F2, for the control carried in LParam. A null or
// non-windowed control makes OpenLookup return at once.
TfrmBaseGene::TfrmBaseGene(TComponent* owner) : TNVForm(owner) {
  SetMessageHandler(WM_LOOKUPREQUEST, [this](TMessage& m) {
    auto* control = dynamic_cast<TWinControl*>(ParamToControl(m.LParam));
    OpenLookup(kLookupKey, control);
  });
  // Remembers the last control that took focus, so that ShowDialog can put focus back there after
  // an error.
  SetMessageHandler(CM_FOCUSCHANGED, [this](TMessage& m) {
    if (auto* control = dynamic_cast<TWinControl*>(ParamToControl(m.LParam)))
      lastFocused_ = control;
    DefaultHandler(m);
  });
  // Moving the form invalidates the host window, just as resizing does.
  SetMessageHandler(WM_MOVE, [this](TMessage& m) {
    DefaultHandler(m);
    RepaintHost();
  });
}

// The pages change while they go: nothing of this form may be called back by then.
TfrmBaseGene::~TfrmBaseGene() {
  if (pgOption != nullptr) {
    pgOption->OnChange = {};
    pgOption->OnChanging = {};
  }
  if (tsOption2 != nullptr) tsOption2->OnShow = {};
  // Forms this window owns (format forms, dialogs) are freed as forms while they are whole,
  // so their destroy handlers run before their own parts are gone.
  for (TComponent* component : std::vector<TComponent*>(Components()))
    if (auto* form = dynamic_cast<TForm*>(component)) form->Free();
  // The loop above walks a copy of Components(), so the owner's list can change while forms are
  // freed without disturbing the walk. Everything else the form owns is destroyed only after that.
  DestroyComponents();
}

// ---------------------------------------------------------------------------------------
// Life cycle

void TfrmBaseGene::FormCreate(TObject* sender) {
  // The base class runs first. The fields are then reset so that Initialize sees an empty
  // companyCode_ and accepts the first start.
  TNVForm::FormCreate(sender);
  Application()->SetHintHidePause(kHintHidePause);
  versionID_ = kVersionID;
  hostWindow_ = 0;
  companyCode_.clear();
  programCode_.clear();
  programName_.clear();
  requiredFields_.clear();
  dateFields_.clear();
  yearMonthFields_.clear();
  // The handlers are bound once here, so the same handler objects can be attached to every date
  // field or required field.
  onDateFieldEnter_ = TNotifyEvent(this, &TfrmBaseGene::DateFieldEnter);
  onDateFieldExit_ = TNotifyEvent(this, &TfrmBaseGene::DateFieldExit);
  onRequiredExit_ = TNotifyEvent(this, &TfrmBaseGene::RequiredFieldExit);
  validationFailed_ = false;
  systemPagePrepared_ = false;
  lastFocused_ = nullptr;
  silentChecks_ = false;
  // HookDataSetFields does nothing while NvConverter is null. dateRules_ is created here and
  // released again in FormDestroy.
  HookDataSetFields();
  dateRules_ = std::make_unique<TStringList>();
  const std::vector<TComponent*> owned = Components();
  for (TComponent* component : owned) {
    if (IsPublishedProp(*component, "ImeName")) SetStrProp(*component, "ImeName", "");
    if (auto* button = dynamic_cast<TF2Button*>(component)) button->SetFlat(true);
  }
}

void TfrmBaseGene::FormShow(TObject* sender) {
  // The first page is activated, and pgOptionChange is also called directly. Focus therefore lands
  // on that page's first enabled control even if setting the index raises no change event.
  TNVForm::FormShow(sender);
  UpdateCaption();
  if (pgOption != nullptr && pgOption->PageCount() > 0) {
    pgOption->SetActivePageIndex(0);
    pgOptionChange(pgOption);
  }
  TranslateOnce();
  // A failure while setting up or loading the scheme list is only logged, so the form still shows.
  try {
    SetupSchemeColumns();
    LoadSchemeList();
  } catch (const std::exception& e) {
    LogError(e.what());
  }
}

void TfrmBaseGene::FormClose(TObject* sender, TCloseAction& action) {
  // caFree makes closing also free the form. No pointer to it may be used after Close has gone
  // through.
  action = caFree;
}

void TfrmBaseGene::FormDestroy(TObject* sender) {
  // Service objects are released by assigning empty Variants. The counter, validator and lookup
  // window are dropped before the connection is handled.
  startColors_.reset();
  sysParams_.reset();
  dateFieldEvents_.clear();
  requiredEvents_.clear();
  pageEndControls_.clear();
  counter_ = Variant();
  validator_ = Variant();
  lookupWindow_ = Variant();
  // a server created in this process is the form's own: it is not disconnected here
  if (!localServer_ && MainMidas != nullptr) MainMidas->Close();
  // For a local server, this drops the form's hold on the in-process object that ConnectServer
  // created.
  appServer_ = Variant();
  manager_ = Variant();
  dateRules_.reset();
}

// Invalidates the host control, if any, whenever this form's size changes.
void TfrmBaseGene::FormResize(TObject* sender) {
  RepaintHost();
}

void TfrmBaseGene::RepaintHost() {
  // hostWindow_ stays 0 unless the fourth start element was numeric. A handle with no control
  // found for it is ignored.
  if (hostWindow_ == 0) return;
  if (TWinControl* host = FindControl(hostWindow_)) host->Invalidate();
}

// The path decides stand-alone mode and, through ProgramCodeFromModule, the program code. If the
// path is left unset the code is empty, and CheckFormName then refuses the start with E;000036.
void TfrmBaseGene::SetModulePath(const std::string& fileName) {
  modulePath_ = fileName;
  standAlone_ = !IsLibraryFile(fileName);
  if (!standAlone_) return;
  // A stand-alone program has no host: it starts itself as the fixed test user. The host
  // window and the required fifth element are given too, so the start is not refused.
  Initialize(Variant::ArrayOf({Variant(kStandAloneUser), Variant(kStandAloneCompany),
                               Variant(kStandAloneDatabase), Variant(0), Variant::Null()}));
}

// ---------------------------------------------------------------------------------------
// Initialize

bool TfrmBaseGene::Initialize(const Variant& params) {
  // companyCode_ is set as soon as the parameters pass CheckStartParameters. After that this form
  // refuses any further Initialize, even when the later name or connection check failed, unless
  // the company element itself was empty.
  if (!companyCode_.empty()) return false;
  try {
    if (!startColors_) startColors_ = std::make_unique<TStringList>();
    if (!sysParams_) sysParams_ = std::make_unique<TStringList>();
    counter_ = Variant();
    validator_ = Variant();
    lookupWindow_ = Variant();
    // frameworkRows_ is the number of condition rows the framework adds itself. The
    // SetConditionCount(0) call in SetupFields adds it.
    frameworkRows_ = 1;
    messageLog_.clear();
    textLog_.clear();
    if (edPrintDate != nullptr) edPrintDate->SetText("");
    hostCommand_ = Variant::Null();
    byName_ = true;
    valuesApplied_ = false;
    // CheckStartParameters has already shown its message and closed the form when it fails.
    if (!CheckStartParameters(params)) return false;
    Hide();
    // Elements are read relative to LowBound, so a host array based at 0 or at 1 both work. The
    // order is user, company, database, host window, and an extra element.
    const int low = params.LowBound();
    userID_ = VarToStr(params[low]);
    companyCode_ = VarToStr(params[low + 1]);
    databaseName_ = VarToStr(params[low + 2]);
    // StartSession needs these three values first: GetSysInfo sends companyCode_, and the
    // validator query made by SetProgramCode sends databaseName_.
    StartSession();
    if (!CheckFormName()) {
      CloseAfterFailure("E;000036");
      return false;
    }
    if (!ConnectAtStart()) {
      CloseAfterFailure("E;000006");
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    LogError(e.what());
    return false;
  }
}

bool TfrmBaseGene::CheckStartParameters(const Variant& params) {
  // Two checks share E;000038: the shape of the array and its first three elements here, and a
  // fifth element below. The host window is read between the two, so a four-element array sets
  // hostWindow_ and still fails.
  if (!params.IsArray() || params.DimCount() != 1 || params.ElementCount() < 3) {
    CloseAfterFailure("E;000038");
    return false;
  }
  const int low = params.LowBound();
  if (params.ElementCount() > 3) {
    const Variant& window = params[low + 3];
    // A non-numeric fourth element gives 0, and RepaintHost then does nothing.
    hostWindow_ = window.IsNumeric() ? window.AsInteger() : 0;
  }
  if (params.ElementCount() < 5) {
    CloseAfterFailure("E;000038");
    return false;
  }
  hostExtra_ = params[low + 4];
  return true;
}

void TfrmBaseGene::StartSession() {
  // StartSession runs these in order. Service objects must exist before SetupFields, because
  // SetProgramCode queries the validator. The lookup window comes last because it reads
  // serviceFlags_, which SetupFields assigns.
  RecordStartColors();
  CreateServiceObjects();
  SetupFields();
  CreateLookupWindowObject();
}

// The form's name carries the program code: frmQCPR31 for QCPR31.
bool TfrmBaseGene::CheckFormName() {
  const std::string& name = Name();
  // Letters 4 to 6 of the name are compared, ignoring case, with the first three letters of the
  // code. A name shorter than six characters or a code shorter than three fails.
  if (name.size() < 6 || programCode_.size() < 3) return false;
  return SameText(name.substr(3, 3), programCode_.substr(0, 3));
}

bool TfrmBaseGene::ConnectAtStart() {
  // The component is closed first. ConnectServer runs only when SetupConnection agreed and a
  // server name is set, and the answer is whatever Connected reports afterwards.
  if (MainMidas == nullptr) return false;
  MainMidas->Close();
  bool ready = SetupConnection();
  AfterConnectionSetup(*MainMidas);
  if (ready && !MainMidas->ServerName().empty()) ConnectServer();
  return MainMidas->Connected();
}

void TfrmBaseGene::CloseAfterFailure(const std::string& reference) {
  // The message is logged and shown before the form closes. Close then goes through FormClose,
  // which frees the form.
  ShowMessages(reference);
  Close();
}

void TfrmBaseGene::SetupFields() {
  // The print date edit is registered as a date field by its name.
  SetDateFields("edPrintDate");
  reportKind_ = kReportKind;
  environmentCount_ = kEnvironmentCount;
  SetProgramCode(ProgramCodeFromModule());
  serviceFlags_ = 0;
  // On a form whose conditionCount_ is still at most frameworkRows_, this leaves conditionCount_
  // at frameworkRows_, which is 1.
  SetConditionCount(0);
}

// ---------------------------------------------------------------------------------------
// Services for descendants

void TfrmBaseGene::SetConditionCount(int n) {
  // only the first call adds the framework's own rows
  conditionCount_ = conditionCount_ <= frameworkRows_ ? n + frameworkRows_ : n;
}

// The code is upper-cased, so "qcpr31" becomes QCPR31 with server class text QCPR31S.Class1. The
// ADMMB/01 answer must be an array of at least five elements. Its first element is the name, a "Y"
// in the fifth turns logging on, and the eighth replaces the name under code page 437. Any other
// answer falls back to the code as the name, with logging off.
void TfrmBaseGene::SetProgramCode(const std::string& code) {
  programCode_ = UpperCase(code);
  serverClassText_ = programCode_ + "S.Class1";
  Variant record;
  if (QueryServer("ADMMB", "01", false, record, Variant::ArrayOf({Variant(programCode_)})) &&
      record.IsArray() && record.ElementCount() > 4) {
    const int low = record.LowBound();
    programName_ = VarToStr(record[low]);
    wantLog_ = VarToStr(record[low + 4]) == "Y";
    if (record.HighBound() >= low + 7 && InterfaceCodePage() == "437")
      programName_ = VarToStr(record[low + 7]);
    return;
  }
  programName_ = programCode_;
  wantLog_ = false;
}

std::string TfrmBaseGene::ProgramCodeFromModule() const {
  // Drops the folder and the last extension, then cuts one trailing character for a library or two
  // for a stand-alone file, but never below six characters. For example, ABCD12X.so gives ABCD12,
  // ABCD12XY.exe stand-alone gives ABCD12, ABCD12XYZ.so gives ABCD12XY, and a five-character name
  // stays whole.
  std::string name = ExtractFileName(modulePath_);
  name = name.substr(0, name.find_last_of('.'));
  std::size_t cut = standAlone_ ? 2 : 1;
  std::size_t keep = name.size() > cut ? name.size() - cut : 0;
  return name.substr(0, std::max<std::size_t>(keep, std::min<std::size_t>(6, name.size())));
}

// Element 0 is not read, and a missing element reads as empty. Element 1 is a comma list whose
// tokens 1 to 6 give the group, the admin flag ("Y"), the data flag ("Y"), the rights string and
// two texts. Elements 4 and 5 together become dataRights_, which QueryServer and FetchLookupData
// send.
void TfrmBaseGene::ApplyPowerData(const Variant& rights) {
  if (!rights.IsArray()) return;
  const int low = rights.LowBound();
  auto element = [&](int i) { return rights.HighBound() >= low + i ? rights[low + i] : Variant(); };
  const std::string list = VarToStr(element(1));
  rightsGroup_ = GetToken(list, ",", 1);
  rightsAdmin_ = GetToken(list, ",", 2) == "Y";
  rightsData_ = GetToken(list, ",", 3) == "Y";
  rightsString_ = GetToken(list, ",", 4);
  rightsText5_ = GetToken(list, ",", 5);
  rightsText6_ = GetToken(list, ",", 6);
  rightsElement2_ = VarToStr(element(2));
  rightsElement3_ = VarToStr(element(3));
  // a missing character counts as "N"
  rightsFlagA_ = rightsString_.size() >= 7 && rightsString_[6] != 'N';
  // For example, a rights string of "YYYYYYNY" makes flag A false and flag B true.
  rightsFlagB_ = rightsString_.size() >= 8 && rightsString_[7] != 'N';
  dataRights_ = BLVariantToWideString(VarToStr(element(4)), element(5));
  ApplyRights();
}

// A control found in pageEndControls_ makes Enter move to the next page. A select panel's edFinal
// or ListBox stands for the panel itself, and a radio button stands for its radio group; any other
// control, including a panel's edBegin, is looked up as itself.
bool TfrmBaseGene::IsPageEndControl(TControl* control) const {
  if (control == nullptr) return false;
  TControl* subject = control;
  if (TSelectPanel* panel = EnclosingSelectPanel(control)) {
    if (control == panel->edFinal || control == panel->ListBox) subject = panel;
  } else if (dynamic_cast<TRadioButton*>(control) != nullptr &&
             dynamic_cast<TRadioGroup*>(control->Parent()) != nullptr) {
    subject = control->Parent();
  }
  return std::find(pageEndControls_.begin(), pageEndControls_.end(), subject) !=
         pageEndControls_.end();
}

void TfrmBaseGene::UpdateCaption() {
  SetCaption(CaptionFor(programName_));
}

// Stand-alone mode appends a translated notice to the name. The company caption, read from NVT002
// in CreateServiceObjects, follows in square brackets.
std::string TfrmBaseGene::CaptionFor(const std::string& programName) const {
  std::string name = programName;
  if (standAlone_) name += LangText(kSection, "sExeVer", SysText("[您现在运行的是Exe版本!]"));
  return name + "[" + companyCaption_ + "]";
}

// ---------------------------------------------------------------------------------------
// The result

bool TfrmBaseGene::BuildResult() {
  // Fails with I;000003 when there is no environment, or when there are no conditions and no
  // host-applied values. Texts and values span 1..conditionCount_ and are preset to Null, so any
  // slot a collector leaves unset fails the blank test.
  try {
    if (environmentCount_ <= 0 || (conditionCount_ <= 0 && !valuesApplied_)) {
      ShowMessages("I;000003");
      return false;
    }
    Variant texts = Variant::Array(1, std::max(conditionCount_, 0));
    Variant values = Variant::Array(1, std::max(conditionCount_, 0));
    for (int i = 1; i <= conditionCount_; ++i) texts[i] = values[i] = Variant::Null();
    Variant environment = Variant::Array(1, environmentCount_);
    // Collectors are asked for only their own rows. For example, a conditionCount_ of 4 gives them
    // 3, but CollectChecked still checks all four slots.
    const int own = conditionCount_ - frameworkRows_;
    if (!CollectChecked(texts, conditionCount_, &TfrmBaseGene::CollectConditionText, "sOption",
                        "选择条件文字", own) ||
        !CollectChecked(values, conditionCount_, &TfrmBaseGene::CollectConditionInfo, "sOptionInf",
                        "选择条件信息", own) ||
        !CollectChecked(environment, environmentCount_, &TfrmBaseGene::CollectEnvironment,
                        "sEnvSetting", "环境设置", environmentCount_)) {
      return false;
    }
    // The result is the environment, then the texts, then the values. Texts and values pass
    // through ToServer, while the environment goes as built.
    result_ = Variant::ArrayOf({environment, ToServer(texts), ToServer(values)});
    return true;
  } catch (const std::exception& e) {
    LogError(e.what());
    return false;
  }
}

// A collection must keep the array's size and fill every element.
bool TfrmBaseGene::CollectChecked(Variant& array, int count,
                                  bool (TfrmBaseGene::*collect)(Variant&, int), const char* key,
                                  const char* defaultText, int collectCount) {
  // The collector runs first. The array must then be one-dimensional with HighBound equal to
  // count, or W;000002 reports the label, the expected bound and the found bound (-1 for a
  // non-array). For example, a count of 9 with a collector that grew the array to 10 reports 9 and
  // 10.
  if (!(this->*collect)(array, collectCount)) return false;
  const std::string what = LangText(kSection, key, SysText(defaultText));
  const int high = array.IsArray() && array.DimCount() == 1 ? array.HighBound() : -1;
  if (high != count) {
    ShowMessages("W;000002;" + what + ";" + IntToStr(count) + ";" + IntToStr(high));
    return false;
  }
  // Index 0 of a zero-based array is skipped. The first empty or Null slot in 1..count is reported
  // with W;000003 and its index.
  for (int i = array.LowBound(); i <= count; ++i) {
    if (i >= 1 && IsBlankElement(array[i])) {
      ShowMessages("W;000003;" + what + ";" + IntToStr(count) + ";" + IntToStr(i));
      return false;
    }
  }
  return true;
}

bool TfrmBaseGene::CollectEnvironment(Variant& environment, int count) {
  environment[1] = UpperCase(programCode_);
  environment[2] = environmentCount_;
  environment[3] = conditionCount_;
  environment[4] = companyCode_;
  environment[5] = userID_;
  environment[6] = databaseName_;
  // The time stamp is taken when BuildResult runs, not when the session started.
  environment[7] = Variant::FromDate(Now());
  environment[8] = serverClassText_;
  environment[9] = reportKind_;
  return true;
}

// ---------------------------------------------------------------------------------------
// Host commands

void TfrmBaseGene::ApplyHostCommand(const Variant& command) {
  // The command proper is the second element, counted from LowBound. Its first element is a
  // numeric mode (anything else gives -1), and its optional second element is a preset pair of a
  // by-name flag and the values. Modes 0 and 1 set hostPrintMode_.
  if (!command.IsArray() || command.ElementCount() < 2)
    throw Exception("ApplyHostCommand: expected an array whose element 1 is the command array");
  const Variant c = command[command.LowBound() + 1];
  hostCommand_ = c;
  int mode = -1;
  bool accepted = false;
  if (c.IsArray() && c.ElementCount() > 0) {
    const int low = c.LowBound();
    mode = c[low].IsNumeric() ? c[low].AsInteger() : -1;
    hostPrintMode_ = mode == 0 || mode == 1;
    valuesApplied_ = false;
    // A preset needs at least two elements. With the by-name flag set, the values are only checked
    // against the form's components; without it they are applied.
    if (c.ElementCount() > 1 && c[low + 1].IsArray() && c[low + 1].ElementCount() > 1) {
      const Variant& preset = c[low + 1];
      byName_ = preset[preset.LowBound()].AsBoolean();
      const Variant& values = preset[preset.LowBound() + 1];
      if (values.IsArray()) accepted = byName_ ? CheckHostValues(values) : ApplyHostValues(values);
      // Values count as applied only when they were accepted and the mode is not 0. For example,
      // mode 1 with accepted values clicks OK below, mode 5 with accepted values runs the command
      // instead, and mode 0 clicks nothing.
      valuesApplied_ = accepted && mode != 0;
    }
  }
  // An untranslated form is translated here. Under code page 950 with an active translator, the
  // caption is rebuilt from the program name converted to Big5.
  if (!Translated()) {
    TranslateOnce();
    if (DataCodePage() == "950" && NvConverter != nullptr && NvConverter->Translator())
      SetCaption(CaptionFor(NvConverter->GBToBig5(programName_)));
  }
  if (mode > 2 && accepted) {
    RunHostCommand(mode);
  } else if (valuesApplied_ && btnOk != nullptr) {
    btnOk->Click();
  }
}

// Every entry must name a component that can take a value; the first one that does not
// stops the check with W;000014.
bool TfrmBaseGene::CheckHostValues(const Variant& values) {
  // Only the first element of values holds the entries. Each entry's second element is taken as
  // the component name, and an entry that is not an array, or is too short, gives an empty name.
  const Variant& entries = values[values.LowBound()];
  if (!entries.IsArray()) return false;
  for (int i = entries.LowBound(); i <= entries.HighBound(); ++i) {
    const Variant& entry = entries[i];
    std::string name = entry.IsArray() && entry.ElementCount() > 1
                           ? VarToStr(entry[entry.LowBound() + 1])
                           : std::string();
    TComponent* component = FindComponent(name);
    bool fits =
        component != nullptr &&
        (dynamic_cast<TSelectPanel*>(component) != nullptr ||
         dynamic_cast<TComboBox*>(component) != nullptr ||
         IsPublishedProp(*component, "ItemIndex") || IsPublishedProp(*component, "Checked") ||
         IsPublishedProp(*component, "Text") || IsPublishedProp(*component, "Lines"));
    if (!fits) {
      ShowMessages("W;000014");
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Keyboard and pages

void TfrmBaseGene::FormKeyDown(TObject* sender, Word& key, TShiftState shift) {
  // Esc is swallowed and closes the form, F1 opens help, F2 opens the lookup of the active
  // control, and Ctrl+Alt+V opens the module file's properties. Ctrl+Shift+Tab or Ctrl+PageUp goes
  // back a page, and Ctrl+Tab or Ctrl+PageDown goes forward. The Shift test comes first so
  // Ctrl+Shift+Tab is not read as forward.
  const bool ctrl = shift.Contains(ssCtrl);
  if (key == VK_ESCAPE) {
    key = 0;
    Close();
  } else if (key == VK_F1) {
    ShowHelp();
  } else if (key == VK_F2) {
    OpenLookup(kLookupKey, ActiveControl());
  } else if (ctrl && shift.Contains(ssAlt) && key == 'V') {
    ShellExecute("properties", modulePath_);
  } else if (ctrl && ((key == VK_TAB && shift.Contains(ssShift)) || key == VK_PRIOR)) {
    key = 0;
    MovePage(false);
  } else if (ctrl && (key == VK_TAB || key == VK_NEXT)) {
    key = 0;
    MovePage(true);
  }
}

void TfrmBaseGene::FormKeyPress(TObject* sender, char& key) {
  // Only Enter is handled. A grid consumes it, and a memo keeps it while the caret is in its first
  // two lines. Otherwise Enter is swallowed: a page-end control moves to the next page (and does
  // nothing on the last page), and any other control passes focus to the next tab stop.
  if (key != '\r') return;
  TWinControl* control = ActiveControl();
  if (control == nullptr) return;
  if (EnterInGrid(control)) {
    key = 0;
    return;
  }
  if (EnterInMemo(control)) return;
  key = 0;
  if (IsPageEndControl(control)) {
    if (pgOption != nullptr && pgOption->ActivePageIndex() < pgOption->PageCount() - 1)
      MovePage(true);
    return;
  }
  SelectNext(control, true, true);
}

// Enter in a grid walks its cells: next column, then the first column of the next row,
// adding a row at the end.
bool TfrmBaseGene::EnterInGrid(TWinControl* control) {
  auto* grid = dynamic_cast<TDrawGrid*>(control);
  if (grid == nullptr) return false;
  // For example, in a 3-column grid with the caret at column 2 of the last row, Enter adds a row
  // and focuses the first non-fixed column of that new row.
  if (grid->Col() < grid->ColCount() - 1) {
    grid->SetCol(grid->Col() + 1);
    return true;
  }
  if (grid->Row() >= grid->RowCount() - 1) grid->SetRowCount(grid->RowCount() + 1);
  grid->FocusCell(grid->FixedCols(), grid->Row() + 1);
  return true;
}

// The first two lines of a memo keep Enter for themselves.
bool TfrmBaseGene::EnterInMemo(TWinControl* control) const {
  auto* memo = dynamic_cast<TMemo*>(control);
  return memo != nullptr && memo->CaretPos().Y < 2;
}

void TfrmBaseGene::MovePage(bool forward) {
  if (pgOption == nullptr) return;
  TTabSheet* next = pgOption->FindNextPage(pgOption->ActivePage(), forward, true);
  // Nothing happens when no page other than the active one is found.
  if (next != nullptr && next != pgOption->ActivePage()) pgOption->SelectTab(next);
}

void TfrmBaseGene::pgOptionChange(TObject* sender) {
  if (pgOption != nullptr) FocusFirstOnPage(pgOption->ActivePage());
}

void TfrmBaseGene::FocusFirstOnPage(TTabSheet* page) {
  // Only the first enabled control in tab order is considered. A select panel passes focus on to
  // edBegin in range mode and to its ListBox otherwise, and a target that cannot take focus leaves
  // focus where it is.
  if (page == nullptr) return;
  for (TWinControl* control : page->TabList()) {
    if (!control->Enabled()) continue;  // the search goes on at the next tab order
    TWinControl* target = control;
    if (auto* panel = dynamic_cast<TSelectPanel*>(control))
      target = panel->IsRangeMode() ? static_cast<TWinControl*>(panel->edBegin)
                                    : static_cast<TWinControl*>(panel->ListBox);
    if (target != nullptr && target->CanFocus()) target->SetFocus();
    return;
  }
}

void TfrmBaseGene::pgOptionChanging(TObject* sender, bool& allowChange) {
  // silentChecks_ keeps ShowDialog to errors only while the exit check runs. The flag is cleared
  // even if the check throws, because the exception is caught first, and the page change is
  // refused when the check set validationFailed_.
  silentChecks_ = true;
  try {
    RunExitHandler(ActiveControl());
  } catch (const std::exception& e) {
    LogError(e.what());
  }
  silentChecks_ = false;
  allowChange = !validationFailed_;
}

// The field check of the active control; an inner control of a panel checks the panel.
void TfrmBaseGene::RunExitHandler(TWinControl* control) {
  if (control == nullptr) return;
  if (TSelectPanel* panel = EnclosingSelectPanel(control)) control = panel;
  control->OnExit(control);
}

void TfrmBaseGene::tsOption2Show(TObject* sender) {
  // The flag is set only after the layout, so a layout that throws is tried again on the next
  // show.
  if (systemPagePrepared_) return;
  LayoutSystemPage();
  systemPagePrepared_ = true;
}

void TfrmBaseGene::LayoutSystemPage() {
  if (tsOption2 == nullptr) return;
  // The page's character set is the interface's (set when its texts were converted): the
  // form's font would show Big5 captions as GB.
  const TFontCharset charset = tsOption2->Font()->Charset();
  tsOption2->SetFont(Font());
  tsOption2->Font()->SetSize(kSystemPageFontSize);
  tsOption2->Font()->SetCharset(charset);
  // The form grows to at least 315 by 110 and never shrinks here.
  if (Width() < kSystemPageMinWidth) SetWidth(kSystemPageMinWidth);
  if (Height() < kSystemPageMinHeight) SetHeight(kSystemPageMinHeight);
  if (lblToday != nullptr) {
    // The label is placed and auto-sized first, so its width is known before the edit's left edge
    // is computed.
    lblToday->SetBounds(8, 12, lblToday->Width(), lblToday->Height());
    lblToday->SetAutoSize(true);
  }
  if (edPrintDate != nullptr) {
    // A longer caption (another interface language) pushes the edit right, never over it.
    const int left =
        lblToday != nullptr ? std::max(60, lblToday->Left() + lblToday->Width() + 4) : 60;
    // For example, a 70-wide label at 8 puts the edit at 82, while a 40-wide label gives 52, which
    // is raised to the minimum of 60.
    edPrintDate->SetBounds(left, 8, 85, edPrintDate->Height());
  }
  if (btnPrintDate != nullptr) btnPrintDate->Align();
}

void TfrmBaseGene::btnOkClick(TObject* sender) {}

void TfrmBaseGene::btnCancelClick(TObject* sender) {
  Close();
}

// Publishes the form text, the three handler properties, WantLog with a default of false, every
// component field and the event methods, each under the name given.
NV_PUBLISH(TfrmBaseGene) {
  b.FormText(NV_FORM_TEXT(BaseGene));
  b.Prop("OnDateFieldEnter", &TfrmBaseGene::OnDateFieldEnter);
  b.Prop("OnDateFieldExit", &TfrmBaseGene::OnDateFieldExit);
  b.Prop("OnRequiredExit", &TfrmBaseGene::OnRequiredExit);
  b.Prop("WantLog", &TfrmBaseGene::WantLog, &TfrmBaseGene::SetWantLog).Default(false);
  b.Field("pgOption", &TfrmBaseGene::pgOption);
  b.Field("tsOption1", &TfrmBaseGene::tsOption1);
  b.Field("tsOption2", &TfrmBaseGene::tsOption2);
  b.Field("lblToday", &TfrmBaseGene::lblToday);
  b.Field("edPrintDate", &TfrmBaseGene::edPrintDate);
  b.Field("btnPrintDate", &TfrmBaseGene::btnPrintDate);
  b.Field("Panel1", &TfrmBaseGene::Panel1);
  b.Field("btnOk", &TfrmBaseGene::btnOk);
  b.Field("btnCancel", &TfrmBaseGene::btnCancel);
  b.Field("pnlCondition", &TfrmBaseGene::pnlCondition);
  b.Field("Splitter1", &TfrmBaseGene::Splitter1);
  b.Field("lblCondition", &TfrmBaseGene::lblCondition);
  b.Field("ToolBar1", &TfrmBaseGene::ToolBar1);
  b.Field("btnInsert", &TfrmBaseGene::btnInsert);
  b.Field("btnOpen", &TfrmBaseGene::btnOpen);
  b.Field("btnDelete", &TfrmBaseGene::btnDelete);
  b.Field("ToolButton1", &TfrmBaseGene::ToolButton1);
  b.Field("lstCondition", &TfrmBaseGene::lstCondition);
  b.Field("muOperation", &TfrmBaseGene::muOperation);
  b.Field("N2", &TfrmBaseGene::N2);
  b.Field("N3", &TfrmBaseGene::N3);
  b.Field("mnList", &TfrmBaseGene::mnList);
  b.Field("N7", &TfrmBaseGene::N7);
  b.Field("N8", &TfrmBaseGene::N8);
  b.Field("N9", &TfrmBaseGene::N9);
  b.Field("N10", &TfrmBaseGene::N10);
  b.Field("ImageList1", &TfrmBaseGene::ImageList1);
  b.Field("ImageList2", &TfrmBaseGene::ImageList2);
  b.Field("MainMidas", &TfrmBaseGene::MainMidas);
  b.Field("ObjBroker", &TfrmBaseGene::ObjBroker);
  b.Field("ClientDataSet1", &TfrmBaseGene::ClientDataSet1);
  b.Method("FormCreate", &TfrmBaseGene::FormCreate);
  b.Method("FormShow", &TfrmBaseGene::FormShow);
  b.Method("FormDestroy", &TfrmBaseGene::FormDestroy);
  b.Method("FormClose", &TfrmBaseGene::FormClose);
  b.Method("FormResize", &TfrmBaseGene::FormResize);
  b.Method("FormKeyDown", &TfrmBaseGene::FormKeyDown);
  b.Method("FormKeyPress", &TfrmBaseGene::FormKeyPress);
  b.Method("pgOptionChange", &TfrmBaseGene::pgOptionChange);
  b.Method("pgOptionChanging", &TfrmBaseGene::pgOptionChanging);
  b.Method("tsOption2Show", &TfrmBaseGene::tsOption2Show);
  b.Method("btnOkClick", &TfrmBaseGene::btnOkClick);
  b.Method("btnCancelClick", &TfrmBaseGene::btnCancelClick);
  b.Method("DateFieldEnter", &TfrmBaseGene::DateFieldEnter);
  b.Method("DateFieldExit", &TfrmBaseGene::DateFieldExit);
  b.Method("RequiredFieldExit", &TfrmBaseGene::RequiredFieldExit);
  b.Method("btnInsertClick", &TfrmBaseGene::btnInsertClick);
  b.Method("btnOpenClick", &TfrmBaseGene::btnOpenClick);
  b.Method("btnDeleteClick", &TfrmBaseGene::btnDeleteClick);
  b.Method("lstConditionEdited", &TfrmBaseGene::lstConditionEdited);
  b.Method("ToolButton1Click", &TfrmBaseGene::ToolButton1Click);
  b.Method("ViewIconExecute", &TfrmBaseGene::ViewIconExecute);
  b.Method("ViewSmallIconExecute", &TfrmBaseGene::ViewSmallIconExecute);
  b.Method("ViewListExecute", &TfrmBaseGene::ViewListExecute);
  b.Method("ViewReportExecute", &TfrmBaseGene::ViewReportExecute);
}

}  // namespace nv
