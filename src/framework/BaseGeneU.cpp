/*
 * Provides the form's shared services: numbered messages and their logs, the server connection,
 * service objects obtained from a manager object, a cache of system parameters, validator queries,
 * date and lookup windows, code-page handling of data-set fields, and a program's server-side
 * library. Several outside calls go through Guarded, so a failing call yields a fallback Variant
 * instead of an exception. Data going out passes through ToServer, and answers come back through
 * FromServer. CreateServiceObjects has to run before parameters, messages, queries and lookups,
 * since those test counter_, validator_, manager_ or lookupWindow_ first. Every logged reference
 * stays in messageLog_, and SetupConnection refuses to connect while it holds anything.
 */
#include "framework/BaseGeneU.h"

#include <algorithm>

#include "framework/BaseGene.h"
#include "framework/SuiteCalls.h"
#include "platform/com/ComObj.h"
#include "platform/core/CodePage.h"
#include "platform/core/DateUtils.h"
#include "platform/core/Format.h"
#include "platform/core/SysUtils.h"
#include "platform/os/FileUtils.h"
#include "platform/os/Modules.h"
#include "platform/rtti/StringList.h"
#include "runtime/BatonINI.h"
#include "runtime/LibStrs.h"
#include "runtime/NVDownLoadNewFileU.h"

namespace nv {

namespace {

// Uses the same section as BaseGene.cpp, so both files share one set of translated texts.
constexpr const char* kSection = "TfrmBaseGene";
// A message takes at most ten arguments: extra ones in a reference are dropped, and missing ones
// are filled with empty strings.
constexpr int kMaxMessageArguments = 10;
// Posted to the active control after each dialog closes.
constexpr unsigned WM_LBUTTONUP = 0x0202;
// The first DLL folder whose upper-cased path contains this text is the fallback folder for server
// libraries.
constexpr const char* kServerPackageFolder = "S_PKG";

// Runs an outside call; a failure leaves the fallback.
template <class F>
Variant Guarded(F&& call, Variant fallback = Variant()) {
  try {
    return call();
  } catch (const std::exception&) {
    return fallback;
  }
}

std::vector<Variant> ArgumentSlots(const std::vector<std::string>& arguments) {
  std::vector<Variant> slots(kMaxMessageArguments, Variant(std::string()));
  for (std::size_t i = 0; i < arguments.size() && i < slots.size(); ++i) slots[i] = arguments[i];
  return slots;
}

// The text with its ten argument places filled; a text that does not fit them keeps its
// places and lists the arguments below it.
std::string FillMessage(const std::string& text, const std::vector<std::string>& arguments) {
  // For example, a text whose place does not suit its argument makes Format throw. The result is
  // then the text, a carriage return, and all ten slots each followed by ";".
  std::vector<Variant> slots = ArgumentSlots(arguments);
  try {
    return Format(text, slots);
  } catch (const std::exception&) {
    std::string listed = text + "\r";
    for (const Variant& slot : slots) listed += VarToStr(slot) + ";";
    return listed;
  }
}

// Returns the enum name, such as mbOK. ShowDialog strips the first two letters to look up a
// translated caption.
std::string ButtonName(TMsgDlgBtn button) {
  return NvEnumInfo(static_cast<const TMsgDlgBtn*>(nullptr)).Name(static_cast<int>(button));
}

std::string JoinRow(const Variant& row, bool allColumns, const std::string& separator) {
  if (!row.IsArray()) return VarToStr(row);
  std::string joined;
  // Without allColumns only the first four columns are used. For example, the row A,B,C,D,E joined
  // with "-" gives "A-B-C-D".
  int last = allColumns ? row.HighBound() : std::min(row.HighBound(), row.LowBound() + 3);
  for (int i = row.LowBound(); i <= last; ++i) {
    if (i > row.LowBound()) joined += separator;
    joined += VarToStr(row[i]);
  }
  return joined;
}

std::vector<std::string> RowColumns(const Variant& row, bool allColumns) {
  if (!row.IsArray()) return {VarToStr(row)};
  std::vector<std::string> columns;
  int last = allColumns ? row.HighBound() : std::min(row.HighBound(), row.LowBound() + 3);
  for (int i = row.LowBound(); i <= last; ++i) columns.push_back(VarToStr(row[i]));
  return columns;
}

// Returns the nearest enclosing panel only when the control is one of its three inner controls.
// Any other control under a panel gives null; the search does not go further out.
TSelectPanel* PanelOfInnerControl(TWinControl* control) {
  for (TControl* c = control != nullptr ? control->Parent() : nullptr; c != nullptr;
       c = c->Parent()) {
    if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
      bool inner =
          control == panel->ListBox || control == panel->edBegin || control == panel->edFinal;
      return inner ? panel : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Shared rules

TMessageReference ParseMessageReference(const std::string& reference) {
  // A reference reads as type;number;arguments. For example, "W;000002;Label;9;10" gives type W,
  // number 000002 and three arguments.
  TMessageReference ref;
  std::string rest = reference;
  ref.Type = CutToken(rest, ";");
  ref.Number = CutToken(rest, ";");
  while (!rest.empty() && ref.Arguments.size() < kMaxMessageArguments)
    ref.Arguments.push_back(CutToken(rest, ";"));
  return ref;
}

TMsgDlgType DialogTypeOf(const std::string& messageType) {
  const std::string t = UpperCase(messageType);
  if (t == "C" || t == "D" || t == "W") return mtWarning;
  if (t == "E") return mtError;
  if (t == "I") return mtInformation;
  if (t == "Q") return mtConfirmation;
  return mtCustom;
}

TMsgDlgButtons DialogButtonsOf(const std::string& messageType) {
  const std::string t = UpperCase(messageType);
  // These are the buttons used when a caller passes none: OK and Cancel for C, Q and W, Yes, No
  // and Cancel for D, and OK otherwise.
  if (t == "C" || t == "Q" || t == "W") return mbOKCancel;
  if (t == "D") return mbYesNoCancel;
  return {mbOK};
}

std::string HelpNumberOf(const std::string& programCode) {
  // The number is built from the code's fourth and fifth letters and its last two characters. For
  // example, ABCR12 gives 1, 2, 12, 0000, that is 12120000, and ABCAB12 gives 63120000. Any other
  // letter, or a code that is too short, gives an empty number, and ShowHelp then does nothing.
  const std::string code = UpperCase(programCode);
  if (code.size() < 4) return {};
  char c4 = code[3];
  std::string number = "1";
  char kind = c4;
  if (c4 == 'A' || c4 == 'M') {
    if (code.size() < 5) return {};
    number = c4 == 'A' ? "6" : "8";
    kind = code[4];
  }
  if (kind == 'B') {
    number += "3";
  } else if (kind == 'R') {
    number += "2";
  } else {
    return {};
  }
  return number + code.substr(code.size() - 2) + "0000";
}

// ---------------------------------------------------------------------------------------
// Connection

bool TfrmBaseGene::SetupConnection() {
  if (MainMidas == nullptr) return false;
  MainMidas->Close();
  // Any reference logged earlier is shown again and the connection is refused.
  if (!messageLog_.empty()) {
    ShowMessages(messageLog_);
    return false;
  }
  TBatonIniC ini;
  const Variant& servers = ini.ServerList();
  // The INI list is two-dimensional, and its first server entry gives the address and port.
  // Without such a list the component keeps its own address.
  if (servers.IsArray() && servers.DimCount() == 2) {
    const int first = servers.LowBound(2);
    MainMidas->SetAddress(VarToStr(servers.At(servers.LowBound(1), first)));
    MainMidas->SetPort(servers.At(servers.LowBound(1) + 1, first).AsInteger());
    MainMidas->SetObjectBroker(nullptr);
  }
  // Security is set whether or not a server list was found.
  MainMidas->Security() = {ini.InstallationKey(), NativePath(ini.Certificate())};
  return true;
}

bool TfrmBaseGene::ConnectServer() {
  if (MainMidas == nullptr) return false;
  try {
    // State is reset first, so a failed connect leaves no server and localServer_ false.
    // FormDestroy reads that flag to decide whether to close MainMidas.
    appServer_ = Variant();
    localServer_ = false;
    if (MainMidas->Connected()) MainMidas->Close();
    if (IsLocalAddress(MainMidas->Address())) {
      // the server object lives in this process: no socket, the form holds it
      Variant server = CreateOleObject(MainMidas->ServerName());
      MainMidas->SetAppServer(server);
      appServer_ = server;
      localServer_ = true;
    } else {
      MainMidas->Open();
      appServer_ = MainMidas->AppServer();
    }
    return true;
  } catch (const std::exception& e) {
    LogError(e.what());
    return false;
  }
}

Variant TfrmBaseGene::CreateLocalObject(std::string_view progID) {
  // Returns an empty Variant when the object cannot be created.
  return Guarded([&] { return CreateOleObject(progID); });
}

// ---------------------------------------------------------------------------------------
// Service objects and system parameters

void TfrmBaseGene::CreateServiceObjects() {
  // Only a stand-alone program creates its own manager; otherwise manager_ is used as it stands. A
  // failing call leaves counter_ or validator_ empty.
  if (standAlone_ && !manager_.IsObject())
    manager_ = CreateLocalObject(SuiteProgID::WorkCenterManager);
  counter_ = Guarded([&] { return manager_.Call(ServiceCall::Com_Counter); });
  std::string ignored;
  // An empty name fills the parameter cache and the value is discarded. This needs counter_, so it
  // must come after the line above.
  GetSysParam("", ignored);
  companyCaption_ = SysParam("NVT002");
  validator_ = Guarded([&] { return manager_.Call(ServiceCall::Com_Validator); });
}

void TfrmBaseGene::CreateLookupWindowObject() {
  // The lookup window is created only when serviceFlags_ carries kLookupWindowFlag. Without it,
  // PickDate keeps the typed text and lookups come back empty.
  if ((serviceFlags_ & kLookupWindowFlag) == 0) return;
  lookupWindow_ = Guarded([&] { return manager_.Call(ServiceCall::Com_F2Window); });
}

void TfrmBaseGene::FillSysParamCache() {
  if (!counter_.IsObject()) return;
  if (!sysParams_) sysParams_ = std::make_unique<TStringList>();
  try {
    // GetSysInfo answers a two-dimensional array with one entry per parameter along dimension 2,
    // holding the name and the value in its first two rows. Each entry becomes a name=value line.
    Variant info = counter_.Call(CounterCall::GetSysInfo, {Variant(companyCode_)});
    // A non-array answer keeps the old cache, because Clear runs only after this check.
    if (!info.IsArray() || info.DimCount() != 2) return;
    sysParams_->Clear();
    const int names = info.LowBound(1);
    for (int i = info.LowBound(2); i <= info.HighBound(2); ++i)
      sysParams_->Add(VarToStr(info.At(names, i)) + "=" + VarToStr(info.At(names + 1, i)));
  } catch (const std::exception&) {
    // an unreadable cache answers every name with its default
  }
}

std::string TfrmBaseGene::DefaultSysParam(const std::string& upperName) const {
  // Only SYS007 to SYS010 have defaults: English names under code page 437, and the Chinese
  // defaults through SysText otherwise. Every other name defaults to empty.
  static const char* kNames[] = {"SYS007", "SYS008", "SYS009", "SYS010"};
  static const char* kChinese[] = {"商品分类方式一", "商品分类方式二", "商品分类方式三",
                                   "商品分类方式四"};
  static const char* kEnglish[] = {"Inv.Cate.1", "Inv.Cate.2", "Inv.Cate.3", "Inv.Cate.4"};
  for (int i = 0; i < 4; ++i) {
    if (upperName != kNames[i]) continue;
    return InterfaceCodePage() == "437" ? std::string(kEnglish[i]) : SysText(kChinese[i]);
  }
  return {};
}

void TfrmBaseGene::GetSysParam(const std::string& name, std::string& value) {
  // Names match without regard to case. An empty name refreshes the cache and gives no value, and
  // a name that is missing or has an empty value gets its default. On a translated form the value,
  // defaults included, is converted from the server's encoding.
  value.clear();
  if (name.empty()) {
    FillSysParamCache();
  } else if (sysParams_) {
    for (int i = 0; i < sysParams_->Count(); ++i) {
      if (SameText(sysParams_->Names(i), name)) {
        value = sysParams_->ValueFromIndex(i);
        break;
      }
    }
  }
  if (value.empty()) value = DefaultSysParam(UpperCase(name));
  if (Translated()) value = VarToStr(FromServer(Variant(value)));
}

std::string TfrmBaseGene::SysParam(const std::string& name) {
  std::string value;
  GetSysParam(name, value);
  return value;
}

int TfrmBaseGene::DateTypeParam() {
  // Returns 1 when Sys001 is missing or not a number. PickDate sends whether the value is above 3.
  return StrToIntDef(Trim(SysParam("Sys001")), 1);
}

std::string TfrmBaseGene::DateSeparatorParam() {
  std::string separator = SysParam("Sys002");
  // A slash is used when Sys002 is empty.
  return separator.empty() ? "/" : separator;
}

Variant TfrmBaseGene::FromServer(const Variant& value) const {
  // Answers are converted only on a translated form with a converter, and are returned unchanged
  // otherwise.
  if (!Translated() || NvConverter == nullptr) return value;
  return NvConverter->ConvertDataString(value);
}

Variant TfrmBaseGene::ToServer(const Variant& value) const {
  // Outgoing data is recovered whenever a converter exists, whether or not the form is translated.
  return NvConverter != nullptr ? NvConverter->RecoverDataString(value) : value;
}

// ---------------------------------------------------------------------------------------
// Validator

bool TfrmBaseGene::QueryServer(const std::string& table, const std::string& number, bool query,
                               Variant& result, const Variant& parameters) {
  // Parameters are converted before the validator test. With query set the call is QueryData,
  // otherwise CheckValue. The answer comes back by reference in the fifth argument and is
  // converted, while the call's boolean is returned. A missing validator or a throwing call
  // returns false and leaves result untouched.
  Variant sent = ToServer(parameters);
  if (!validator_.IsObject()) return false;
  try {
    // dataRights_ is set on the validator again before every query.
    validator_.Set(ValidatorCall::BaseLimited, Variant(dataRights_));
  } catch (const std::exception&) {
    // a validator without data rights still answers
  }
  try {
    std::vector<Variant> args{Variant(table), Variant(number), Variant(databaseName_), sent,
                              Variant()};
    Variant ok =
        validator_.CallRef(query ? ValidatorCall::QueryData : ValidatorCall::CheckValue, args);
    result = FromServer(args[4]);
    return ok.AsBoolean();
  } catch (const std::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Messages

void TfrmBaseGene::ShowMessages(const std::string& reference) {
  // leaving the form by Cancel raises no message of a field it leaves
  if (btnCancel != nullptr && ActiveControl() == btnCancel) return;
  // An empty reference clears both logs.
  if (reference.empty()) {
    messageLog_.clear();
    textLog_.clear();
    return;
  }
  // Every reference is logged here, shown or not, which makes a later SetupConnection refuse to
  // connect.
  messageLog_ += reference + "; ";
  TMessageReference ref = ParseMessageReference(reference);
  // A number of 0, or one that is not numeric, makes the reference unnumbered.
  const bool numbered = StrToIntDef(ref.Number, 0) > 0;
  std::string text;
  if (numbered) {
    GetMessageText(ref.Type, ref.Number, text);
    text = FillMessage(text, ref.Arguments);
  } else {
    // a free text (number -1) is logged as written, never looked up or shown
    for (std::size_t i = 0; i < ref.Arguments.size(); ++i)
      text += (i > 0 ? ";" : "") + ref.Arguments[i];
  }
  // A text that textLog_ already contains is not added again.
  if (!text.empty() && textLog_.find(text) == std::string::npos) textLog_ += text + "; ";
  // Shown with OK only, whatever the type. ShowDialog may still suppress it during silent checks.
  if (numbered) ShowDialog(text, DialogTypeOf(ref.Type), {mbOK});
}

// Follows the same Cancel and blank rules as ShowMessages, where a text of only spaces clears both
// logs. The text is never shown, only logged, together with an E;-1 entry.
void TfrmBaseGene::LogError(const std::string& text) {
  if (btnCancel != nullptr && ActiveControl() == btnCancel) return;
  if (Trim(text).empty()) {
    messageLog_.clear();
    textLog_.clear();
    return;
  }
  messageLog_ += "E;-1; ";
  if (textLog_.find(text) == std::string::npos) textLog_ += text + "; ";
}

void TfrmBaseGene::GetMessageText(const std::string& type, const std::string& number,
                                  std::string& text) {
  // With no manager, or when the call fails, the text is a fixed English fallback naming the type
  // and ID. Either way it is converted for the interface when a converter exists.
  Variant found;
  if (manager_.IsObject()) {
    found = Guarded([&] {
      return manager_.Call(ServiceCall::GetMessage, {Variant(type), Variant(number)});
    });
  }
  if (found.IsEmpty())
    found = Format("Can not Get Message\rType= %s, ID= %s ", {Variant(type), Variant(number)});
  text = VarToStr(NvConverter != nullptr ? NvConverter->ConvertDataString(found) : found);
}

TModalResult TfrmBaseGene::ShowMessageById(const std::string& type, const std::string& number,
                                           TMsgDlgButtons buttons,
                                           const std::vector<Variant>& arguments) {
  // Leaves both logs alone, unlike ShowMessages. For example, type D with no buttons given offers
  // Yes, No and Cancel.
  std::string text;
  GetMessageText(type, number, text);
  std::vector<std::string> args;
  for (const Variant& a : arguments) args.push_back(VarToStr(a));
  text = FillMessage(text, args);
  if (buttons.Empty()) buttons = DialogButtonsOf(type);
  return ShowDialog(text, DialogTypeOf(type), buttons);
}

TModalResult TfrmBaseGene::ShowDialog(const std::string& text, TMsgDlgType type,
                                      TMsgDlgButtons buttons) {
  // while a page change checks its fields only errors reach the user
  if (silentChecks_ && type != mtError) return mrNone;
  TDialogRequest request;
  request.Kind = dkMessageDlg;
  request.Caption = Caption();
  request.Text = text;
  std::vector<Variant> captions;
  // Buttons are walked in enum order up to mbHelp. Outside code page 437, each one also gets a
  // converted caption, in the same order as the names.
  for (int b = 0; b <= static_cast<int>(mbHelp); ++b) {
    auto button = static_cast<TMsgDlgBtn>(b);
    if (!buttons.Contains(button)) continue;
    request.Buttons.push_back(ButtonName(button));
    if (InterfaceCodePage() != "437" && NvConverter != nullptr)
      captions.push_back(
          NvConverter->ConvertUIString(Variant(GetCHTButtonCaption(ButtonName(button).substr(2)))));
  }
  request.DefaultResult = ButtonResult(DefaultButton(buttons));
  request.Fields["DlgType"] =
      Variant(NvEnumInfo(static_cast<const TMsgDlgType*>(nullptr)).Name(static_cast<int>(type)));
  if (!captions.empty()) request.Fields["ButtonCaptions"] = Variant::ArrayOf(captions);
  TFont font;
  // The charset of the interface font for the current UI kind goes with the request.
  TCodeConverter::SetUIFont(static_cast<TConvertKind>(UIFontKind()), font);
  request.Fields["FontCharset"] = Variant(static_cast<int>(font.Charset()));
  TModalResult result = Interaction().Ask(request).ModalResult;
  // After the dialog a button-up is posted to the active control. After an error, focus returns to
  // the last focused control if it can take it.
  if (TWinControl* active = ActiveControl()) PostMessage(active->Handle(), WM_LBUTTONUP, 0, 0);
  if (type == mtError && lastFocused_ != nullptr && lastFocused_->CanFocus())
    lastFocused_->SetFocus();
  return result;
}

// ---------------------------------------------------------------------------------------
// Help and lookups

bool TfrmBaseGene::ShowHelp() {
  // Returns true once a help number exists, whether or not the manager call succeeds. The request
  // holds the code's first three letters and the number.
  const std::string number = HelpNumberOf(programCode_);
  if (number.empty()) return false;
  Variant request = Variant::ArrayOf({Variant(programCode_.substr(0, 3)), Variant(number)});
  Guarded([&] { return manager_.Call(ServiceCall::CallHelp, {request}); });
  return true;
}

void TfrmBaseGene::OpenLookup(Word key, TWinControl* control) {
  // Focus moves to the control first. At this level only the print date edit has a lookup, which
  // is the date picker.
  if (control == nullptr) return;
  if (control->CanFocus()) control->SetFocus();
  if (control == edPrintDate) {
    std::string picked;
    PickDate(edPrintDate->Text(), picked);
    edPrintDate->SetText(picked);
  }
}

void TfrmBaseGene::PickDate(const std::string& text, std::string& result) {
  // without a picker the field keeps what the user typed
  result = text;
  if (!lookupWindow_.IsObject()) return;
  const int dateType = DateTypeParam();
  // The picker starts at the typed text when it is eight characters long, and at today as yyyymmdd
  // otherwise; a four-character text therefore starts at today.
  std::string start = text.size() == 8 ? text : FormatDateTime("yyyymmdd", Date());
  Variant request =
      Variant::ArrayOf({Variant(dateType > 3), Variant(start), Variant(databaseName_)});
  std::string picked = Trim(
      VarToStr(Guarded([&] { return lookupWindow_.Call(LookupCall::ShowInputDay, {request}); })));
  // An empty answer, such as a failed call, keeps the typed text. Otherwise the result is
  // formatted by the date type and separator parameters.
  if (picked.empty()) return;
  result = DateToString(TransDateIn(picked), dateType, DateSeparatorParam());
}

void TfrmBaseGene::FetchLookupData(const std::string& table, const std::string& windowNumber,
                                   Variant& result, bool multi, const std::string& condition,
                                   const Variant& parameters) {
  result = Variant();
  if (!lookupWindow_.IsObject()) return;
  Variant request = Variant::Array(0, 19);
  // Slots are filled by position from 0 to 18. The parameters and the condition are recovered for
  // the server, while the form handle, the rights and the manager object go along as they are.
  request[0] = table;
  request[1] = windowNumber;
  request[2] = ToServer(parameters);
  request[3] = multi;
  request[4] = ToServer(Variant(condition));
  request[5] = companyCode_;
  request[6] = databaseName_;
  request[7] = static_cast<int>(Handle());
  request[8] = 1;
  request[9] = false;
  request[10] = kHostInteger;
  request[11] = request[12] = request[13] = std::string();
  request[14] = Variant(dataRights_);
  request[15] = rightsFlagA_;
  request[16] = rightsFlagB_;
  request[17] = manager_;
  request[18] = userID_;
  // A throwing call is logged and leaves result empty.
  try {
    result = FromServer(lookupWindow_.Call(LookupCall::F2GetData, {request}));
  } catch (const std::exception& e) {
    LogError(e.what());
    result = Variant();
  }
}

void TfrmBaseGene::LookupIntoPanel(TWinControl* control, const std::string& table, bool allColumns,
                                   const std::string& condition, const Variant& parameters,
                                   const std::string& windowNumber) {
  // Only a panel's ListBox, edBegin or edFinal is accepted. Any other control shows an error and
  // returns.
  TSelectPanel* panel = PanelOfInnerControl(control);
  if (panel == nullptr) {
    ShowDialog(LangText(kSection, "sBBM",
                        SysText("同学, 你吗帮帮忙, 这个 Procedure 是专门给TSelectPanel元件用的!")),
               mtError, {mbOK});
    return;
  }
  Variant rows;
  // The list box asks for several rows and adds each one. With the Discard separator a row becomes
  // one joined text; without it the row goes in as separate columns.
  if (control == panel->ListBox) {
    FetchLookupData(table, windowNumber, rows, true, condition, parameters);
    if (!rows.IsArray()) return;
    for (int i = rows.LowBound(); i <= rows.HighBound(); ++i) {
      if (panel->UseDiscard())
        panel->ListBox->AddItem({JoinRow(rows[i], allColumns, panel->Discard())});
      else
        panel->ListBox->AddItem(RowColumns(rows[i], allColumns));
    }
    return;
  }
  // An edit asks for a single answer, and an empty or Null answer changes nothing.
  FetchLookupData(table, windowNumber, rows, false, condition, parameters);
  if (rows.IsEmpty() || rows.IsNull()) return;
  // the chosen row: the answer itself, or the first row of an answer that lists rows
  const Variant& row = rows.IsArray() && rows.ElementCount() > 0 && rows[rows.LowBound()].IsArray()
                           ? rows[rows.LowBound()]
                           : rows;
  std::string text;
  // With Discard the row is joined (first four columns unless allColumns is set). Without it only
  // the first column is written, so the row A01,Name gives "A01".
  if (panel->UseDiscard())
    text = JoinRow(row, allColumns, panel->Discard());
  else
    text = row.IsArray() ? (row.ElementCount() > 0 ? VarToStr(row[row.LowBound()]) : "")
                         : VarToStr(row);
  control->SetText(text);
}

void TfrmBaseGene::FillPhrase(TWinControl* control) {
  // An empty phrase, such as from a failed call, leaves the control's text as it is.
  if (control == nullptr || !lookupWindow_.IsObject()) return;
  Variant phrase = Guarded([&] {
    return lookupWindow_.Call(LookupCall::GetPhrase, {Variant(userID_), Variant(databaseName_),
                                                      Variant(static_cast<int>(Handle()))});
  });
  std::string text = VarToStr(FromServer(phrase));
  if (!text.empty()) control->SetText(text);
}

void TfrmBaseGene::GetCounterValue(const std::string& name, const Variant& parameters,
                                   Variant& result) {
  // The counter name is upper-cased. The parameters go as given, and the answer is converted from
  // the server.
  result = Variant();
  if (!counter_.IsObject()) return;
  Variant context = Variant::ArrayOf({Variant(companyCode_), Variant(databaseName_)});
  result = FromServer(Guarded([&] {
    return counter_.Call(CounterCall::GetCounter, {Variant(UpperCase(name)), parameters, context});
  }));
}

// ---------------------------------------------------------------------------------------
// Data sets

void TfrmBaseGene::HookDataSetFields() {
  // Each owned client data set has its field labels converted for the interface. String fields get
  // handlers that convert text on display and recover it on entry, and handlers that are already
  // assigned are kept. The lambdas hold the converter pointer, so the converter must outlive these
  // data sets.
  if (NvConverter == nullptr) return;
  const TCodeConverter* converter = NvConverter;
  const std::vector<TComponent*> owned = Components();
  for (TComponent* component : owned) {
    auto* dataSet = dynamic_cast<TwwClientDataSet*>(component);
    if (dataSet == nullptr) continue;
    dataSet->DisableControls();
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
      TField& field = dataSet->Fields(i);
      field.SetDisplayLabel(VarToStr(converter->ConvertUIString(Variant(field.DisplayLabel()))));
      if (!field.IsStringField()) continue;
      if (!field.OnGetText) {
        field.OnGetText = [converter](TField* f, std::string& text, bool) {
          text = VarToStr(converter->ConvertUIString(Variant(f->AsString())));
        };
      }
      if (!field.OnSetText) {
        field.OnSetText = [converter](TField* f, const std::string& text) {
          f->SetAsString(VarToStr(converter->RecoverUIString(Variant(text))));
        };
      }
    }
    dataSet->EnableControls();
  }
}

// ---------------------------------------------------------------------------------------
// A program's server-side library

bool TfrmBaseGene::ServerModuleCandidate(const std::string& folder, const std::string& moduleCode,
                                         std::string& library) {
  // For example, the code ABCD12 looks for ABCD12S.DLL in the folder, and that file must already
  // exist. Its lower-case name is looked up in the manager's file list so UpdateFileFromList can
  // refresh it. A failed update is logged and rejects this folder, and library is set only on
  // success.
  std::string candidate = IncludeTrailingPathDelimiter(folder) + moduleCode + "S.DLL";
  if (!FileExists(LibraryFileFor(candidate))) return false;
  std::string entry = VarToStr(Guarded([&] {
    Variant names = Variant::ArrayOf({Variant(LowerCase(ExtractFileName(candidate)))});
    return manager_.Call(ServiceCall::GetFileList, {names});
  }));
  std::string message;
  if (!UpdateFileFromList(entry, LibraryFileFor(candidate), message, true)) {
    LogError(message);
    return false;
  }
  library = candidate;
  return true;
}

bool TfrmBaseGene::CallServerModule(const std::string& library, const Variant& request) {
  // The library is loaded for this one request and freed before returning. A library without the
  // controller entry counts as done, and the controller is freed while the library is still
  // loaded.
  HMODULE module = LoadLibrary(library);
  if (module == nullptr) return false;
  bool done = true;
  auto entry = reinterpret_cast<TGetSvrController>(GetProcAddress(module, kServerControllerEntry));
  if (entry != nullptr) {
    TDLLSvrController* controller = nullptr;
    try {
      controller = entry();
      controller->RunRequest(request);
      Variant text;
      controller->GetMessageText(text);
      // The controller's message text is logged, so an empty text clears both logs.
      LogError(VarToStr(text));
    } catch (const std::exception& e) {
      LogError(e.what());
      done = false;
    }
    if (controller != nullptr) controller->Free();
  }
  FreeLibrary(module);
  return done;
}

bool TfrmBaseGene::RunServerModule(const std::string& t1, const std::string& moduleCode,
                                   const std::string& t2, int n, const Variant& p,
                                   const std::string& t3, const std::string& mode,
                                   const std::string& t4, const std::string& t5,
                                   const std::string& t6, const std::string& t7) {
  // Pending messages are processed first. The retry prompt is installed before any download can
  // happen during the folder search.
  Application()->ProcessMessages();
  // the prompt outlives this form: it asks through the platform's dialog alone
  SetDownloadRetryPrompt([](const std::string& failure) {
    return MessageDlg(failure, mtError, {mbAbort, mbRetry}) == mrRetry;
  });
  std::vector<std::string> folders;
  TBatonIniS().GetDLLPath(folders);
  std::string library;
  std::string packageFolder;
  // Folders are tried in order, and the first whose name contains S_PKG is remembered. If none
  // yields the library, that folder, or the first folder when none matched, is tried once more.
  for (const std::string& folder : folders) {
    if (packageFolder.empty() && UpperCase(folder).find(kServerPackageFolder) != std::string::npos)
      packageFolder = folder;
    if (ServerModuleCandidate(folder, moduleCode, library)) break;
  }
  if (library.empty()) {
    if (packageFolder.empty() && !folders.empty()) packageFolder = folders.front();
    if (packageFolder.empty() || !ServerModuleCandidate(packageFolder, moduleCode, library))
      return false;
  }
  Variant request;
  // Any mode other than B, in any case, sends a twelve-element request that includes the
  // upper-cased mode, conditionsCollected_ and the interface code page. Mode B sends a
  // seven-element request in its own order.
  if (UpperCase(mode) != "B") {
    request =
        Variant::ArrayOf({Variant(t1), Variant(t7), Variant(t6), Variant(t5), Variant(t3), p,
                          Variant(n), Variant(UpperCase(mode)), Variant(t2), Variant(kHostInteger),
                          Variant(conditionsCollected_), Variant(InterfaceCodePage())});
  } else {
    request = Variant::ArrayOf({Variant(t1), Variant(t6), Variant(t5), p, Variant(t3), Variant(t2),
                                Variant(kHostInteger)});
  }
  // Returns false when no library is found, when the library cannot be loaded, or when the
  // controller throws.
  return CallServerModule(library, request);
}

}  // namespace nv
