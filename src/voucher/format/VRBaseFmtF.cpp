/*
 * Implements the format form's lifecycle, its keyboard shortcuts, its binding to the owning option
 * form's server, and the forwarding of print-count raises. FormCreate sets the delivery defaults,
 * the client folder and the vocabulary, and creates two of the string lists; FormDestroy releases
 * them. IncreasePrintCount either sends a raise at once or queues it while collectPrintCounts_ is
 * set, and SendCollectedPrintCounts later merges runs of the queue into fewer server calls. The
 * report events reset and count rendered pages for each rendering. NV_PUBLISH registers, by name,
 * the fields and handlers that the form text refers to.
 */
#include "voucher/format/VRBaseFmtF.h"

#include "framework/BaseGene.h"
#include "framework/SuiteCalls.h"
#include "platform/designer/DreamDesigner.h"
#include "platform/report/QRProgress.h"
#include "runtime/BatonINI.h"
#include "runtime/LibStrs.h"

NV_FORM_TEXT_DECLARE(VRBaseFmtF)

namespace nv {

namespace {

// Starting value of PictureDPI; FormCreate sets it on every new form.
constexpr int kResolutionAtCreation = 96;
// Index of the only vocabulary entry that is trimmed; every other entry keeps the memo line as it
// is, spaces included.
constexpr int kBlankVocabularyLine = 15;

}  // namespace

// sysParams_ and companyList_ exist from construction, so SysParam and their accessors work before
// FormCreate. recipients_ and userComponents_ are created only in FormCreate.
TfrmVRBaseFmt::TfrmVRBaseFmt(TComponent* owner)
    : TNVForm(owner),
      sysParams_(std::make_unique<TStringList>()),
      companyList_(std::make_unique<TStringList>()) {}

TfrmVRBaseFmt::~TfrmVRBaseFmt() = default;

// dynamic_cast yields nullptr when there is no owner or the owner is another kind of form, and
// every caller in this file checks for that.
TfrmBaseGene* TfrmVRBaseFmt::OptionForm() const {
  return dynamic_cast<TfrmBaseGene*>(Owner());
}

IVRFormatOwner* TfrmVRBaseFmt::FormatOwner() const {
  return dynamic_cast<IVRFormatOwner*>(Owner());
}

// ---- Lifecycle -------------------------------------------------------------------------

void TfrmVRBaseFmt::FormCreate(TObject* sender) {
  TNVForm::FormCreate(sender);
  // Translation and the converter kinds need an owning option form. Without one, UIKind and
  // DataKind keep 0, and BindData then skips the data conversion hook.
  if (Owner() != nullptr) {
    TranslateOnce();
    if (NvConverter != nullptr) {
      UIKind = NvConverter->UIConvertKind();
      DataKind = NvConverter->DataConvertKind();
    }
  }
  ClientDataSet1->Close();
  recipients_ = std::make_unique<TStringList>();
  ClientDir = TBatonIniC().ClientPath();
  // Adds a separator only when one is missing: "C:\Client" becomes "C:\Client\", "C:\Client/"
  // stays as it is, and an empty path stays empty.
  if (!ClientDir.empty() && ClientDir.back() != '\\' && ClientDir.back() != '/') ClientDir += '\\';
  SendOptions = 0;
  PictureDPI = kResolutionAtCreation;
  KeepLeftMargin = KeepTopMargin = true;
  const TStrings& lines = *memoChCapital->Lines();
  // Copies at most kVocabularySize (20) lines. If the memo has fewer, the remaining entries stay
  // empty strings.
  for (int i = 0; i < kVocabularySize && i < lines.Count(); ++i)
    Vocabulary[i] = i == kBlankVocabularyLine ? Trim(lines[i]) : lines[i];
  userComponents_ = std::make_unique<TStringList>();
  // bit value 4: the user may add components (labels, extension fields)
  if (DreamDesigner1 != nullptr)
    DreamDesigner1->SetAllowedActions(DreamDesigner1->AllowedActions() +
                                      TDesignerActions{daInsert});
}

// Only the lists created in FormCreate are released here; sysParams_ and companyList_ live until
// the destructor.
void TfrmVRBaseFmt::FormDestroy(TObject* sender) {
  recipients_.reset();
  userComponents_.reset();
}

void TfrmVRBaseFmt::FormClose(TObject* sender, TCloseAction& action) {
  // When SaveOk is false the action is left as the caller passed it.
  if (SaveOk) action = caFree;
}

void TfrmVRBaseFmt::FormKeyDown(TObject* sender, Word& key, TShiftState shift) {
  // The designer sees the key first; a key it handles is not checked for the shortcuts below.
  try {
    if (DreamDesigner1 != nullptr && DreamDesigner1->HandleHotKey(key, shift)) return;
  } catch (const EVRAbort&) {
    return;  // the save was refused or cancelled: the designer goes on
  }
  // Shortcuts: Ctrl+Alt+L loads a local layout, Ctrl+S saves, and Ctrl+N saves under a new name.
  // toupper makes the letter test independent of case.
  if (!shift.Contains(ssCtrl)) return;
  const char letter = static_cast<char>(std::toupper(key));
  if (shift.Contains(ssAlt) && letter == 'L') {
    nuLoadLocClick(this);
  } else if (!shift.Contains(ssAlt) && letter == 'S') {
    nuSaveClick(this);
  } else if (!shift.Contains(ssAlt) && letter == 'N') {
    nuSaveAsClick(this);
  }
}

// ---- Binding and context ---------------------------------------------------------------

void TfrmVRBaseFmt::BindData() {
  TfrmBaseGene* option = OptionForm();
  TSocketConnection* connection = option != nullptr ? option->MainMidas : nullptr;
  // With no option form the connection is nullptr and both data sets are left without a server.
  ClientDataSet1->SetRemoteServer(connection);
  ClientDataSet1->SetProviderName(std::string(AppServerProvider::ReportRows));
  ClientDataSet2->SetRemoteServer(connection);
  ClientDataSet2->SetProviderName(std::string(AppServerProvider::ReportRows2));
  // DataKind is nonzero only when FormCreate read it from a converter.
  if (DataKind != 0) HookDataConversion();
  dsBarCode->SetDataSet(ClientDataSet1);
}

void TfrmVRBaseFmt::SetDesignMode(bool on) {
  // The subclass hook runs before the form is maximized and the designer is switched.
  BeforeDesignMode();
  SetWindowState(wsMaximized);
  if (DreamDesigner1 != nullptr) DreamDesigner1->SetActive(on);
  NameMaxLength = FormatNameMaxLength();
  // Recovery is offered only when design is switched on and a layout has been loaded.
  if (on && layoutLoaded_) OfferRecovery();
}

std::string TfrmVRBaseFmt::SysParam(const std::string& name) const {
  return sysParams_->Values(name);
}

int TfrmVRBaseFmt::RunSQL(const std::string& text) {
  TfrmBaseGene* option = OptionForm();
  // Gives 0 without an option form or server. StrToIntDef also turns a non-numeric reply into 0.
  if (option == nullptr || option->AppServer().IsEmpty()) return 0;
  std::vector<Variant> args{Variant(text)};
  return StrToIntDef(VarToStr(option->AppServer().CallRef(AppServerCall::RunFreeSQL, args)), 0);
}

void TfrmVRBaseFmt::IncreasePrintCount(const Variant& arguments) {
  // PrintMode 0 is the preview, which never raises print counts.
  if (PrintMode == 0) return;
  if (collectPrintCounts_) {
    collectedPrintCounts_.push_back(arguments);
    return;
  }
  SendPrintCount(arguments);
}

void TfrmVRBaseFmt::SendPrintCount(const Variant& arguments) {
  TfrmBaseGene* option = OptionForm();
  if (option == nullptr || option->AppServer().IsEmpty()) return;
  std::vector<Variant> args{arguments};
  option->AppServer().CallRef(AppServerCall::UpdatePrintCount, args);
}

void TfrmVRBaseFmt::SendCollectedPrintCounts() {
  // The queue is moved out and then cleared, so it is empty for the next collection even if a send
  // throws.
  const std::vector<Variant> collected = std::move(collectedPrintCounts_);
  collectedPrintCounts_.clear();
  // Elements are indexed from the array's low bound, so arrays whose lower bound is not 0 are read
  // correctly too.
  const auto part = [](const Variant& raise, int i) { return raise[raise.LowBound() + i]; };
  const auto batchable = [](const Variant& raise) {
    return raise.IsArray() && raise.DimCount() == 1 && raise.ElementCount() == 3;
  };
  for (std::size_t i = 0; i < collected.size();) {
    const Variant& first = collected[i];
    std::size_t end = i + 1;
    // Extends the run while each next raise is a three-element array with the same table and
    // column as the first. Example: [T,C,1],[T,C,2],[T,D,3] gives the run 0..2; [T,D,3] then
    // starts its own run.
    while (batchable(first) && end < collected.size() && batchable(collected[end]) &&
           part(collected[end], 0) == part(first, 0) && part(collected[end], 1) == part(first, 1))
      ++end;
    // A run of one is sent unchanged, so a single raise or any non-array item keeps its original
    // shape.
    if (end - i == 1) {
      SendPrintCount(first);
    } else {
      std::vector<Variant> conditions;
      // Continuing the example: the run becomes one call [T,C,[1,2]].
      for (std::size_t k = i; k < end; ++k) conditions.push_back(part(collected[k], 2));
      SendPrintCount(Variant::ArrayOf(
          {part(first, 0), part(first, 1), Variant::ArrayOf(std::move(conditions))}));
    }
    i = end;
  }
}

// ---- Report events ---------------------------------------------------------------------

void TfrmVRBaseFmt::QuickRep1BeforePrint(TQuickRep* sender, bool& printReport) {
  // Reset at the start of each rendering, so the recipients and the page count always describe the
  // last run.
  recipients_->Clear();
  RenderedPages = 0;
}

void TfrmVRBaseFmt::QuickRep1StartPage(TQuickRep* sender) {
  // One count per page started. PrintedVouchers returns this unless a subclass overrides it.
  ++RenderedPages;
}

// Rendering for a preview or a send runs in PrepareReport's progress window, never in the
// platform's own preview.
void TfrmVRBaseFmt::QuickRep1Preview(TQuickRep* sender) {
  // progress_ is set only while PrepareReport renders; at any other time the preview gets no
  // printer.
  if (progress_ != nullptr) progress_->SetQRPrinter(QuickRep1->QRPrinter());
}

// The names given here are the ones the form text uses to find each field and handler.
NV_PUBLISH(TfrmVRBaseFmt) {
  b.FormText(NV_FORM_TEXT(VRBaseFmtF));
  b.Field("QuickRep1", &TfrmVRBaseFmt::QuickRep1);
  b.Field("qrLostFocus", &TfrmVRBaseFmt::qrLostFocus);
  b.Field("ClientDataSet1", &TfrmVRBaseFmt::ClientDataSet1);
  b.Field("ClientDataSet2", &TfrmVRBaseFmt::ClientDataSet2);
  b.Field("dsBarCode", &TfrmVRBaseFmt::dsBarCode);
  b.Field("DreamDesigner1", &TfrmVRBaseFmt::DreamDesigner1);
  b.Field("PopupMenu1", &TfrmVRBaseFmt::PopupMenu1);
  b.Field("nuSave", &TfrmVRBaseFmt::nuSave);
  b.Field("nuSaveAs", &TfrmVRBaseFmt::nuSaveAs);
  b.Field("nuSaveLoc", &TfrmVRBaseFmt::nuSaveLoc);
  b.Field("nuLoadLoc", &TfrmVRBaseFmt::nuLoadLoc);
  b.Field("miDel", &TfrmVRBaseFmt::miDel);
  b.Field("ShowObjectInsp1", &TfrmVRBaseFmt::ShowObjectInsp1);
  b.Field("mnuDOCtoEMF", &TfrmVRBaseFmt::mnuDOCtoEMF);
  b.Field("memoChCapital", &TfrmVRBaseFmt::memoChCapital);
  b.Field("SQLReBuilder", &TfrmVRBaseFmt::SQLReBuilder);
  b.Method("FormCreate", &TfrmVRBaseFmt::FormCreate);
  b.Method("FormDestroy", &TfrmVRBaseFmt::FormDestroy);
  b.Method("FormClose", &TfrmVRBaseFmt::FormClose);
  b.Method("FormKeyDown", &TfrmVRBaseFmt::FormKeyDown);
  b.Method("QuickRep1BeforePrint", &TfrmVRBaseFmt::QuickRep1BeforePrint);
  b.Method("QuickRep1StartPage", &TfrmVRBaseFmt::QuickRep1StartPage);
  b.Method("QuickRep1Preview", &TfrmVRBaseFmt::QuickRep1Preview);
  b.Method("OnAsteriskPrint", &TfrmVRBaseFmt::OnAsteriskPrint);
  b.Method("BindOnPrint", &TfrmVRBaseFmt::BindOnPrint);
  b.Method("OnDatePrint", &TfrmVRBaseFmt::OnDatePrint);
  b.Method("OnPercentPrint", &TfrmVRBaseFmt::OnPercentPrint);
  b.Method("OnChinesePrint", &TfrmVRBaseFmt::OnChinesePrint);
  b.Method("OnDictionaryPrint", &TfrmVRBaseFmt::OnDictionaryPrint);
  b.Method("OnBarCodeInvalidChar", &TfrmVRBaseFmt::OnBarCodeInvalidChar);
  b.Method("ConvertDataText", &TfrmVRBaseFmt::ConvertDataText);
  b.Method("DreamDesigner1LoadChanges", &TfrmVRBaseFmt::DreamDesigner1LoadChanges);
  b.Method("DreamDesigner1SaveChanges", &TfrmVRBaseFmt::DreamDesigner1SaveChanges);
  b.Method("DreamDesigner1ActiveChanged", &TfrmVRBaseFmt::DreamDesigner1ActiveChanged);
  b.Method("nuSaveClick", &TfrmVRBaseFmt::nuSaveClick);
  b.Method("nuSaveAsClick", &TfrmVRBaseFmt::nuSaveAsClick);
  b.Method("nuSaveLocClick", &TfrmVRBaseFmt::nuSaveLocClick);
  b.Method("nuLoadLocClick", &TfrmVRBaseFmt::nuLoadLocClick);
  b.Method("ShowObjectInsp1Click", &TfrmVRBaseFmt::ShowObjectInsp1Click);
  b.Method("mnuDOCtoEMFClick", &TfrmVRBaseFmt::mnuDOCtoEMFClick);
  b.Method("nuAlignToGridClick", &TfrmVRBaseFmt::nuAlignToGridClick);
  b.Method("nuBringToFrontClick", &TfrmVRBaseFmt::nuBringToFrontClick);
  b.Method("nuSendToBackClick", &TfrmVRBaseFmt::nuSendToBackClick);
  b.Method("nuAlignSelectedClick", &TfrmVRBaseFmt::nuAlignSelectedClick);
  b.Method("nuSizeClick", &TfrmVRBaseFmt::nuSizeClick);
  b.Method("sss1Click", &TfrmVRBaseFmt::sss1Click);
  b.Method("miDelClick", &TfrmVRBaseFmt::miDelClick);
  b.Method("PopupMenu1Popup", &TfrmVRBaseFmt::PopupMenu1Popup);
  b.Method("DreamDesigner1ShowProperty", &TfrmVRBaseFmt::DreamDesigner1ShowProperty);
  b.Method("DreamDesigner1DeleteComponent", &TfrmVRBaseFmt::DreamDesigner1DeleteComponent);
  b.Method("DreamDesigner1InsertComponent", &TfrmVRBaseFmt::DreamDesigner1InsertComponent);
  b.Method("DreamDesigner1DragOver", &TfrmVRBaseFmt::DreamDesigner1DragOver);
  b.Method("DreamDesigner1DragDrop", &TfrmVRBaseFmt::DreamDesigner1DragDrop);
  b.Method("DreamDesigner1Change", &TfrmVRBaseFmt::DreamDesigner1Change);
}

}  // namespace nv
