// Layout storage of a format form: the stored layout named FormatName is read from the
// central store onto the standard layout when the designer asks for it; saving writes the
// differences from the standard layout back under an optimistic lock (the record's
// modification counter) and falls back to a local file when the store refuses.
#include <sstream>

#include "framework/BaseGene.h"
#include "framework/SuiteCalls.h"
#include "platform/core/CodePage.h"
#include "platform/core/Format.h"
#include "platform/designer/DreamDesigner.h"
#include "platform/designer/Saveloadform.h"
#include "platform/os/AnsiText.h"
#include "platform/os/FileUtils.h"
#include "platform/rtti/FormText.h"
#include "runtime/LibStrs.h"
#include "voucher/format/VRBaseFmtF.h"

namespace nv {

namespace {

constexpr const char* kSection = "TfrmVRBaseFmt";
constexpr std::size_t kRefusalBytes = 80;
// The charset names swapped in layout text: GB as held by the store, Big5 for kind 2 or code page
// 950.
constexpr const char* kGBCharset = "GB2312_CHARSET";
constexpr const char* kBig5Charset = "CHINESEBIG5_CHARSET";
// Asks the database for the declared length of column NT002 of table WARRANT; FormatNameMaxLength
// reads the answer.
constexpr const char* kNameLengthQuery =
    "select col.length from syscolumns col inner join sysobjects obj on obj.id=col.id where "
    "obj.name = 'WARRANT' AND col.name ='NT002'";

// Kinds 1 and 2 put CHS_ or CHT_ in front of a file name; any other kind has no prefix.
std::string KindPrefix(int uiKind) {
  if (uiKind == 1) return "CHS_";
  if (uiKind == 2) return "CHT_";
  return {};
}

// A format name stands inside a file name: a path separator in it must not lead elsewhere.
std::string FileNamePart(const std::string& name) {
  // Backslash, slash and control characters all become '_', so "A/B" turns into "A_B".
  std::string safe = ReplaceSingleByteChar(name, '\\', '_');
  safe = ReplaceSingleByteChar(safe, '/', '_');
  for (char& c : safe)
    if (static_cast<unsigned char>(c) < ' ') c = '_';
  return safe;
}

std::vector<std::string> SplitLines(const std::string& text) {
  // Both line endings give the same lines because a trailing '\r' is dropped; a last line without
  // a line end still counts, and a final line end adds no empty line.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

Variant WideArray(const std::vector<Variant>& items) {
  // Packs the values into one array and converts its strings to wide text from code page 936
  // before a server call.
  return NVStrToWideString(Variant::ArrayOf(items), 936);
}

// A refusal of the store is shown with at most its first 80 bytes, never half a character.
std::string CutRefusal(const std::string& text) {
  // Counts bytes character by character, two for a lead byte, and stops before a character that
  // would pass 80 bytes: 79 single bytes followed by a double-byte character keep 79. A lead byte
  // that ends the text moves end past the size, which min clips.
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + (IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1);
    if (next > kRefusalBytes) break;
    end = next;
  }
  return text.substr(0, std::min(end, text.size()));
}

}  // namespace

// ---- Names and files ----------------------------------------------------------------------

std::string TfrmVRBaseFmt::LocalFormatFile(const std::string& name) const {
  // The default folder is C_DATA under ClientDir, and an owner's custom voucher folder replaces it
  // unless that is empty or a lone backslash. Example: kind 1, class TfrmX and name "A/B" give the
  // folder plus "CHS_TfrmX_A_B.dat"; an empty name drops the "_" part.
  std::string folder = ClientDir + "C_DATA\\";
  if (IVRFormatOwner* owner = FormatOwner()) {
    const std::string custom = owner->CustomVoucherFolder();
    if (!custom.empty() && custom != "\\") folder = custom;
  }
  std::string file = folder + KindPrefix(UIKind) + ClassName();
  if (!name.empty()) file += "_" + FileNamePart(name);
  return file + ".dat";
}

std::string TfrmVRBaseFmt::BackgroundFileName() const {
  const std::string upper = UpperCase(ClassName());
  // The file name is built from pieces of the upper-cased class name split at "FMT" and "FRM",
  // plus H for a half page or F for a full page and nothing for any other style, under C_DATA with
  // the kind prefix.
  const std::string core = GetToken(GetToken(upper, "FMT", 1), "FRM", 2);
  const std::string tail = GetToken(upper, "FMT", 2);
  std::string style;
  if (QuickRep1->PageStyle == qrHalfPage) style = "H";
  if (QuickRep1->PageStyle == qrFullPage) style = "F";
  return ClientDir + "C_DATA\\" + KindPrefix(UIKind) + core + style + tail + ".emf";
}

void TfrmVRBaseFmt::LoadBackground() {
  // Only kinds 1 and 2 load a background; BackgroundFile is set even when the file is missing, and
  // then the embedded background stays.
  if (UIKind != 1 && UIKind != 2) return;
  BackgroundFile = BackgroundFileName();
  if (!FileExists(BackgroundFile)) return;
  try {
    QuickRep1->Background()->LoadFromFile(BackgroundFile);
  } catch (const std::exception&) {
    // the embedded background stays
  }
}

std::string TfrmVRBaseFmt::DeclaredName(const std::string& line) {
  // Takes the second word before the first colon: "object Label1: TLabel" and "inherited QRLabel3:
  // TQRLabel" both give the component name, and a line with fewer than two words gives empty text.
  const std::string head = Trim(GetToken(line, ":", 1));
  std::istringstream words(head);
  std::string keyword;
  std::string name;
  words >> keyword >> name;
  return Trim(name);
}

// Only blocks opened with "object" count, so these are the components the stored layout creates
// rather than inherited ones; ApplyStoredLayout records them, and SaveFormatToServer writes them
// back as object blocks.
std::vector<std::string> TfrmVRBaseFmt::ObjectNames(const std::string& layoutText) {
  std::vector<std::string> names;
  for (const std::string& line : SplitLines(layoutText)) {
    // only a block that creates a component: a caption mentioning "object" names nothing
    if (Trim(line).rfind("object ", 0) != 0) continue;
    std::string name = DeclaredName(line);
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

// ---- Messages -----------------------------------------------------------------------------

std::string TfrmVRBaseFmt::StorageText(const char* key, const char* defaultText) const {
  // Looks the key up in the form's language section and falls back to defaultText passed through
  // SysText.
  return LangText(kSection, key, SysText(defaultText));
}

TModalResult TfrmVRBaseFmt::ShowStorageMessage(const std::string& text, TMsgDlgType type,
                                               TMsgDlgButtons buttons) {
  return ShowCodeMessage(text, type, buttons);
}

std::string TfrmVRBaseFmt::ConvertUI(const std::string& text) const {
  // Without a converter both directions return the text unchanged; ConvertUI is applied to text
  // being shown or read from the store, and RecoverUI to text going back to it.
  return NvConverter != nullptr ? VarToStr(NvConverter->ConvertUIString(Variant(text))) : text;
}

std::string TfrmVRBaseFmt::RecoverUI(const std::string& text) const {
  return NvConverter != nullptr ? VarToStr(NvConverter->RecoverUIString(Variant(text))) : text;
}

// ---- Loading ------------------------------------------------------------------------------

bool TfrmVRBaseFmt::ReadFormatRecord(const std::string& formatClass, const std::string& name,
                                     Variant& data) {
  // Without an option form that has an application server, no record is reported. The call fills
  // the second argument, returned in data: its first element is the modification counter text and
  // its second the layout text. A record counts only when the call returns a positive number and
  // data has at least two elements.
  TfrmBaseGene* option = OptionForm();
  if (option == nullptr || option->AppServer().IsEmpty()) return false;
  std::vector<Variant> args{WideArray({Variant(formatClass), Variant(name)}), Variant()};
  const Variant result = option->AppServer().CallRef(AppServerCall::GetBlobField, args);
  data = args[1];
  return StrToIntDef(VarToStr(result), 0) > 0 && data.IsArray() && data.ElementCount() >= 2;
}

void TfrmVRBaseFmt::DreamDesigner1LoadChanges(TObject* sender, bool& handled) {
  // Hide runs only when loading succeeded; on any failure the event is still handled and the
  // layout is still marked loaded.
  try {
    LoadBackground();
    LoadFormatFromServer(ClassName(), FormatName);
    Hide();
  } catch (const std::exception&) {
    // a layout that cannot be read leaves the standard one
  }
  handled = true;
  layoutLoaded_ = true;
  // a design run that started before the layout arrived asks about its recovery now
  if (DreamDesigner1 != nullptr && DreamDesigner1->Active()) OfferRecovery();
}

void TfrmVRBaseFmt::LoadFormatFromServer(const std::string& formatClass, const std::string& name) {
  Variant data;
  // No record, or a layout that cannot be applied, ends loading here.
  if (!ReadFormatRecord(formatClass, name, data)) return;
  if (!ApplyStoredLayout(VarToStr(data[data.LowBound() + 1]))) return;
  // Extended SQL is loaded only during a design run whose owner has the SQL builder enabled and
  // whose base SQL is not empty; the owner's six SQL parts go to PrepareExtendedSQL, and the
  // relation wizard runs only when that accepts them.
  const bool designing = DreamDesigner1 != nullptr && DreamDesigner1->Active();
  IVRFormatOwner* owner = FormatOwner();
  if (designing && owner != nullptr && owner->SQLBuilderEnabled() && !IsBaseSQLEmpty()) {
    const Variant parts = owner->SQLParts();
    auto part = [&](int i) { return VarToStr(parts[parts.LowBound() + i]); };
    if (PrepareExtendedSQL(part(0), part(1), part(2), part(3), part(4), part(5))) {
      LoadExtendedSQL(parts, 0);
      RunRelationWizard();
    }
  }
}

bool TfrmVRBaseFmt::ApplyStoredLayout(std::string text) {
  try {
    // Names are collected from the text as stored, before any conversion; GB charset names become
    // Big5 for kind 2 or code page 950, and saving swaps them back.
    for (const std::string& component : ObjectNames(text)) userComponents_->Add(component);
    text = ConvertUI(text);
    if (UIKind == 2 || (NvConverter != nullptr && NvConverter->SysCodePage() == "950"))
      text = SwapStr(text, kGBCharset, kBig5Charset, false);
  } catch (const std::exception& e) {
    MessageBox("Open Standard DFM error!! " + std::string(e.what()), "Open Error", MB_OKCANCEL);
    return false;
  }
  TFormObject layout;
  try {
    // A text that does not parse fails without a message; only a failure while reading the parsed
    // components is shown.
    layout = ParseFormText(text, ClassName());
  } catch (const std::exception&) {
    return false;
  }
  try {
    ReadComponentObject(*this, layout, ClassName());
  } catch (const std::exception& e) {
    MessageBox("Can not read DFM data !!  " + std::string(e.what()), "Open Error", MB_OKCANCEL);
    return false;
  }
  return true;
}

// ---- Saving -------------------------------------------------------------------------------

void TfrmVRBaseFmt::DreamDesigner1SaveChanges(TObject* sender, bool& handled) {
  // SaveOk and Saved start fresh for each run, so declining returns as handled with Saved false
  // and nothing written.
  SaveOk = true;
  Saved = false;
  if (ShowStorageMessage(StorageText("EnssureSave", "你是否想要保存呢?"), mtWarning,
                         {mbYes, mbNo}) != mrYes) {
    handled = true;
    return;
  }
  Hide();
  std::string target = FormatName;
  // Saving under the standard name first asks for another name, and a cancelled prompt aborts with
  // EVRAbort.
  if (UpperCase(FormatName) == kStandardFormat &&
      !AskFormatName(target, StorageText("SaveFormat", "保存凭证格式档"),
                     StorageText("SaveFormatName", "凭证格式档名称"))) {
    SaveOk = false;
    throw EVRAbort();
  }
  try {
    // SaveFormatToServer signals a declined overwrite or a refused lock or write through SaveOk
    // rather than a throw, which the check after the call turns into EVRAbort; its own EVRAbort,
    // from a failed local save, passes through.
    SaveFormatToServer(*this, ClassName(), target);
  } catch (const EVRAbort&) {
    SaveOk = false;
    throw;
  } catch (const std::exception&) {
    ShowStorageMessage(StorageText("SaveFormatError", "保存失败，请检查数据库的设置是否有错!"),
                       mtWarning, {mbOK});
    SaveOk = false;
    throw EVRAbort();
  }
  if (!SaveOk) throw EVRAbort();
  // FormatName takes the new name, and recovery data is dropped, only after a successful save.
  FormatName = target;
  Saved = SaveOk;
  handled = true;
  RemoveRecovery();
}

void TfrmVRBaseFmt::DreamDesigner1ActiveChanged(TObject* sender) {
  // Acts only when the designer stops; starting a run does nothing here.
  if (DreamDesigner1 == nullptr || DreamDesigner1->Active()) return;
  RemoveRecovery();  // the run ended as the user chose: nothing to recover
  if (IVRFormatOwner* owner = FormatOwner()) owner->EndDesign();
}

void TfrmVRBaseFmt::nuSaveClick(TObject* sender) {
  try {
    // Without a designer the save event handler runs directly. An aborted save ends quietly, and
    // the success message appears only when Saved was set.
    if (DreamDesigner1 != nullptr) {
      DreamDesigner1->SaveChanges();
    } else {
      bool handled = false;
      DreamDesigner1SaveChanges(this, handled);
    }
  } catch (const EVRAbort&) {
    return;
  }
  if (Saved)
    ShowStorageMessage(StorageText("SaveFormatOK", "保存格式档成功，当前的格式档名称变为：") +
                           ConvertUI(FormatName),
                       mtInformation, {mbOK});
}

void TfrmVRBaseFmt::nuSaveAsClick(TObject* sender) {
  // AskFormatName refuses the standard name, and FormatName changes only when SaveOk is still true
  // after the save; every exception, including EVRAbort from a failed local save, ends the command
  // quietly.
  try {
    std::string name;
    if (!AskFormatName(name, StorageText("SaveAsFormat", "另存凭证格式档"),
                       StorageText("SaveAsFormatName", "凭证格式档名称")))
      return;
    SaveOk = true;
    SaveFormatToServer(*this, ClassName(), name);
    if (!SaveOk) return;
    RemoveRecovery();
    FormatName = name;
    ShowStorageMessage(
        StorageText("SaveAsFormatOK", "另存格式档成功，当前的格式档名称变为：") + ConvertUI(name),
        mtInformation, {mbOK});
  } catch (const std::exception&) {
  }
}

void TfrmVRBaseFmt::nuSaveLocClick(TObject* sender) {
  // A failed local write is already reported by SaveFormatLocal, so its EVRAbort is dropped here.
  try {
    SaveFormatLocal(FormatName);
  } catch (const EVRAbort&) {
  }
}

void TfrmVRBaseFmt::nuLoadLocClick(TObject* sender) {
  try {
    // Only a No answer stops; the background is reloaded before the name is asked, and the file is
    // found with the same naming LocalFormatFile gives a local save.
    if (ShowStorageMessage(ConvertUI(SysText("是否加载上次保存失败时的修改!")), mtWarning,
                           {mbYes, mbNo}) == mrNo)
      return;
    LoadBackground();
    std::string name;
    if (!AskFormatName(name, SysText("加载本地凭证格式档"), SysText("凭证格式档名称"))) return;
    LoadMyFormFromFile(*this, LocalFormatFile(name));
    Hide();
  } catch (const std::exception&) {
  }
}

bool TfrmVRBaseFmt::AskFormatName(std::string& name, const std::string& caption,
                                  const std::string& prompt) {
  // Starts from the current format name and loops until a name is accepted or the prompt is
  // cancelled, which returns false. The length check counts bytes of the name in its stored form
  // against NameMaxLength, the standard name is refused in any case, and an empty name passes only
  // when the user confirms it.
  std::string value = ConvertUI(FormatName);
  std::string shownCaption = caption;
  std::string shownPrompt = prompt;
  // On code page 950 the caption and prompt are transcoded with kind 2 before they are shown.
  if (NvConverter != nullptr && NvConverter->SysCodePage() == "950") {
    shownCaption = VarToStr(NvConverter->StrTransCode(TConvertKind(2), Variant(caption)));
    shownPrompt = VarToStr(NvConverter->StrTransCode(TConvertKind(2), Variant(prompt)));
  }
  for (;;) {
    if (!InputQuery(shownCaption, shownPrompt, value)) return false;
    name = RecoverUI(value);
    if (static_cast<int>(name.size()) > NameMaxLength) {
      ShowStorageMessage(Format(StorageText("NameLengthError", "自定单据格式名称不可大于 %d 码"),
                                {Variant(NameMaxLength)}),
                         mtWarning, {mbOK});
    } else if (UpperCase(name) == kStandardFormat) {
      ShowStorageMessage(StorageText("PlsNewName", "请输入一个新的凭证格式档名称"), mtWarning,
                         {mbOK});
    } else if (!name.empty()) {
      return true;
    } else if (ShowStorageMessage(
                   StorageText("NameIsBlank", "当前的凭证格式档名称为空白，是否继续保存？"),
                   mtWarning, {mbYes, mbNo}) == mrYes) {
      return true;
    }
  }
}

int TfrmVRBaseFmt::FormatNameMaxLength() {
  TfrmBaseGene* option = OptionForm();
  if (option == nullptr) return 0;
  Variant result;
  // Runs kNameLengthQuery and reads its length column; no option form, an empty result or a
  // failure reading the value gives 0, and a two-dimensional result is read at its first row,
  // column 0.
  option->GetCounterValue(std::string(CounterCall::SimpleSQL),
                          Variant::ArrayOf({Variant(SysText(kNameLengthQuery)), Variant("length")}),
                          result);
  if (!result.IsArray() || result.ElementCount() == 0) return 0;
  try {
    const Variant& first =
        result.DimCount() == 2 ? result.At(result.LowBound(), 0) : result[result.LowBound()];
    return StrToIntDef(VarToStr(first), 0);
  } catch (const std::exception&) {
    return 0;
  }
}

std::string TfrmVRBaseFmt::DifferenceText() {
  return LayoutDifference(*this);
}

void TfrmVRBaseFmt::SaveFormatToServer(TfrmVRBaseFmt& form, const std::string& formatClass,
                                       const std::string& name) {
  TfrmBaseGene* option = OptionForm();
  // Without an application server nothing is written and SaveOk turns false, which the save
  // command then turns into an abort.
  if (option == nullptr || option->AppServer().IsEmpty()) {
    SaveOk = false;
    return;
  }
  Variant record;
  bool isUpdate = false;
  std::string counterText;
  // An existing record needs the user's consent and a lock: the lock call gets the counter, the
  // counter text as read, the class and the name, and a negative answer is a refusal that sends
  // the layout to a local file instead.
  if (ReadFormatRecord(formatClass, name, record)) {
    if (ShowStorageMessage(
            Format(StorageText("FormatExists", "该格式档[%s]已经存在，你是否想要继续保存呢?"),
                   {Variant(ConvertUI(name))}),
            mtWarning, {mbYes, mbNo}) != mrYes) {
      SaveOk = false;
      return;
    }
    const std::string readText = VarToStr(record[record.LowBound()]);
    int counter = StrToIntDef(readText, 0);
    // The counter wraps: read at kMaxFormatCounter, it locks as 0. Example: "7" locks with 7 and
    // writes 8; an unreadable counter counts as 0 and writes 1.
    if (counter == kMaxFormatCounter) counter = 0;
    std::vector<Variant> lock{
        WideArray({Variant(counter), Variant(readText), Variant(formatClass), Variant(name)})};
    if (StrToIntDef(VarToStr(option->AppServer().CallRef(AppServerCall::RunUpdFlagSQL, lock)), -1) <
        0) {
      ShowStorageMessage(
          CutRefusal(StorageText("FormatLockError", "锁定格式档失败，请重新编辑保存！！")),
          mtWarning, {mbOK});
      SaveFormatLocal(name);
      SaveOk = false;
      return;
    }
    counterText = std::to_string(counter + 1);
    isUpdate = true;
  }

  const TCursor cursor = Screen()->Cursor();
  Screen()->SetCursor(crHourGlass);
  // Restores the cursor on every way out of the method, a throw included.
  struct TRestore {
    TCursor cursor;
    ~TRestore() { Screen()->SetCursor(cursor); }
  } restore{cursor};
  const std::string text = form.DifferenceText();
  // The size goes in whole kilobytes, rounded down: 1500 bytes send 1.
  const int sizeKb = static_cast<int>(text.size() / 1024);
  TStringList written;
  for (const std::string& line : SplitLines(text)) written.Add(line);
  std::vector<std::string> kept = GetMyNeedProp(written);
  std::vector<Variant> lines;
  // Lines of components the stored layout created go back as object blocks, so a later load
  // creates them again; every line is recovered from the display text and its Big5 charset names
  // go back to GB, the reverse of ApplyStoredLayout.
  for (std::string& line : kept) {
    if (UserComponents()->IndexOf(DeclaredName(line)) >= 0)
      line = SwapStr(line, "inherited", "object", true);
    line = SwapStr(RecoverUI(line), kBig5Charset, kGBCharset, true);
    lines.emplace_back(line);
  }
  IVRFormatOwner* owner = FormatOwner();
  const std::string group = owner != nullptr ? owner->UserGroup() : std::string();
  // The two records differ in layout: an update sends an empty group and the next counter, an
  // insert sends the user group and an empty slot, in another order.
  Variant info =
      isUpdate
          ? WideArray({Variant(CompanyCode), Variant(UserId), Variant(""), Variant(counterText),
                       Variant(formatClass), Variant(name), Variant(ExtensionSettings())})
          : WideArray({Variant(CompanyCode), Variant(UserId), Variant(group), Variant(formatClass),
                       Variant(name), Variant(""), Variant(ExtensionSettings())});
  std::vector<Variant> args{Variant(isUpdate), Variant::ArrayOf(lines), info, Variant(sizeKb)};
  int stored = 0;
  try {
    stored =
        StrToIntDef(VarToStr(option->AppServer().CallRef(AppServerCall::RunInsUpdSQL, args)), -1);
  } catch (const std::exception&) {
    return;  // the call itself failed: nothing is reported, SaveOk stays
  }
  // A negative answer is a refusal: it is shown cut to 80 bytes, the layout is written to a local
  // file, and SaveOk turns false.
  if (stored < 0) {
    ShowStorageMessage(
        CutRefusal(isUpdate
                       ? StorageText("RefreshFormatError", "更新格式档失败，请重新编辑保存！！")
                       : StorageText("SaveFormatError", "保存格式档失败，请重新编辑保存！！")),
        mtWarning, {mbOK});
    SaveFormatLocal(name);
    SaveOk = false;
    return;
  }
  // Only a newly inserted format is added to the owner's list of stored formats.
  if (!isUpdate && owner != nullptr) owner->AddStoredFormat(name);
}

void TfrmVRBaseFmt::SaveFormatLocal(const std::string& name) {
  // Hides the form before writing; a failed write is reported here and ends the save with
  // EVRAbort.
  Hide();
  try {
    SaveMyFormToFile(*this, LocalFormatFile(name));
  } catch (const std::exception&) {
    ShowStorageMessage(
        ConvertUI(SysText("保存本地文件失败，请检查自定义凭证路径是否存在或是否有权限写入!")),
        mtWarning, {mbOK});
    SaveOk = false;
    throw EVRAbort();
  }
}

}  // namespace nv
