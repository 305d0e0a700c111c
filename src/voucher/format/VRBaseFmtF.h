#pragma once
// VRBaseFmtF: the base of every voucher format form. A format form is a window that is
// normally never shown: it owns the banded report of one kind of voucher, the client data
// sets that feed it, the run-time designer, and the operations that find, load and store
// the user's redesigned layouts. The option form that owns it creates one per run, fills in
// its context, binds it to the server, opens its data and prints, previews, exports or
// designs it. Print-time field formatting is in VRBaseFmtFields.cpp, layout storage in
// VRBaseFmtStorage.cpp, the designer's commands and the extension fields in
// VRBaseFmtDesign.cpp.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/NVForm.h"
#include "platform/data/DBClient.h"
#include "platform/designer/DreamDesigner.h"
#include "platform/report/NvQRCtrls.h"
#include "platform/report/QRCtrls.h"
#include "platform/report/QuickRpt.h"
#include "platform/report/VRSQLBuilder.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "preview/VRPreviewF.h"

namespace nv {

class TfrmBaseGene;
class TDreamDesigner;
class TBitmap;
class TQRProgressForm;
class TListView;
class TQRCustomBand;
struct TPrintResult;

// What a format form asks of the voucher option form that owns it, beyond what every
// option form offers (connection, server objects, user, company, counter calls).
class IVRFormatOwner {
 public:
  virtual ~IVRFormatOwner() = default;
  virtual std::string UserGroup() const = 0;
  // RTBuilderDataPath as the option form keeps it: ends with "\"; a lone "\" means none.
  virtual std::string CustomVoucherFolder() const = 0;
  // A format just inserted into the central store joins the format list, selected.
  virtual void AddStoredFormat(const std::string& storageName) = 0;
  // The six parts the SQL builder reads: select, from, where, group, order texts and 0.
  virtual Variant SQLParts() const = 0;
  virtual bool SQLBuilderEnabled() const = 0;
  // The option form's extension control list: "name:description" items separated by ";".
  virtual std::string ExtensionControls() const { return {}; }
  // The designer of a design run stopped.
  virtual void EndDesign() = 0;
};

// The format form owns the preview window of its report and answers what the window asks.
class TfrmVRBaseFmt : public TNVForm, public IVRPreviewOwner {
  NV_CLASS(TfrmVRBaseFmt, TNVForm)
 public:
  static constexpr const char* kStandardFormat = "<NEW>";
  static constexpr int kVocabularySize = 20;
  static constexpr int kMaxFormatCounter = 999;

  explicit TfrmVRBaseFmt(TComponent* owner);
  ~TfrmVRBaseFmt() override;

  // ---- Components of the form resource ----
  TQuickRep* QuickRep1 = nullptr;
  TQRLabel* qrLostFocus = nullptr;
  TClientDataSet* ClientDataSet1 = nullptr;
  TClientDataSet* ClientDataSet2 = nullptr;
  TDataSource* dsBarCode = nullptr;
  TDreamDesigner* DreamDesigner1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* nuSave = nullptr;
  TMenuItem* nuSaveAs = nullptr;
  TMenuItem* nuSaveLoc = nullptr;
  TMenuItem* nuLoadLoc = nullptr;
  TMenuItem* miDel = nullptr;
  TMenuItem* ShowObjectInsp1 = nullptr;
  TMenuItem* mnuDOCtoEMF = nullptr;
  TMemo* memoChCapital = nullptr;
  TVRSQLBuilder* SQLReBuilder = nullptr;

  // ---- Context set by the option form ----
  std::string ProgramCode;
  std::string CompanyCode;
  std::string DatabaseName;
  std::string UserId;
  int DateType = 1;
  std::string DateSeparator;
  TStringList* SysParams() const { return sysParams_.get(); }
  Variant ValidatorObj;
  Variant CounterObj;
  TStringList* CompanyList() const { return companyList_.get(); }
  std::string ClientDir;
  // In the storage code page; "<NEW>" in any letter case is the standard layout.
  std::string FormatName;
  bool SaveOk = false;
  bool Saved = false;
  int NameMaxLength = 0;
  int UIKind = 0;
  int DataKind = 0;
  std::string BackgroundFile;
  std::array<std::string, kVocabularySize> Vocabulary;
  TStringList* UserComponents() const { return userComponents_.get(); }

  // ---- Delivery state ----
  int PrintMode = 0;  // 0 preview, 1 print, 2 send
  int RenderedPages = 0;
  int SendOptions = 0;  // bit 0 e-mail, bit 1 fax
  int PictureDPI = 96;
  bool KeepLeftMargin = true;
  bool KeepTopMargin = true;
  bool CancelRequested = false;
  bool SendError = false;
  // name=value: the value is e-mail address|fax number|page list, the page list items
  // page,table;column;condition; naming each page's print-count update.
  TStringList* Recipients() const { return recipients_.get(); }

  // Picture kinds of the page export and send kinds of SendVoucher.
  static constexpr int kPictureBMP = 0;
  static constexpr int kPictureJPG = 1;
  static constexpr int kPictureGIF = 2;
  static constexpr int kPicturePDF = 3;
  static constexpr int kSendEmail = 1;
  static constexpr int kSendFax = 2;

  // ---- Virtual operations, in slot order ----
  virtual void OnAsteriskPrint(TObject* sender, std::string& value) {}
  virtual void BindData();
  virtual int OpenData(const std::string& query) { return 0; }
  virtual void ConvertDataText(TObject* sender, std::string& value);
  virtual std::string AmountInWords(const std::string& text);
  virtual std::string GroupInWords(const std::string& fourDigits);
  virtual std::string ExtensionSettings();
  virtual void BeforeDesignMode() {}
  virtual bool PrepareExtendedSQL(const std::string& select, const std::string& from,
                                  const std::string& where, const std::string& group,
                                  const std::string& order, const std::string& extra);
  virtual bool IsBaseSQLEmpty();
  // The six SQL parts and the mode: 0 printing or after a load, 1 when design starts.
  virtual void LoadExtendedSQL(const Variant& parts, int mode);
  virtual void InitExtensionInfo(const std::string& programCode, const std::string& userId,
                                 const std::string& mainTable, const std::string& databaseName,
                                 const std::string& companyCode);
  virtual void RunRelationWizard();
  virtual void SetupBarcodeField(const std::string& alias, const std::string& caption,
                                 std::string& name, TNvQRDBBarcode& field);
  virtual void SetupTextField(const std::string& alias, const std::string& caption,
                              std::string& name, TNVQRDBText& field);
  virtual void SetupLabel(std::string& name, TQRLabel& label);
  virtual std::string DataFieldList(TComponent* owner);
  virtual std::string ApplyExtendedSQL(const std::string& query);
  virtual void BindOnPrint(TObject* field);

  // ---- Operations ----
  void SetDesignMode(bool on);
  std::string SysParam(const std::string& name) const;
  int RunSQL(const std::string& text);
  // The server's print-count raise for [table, column, condition]; nothing while previewing.
  // While PrintVoucher renders, the raises are collected and sent when it is done.
  void IncreasePrintCount(const Variant& arguments);
  // The option form that owns this format form (nullptr when it has none).
  TfrmBaseGene* OptionForm() const;
  IVRFormatOwner* FormatOwner() const;

  // ---- Delivery (VRBaseFmtDelivery.cpp) ----
  // Renders the report without showing it, in a progress window with Cancel; the task's
  // other windows are disabled meanwhile. True when the rendering finished uncancelled.
  bool PrepareReport();
  // Renders, then shows the preview window modally: e-mail and fax buttons by SendOptions,
  // the fax program's servers in the fax menu.
  void PreviewVoucher();
  // Renders and prints on the report's printer (a CUPS queue or the file printer).
  TPrintResult PrintVoucher();
  // Vouchers of the last rendering: voucher pages here, vouchers where a layout groups them.
  virtual int PrintedVouchers() const { return RenderedPages; }
  // Voucher page `page` (1-based) as a picture file: fileName gets the extension written.
  // False when the page was not rendered or the file could not be written.
  bool SavePageAsPicture(std::string& fileName, int kind, int page) override;
  // Every rendered page to base + its number, zero-padded to the digits of the page count.
  bool SavePagesAsPictures(const std::string& baseName, int kind);
  // Renders the report and writes every voucher page as SavePagesAsPictures names it, each
  // sheet's pages as soon as the sheet is finished, so that a conversion of any length holds
  // one sheet at a time. False when rendering failed or was cancelled (no file is left then).
  bool ConvertPages(const std::string& baseName, int kind);
  // A JPG or GIF through the suite's picture writer in the client folder's C_NVBIN: 0 when
  // written (fileName then carries the writer's extension).
  int BmpToFile(const TBitmap& bitmap, int kind, std::string& fileName);
  // The temporary folder + program code + "_" + time stamp + "_": where sent pages go.
  std::string MakeSendFileBase();
  // The pictures of one recipient's page list, raising each page's print count; on failure
  // or cancel no file is left and the result is false.
  bool MakeAttachments(const std::string& pageList, const std::string& baseName, int kind,
                       std::vector<std::string>& files);
  // Sends the rendered pages to the recipients the layout collected: kind 1 e-mail, 2 fax
  // (target: the fax menu's "name(address)"). False when nothing could be sent.
  bool SendVoucher(int kind, int pictureKind, const std::string& target) override;
  void SendByEmail(int pictureKind);
  void SendByFax(int pictureKind, const std::string& server);
  // One row of the send log: text is recipient|message; the outcome follows SendError.
  void WriteSendLog(const std::string& text);
  void RequestCancel() { CancelRequested = true; }
  // The progress dialog's loop over the rendered pages: writePage(name, page) writes one
  // page under the name (adding its extension); stops at the first false or on Cancel.
  bool WritePictures(const std::string& baseName,
                     const std::function<bool(std::string&, int)>& writePage);

  // ---- What the preview window asks of its owner ----
  void SetPrintMode(int mode) override { PrintMode = mode; }
  std::string PreviewUserId() const override { return UserId; }
  std::string PreviewProgramCode() const override { return ProgramCode; }
  int PreviewRenderedPages() const override { return RenderedPages; }
  TCodeConverter& PreviewConverter() override { return *NvConverter; }

  // ---- Print-time formatting (VRBaseFmtFields.cpp) ----
  void OnDatePrint(TObject* sender, std::string& value);
  void OnPercentPrint(TObject* sender, std::string& value);
  void OnChinesePrint(TObject* sender, std::string& value);
  void OnDictionaryPrint(TObject* sender, std::string& value);
  void OnBarCodeInvalidChar(TObject* sender, std::string& replacement);
  void HookDataConversion();
  // The value map's text for value, or value when the map has no entry for it.
  static std::string LookUpValueMap(const std::string& map, const std::string& value);

  // ---- Layout storage (VRBaseFmtStorage.cpp) ----
  void DreamDesigner1LoadChanges(TObject* sender, bool& handled);
  void DreamDesigner1SaveChanges(TObject* sender, bool& handled);
  void DreamDesigner1ActiveChanged(TObject* sender);
  void nuSaveClick(TObject* sender);
  void nuSaveAsClick(TObject* sender);
  void nuSaveLocClick(TObject* sender);
  void nuLoadLocClick(TObject* sender);
  void LoadFormatFromServer(const std::string& formatClass, const std::string& name);
  // A stored layout's text read onto this form (user components noted, code page and
  // character sets of the interface); false, with the failure shown, when it cannot be read.
  bool ApplyStoredLayout(std::string text);
  void SaveFormatToServer(TfrmVRBaseFmt& form, const std::string& formatClass,
                          const std::string& name);
  void SaveFormatLocal(const std::string& name);
  bool AskFormatName(std::string& name, const std::string& caption, const std::string& prompt);
  int FormatNameMaxLength();
  // The local format file and the background picture of this form's class.
  std::string LocalFormatFile(const std::string& name) const;
  std::string BackgroundFileName() const;
  void LoadBackground();
  // The names the user added, as a stored layout text's "object" lines give them.
  static std::vector<std::string> ObjectNames(const std::string& layoutText);
  // The component name a form-text line declares ("object txtA: TQRLabel" → "txtA").
  static std::string DeclaredName(const std::string& line);

  // ---- Designer and extension fields (VRBaseFmtDesign.cpp) ----
  void ShowObjectInsp1Click(TObject* sender);
  void mnuDOCtoEMFClick(TObject* sender);
  void nuAlignToGridClick(TObject* sender);
  void nuBringToFrontClick(TObject* sender);
  void nuSendToBackClick(TObject* sender);
  void nuAlignSelectedClick(TObject* sender);
  void nuSizeClick(TObject* sender);
  void sss1Click(TObject* sender);
  void miDelClick(TObject* sender);
  void PopupMenu1Popup(TObject* sender);
  void DreamDesigner1ShowProperty(TObject* sender, TComponent* component);
  void DreamDesigner1DeleteComponent(TObject* sender, TComponent* component);
  void DreamDesigner1InsertComponent(TObject* sender, TComponent* component);
  void DreamDesigner1DragOver(TObject* sender, TObject* source, TComponent* target, int x, int y,
                              TDragState state, bool& accept);
  void DreamDesigner1DragDrop(TObject* sender, TObject* source, TComponent* target, int x, int y);
  void DreamDesigner1Change(TObject* sender);
  bool AcceptExtensionDrag(TObject* source, TQRCustomBand& target);
  void DropExtensionField(TObject* source, TComponent* target, int x, int y);
  // Called by the option form when extension fields are not allowed.
  void DetachExtensionFields();
  // The print run's widening of the query, in the option form's order.
  std::string ExtendQuery(const std::string& query, const Variant& sqlParts);
  // Design start: the builder prepared for design and told the run's context.
  void PrepareDesignExtensions(const Variant& sqlParts, const std::string& mainTable);

  // ---- Recovery of a design run (VRBaseFmtDesign.cpp) ----
  // Beside the local format files: the layout in progress, rewritten after every change.
  std::string RecoveryFile() const;
  void WriteRecovery();
  void RemoveRecovery();
  // After a crash: asks whether to restore the design in progress, once per design run.
  void OfferRecovery();

  // ---- Published handlers of the form resource ----
  void FormCreate(TObject* sender);
  void FormDestroy(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormKeyDown(TObject* sender, Word& key, TShiftState shift);
  void QuickRep1BeforePrint(TQuickRep* sender, bool& printReport);
  void QuickRep1StartPage(TQuickRep* sender);
  void QuickRep1Preview(TQuickRep* sender);

 protected:
  // One message of the storage dialogues, through the language packs, in the interface
  // code page; refusals are cut to 80 bytes.
  std::string StorageText(const char* key, const char* defaultText) const;
  TModalResult ShowStorageMessage(const std::string& text, TMsgDlgType type,
                                  TMsgDlgButtons buttons);
  bool ReadFormatRecord(const std::string& formatClass, const std::string& name, Variant& data);
  std::string ConvertUI(const std::string& text) const;
  std::string RecoverUI(const std::string& text) const;
  // Form text of this form relative to a fresh instance of its class.
  std::string DifferenceText();
  void ReadLayoutText(const std::string& text);
  // The preview's e-mail and fax buttons by SendOptions; the fax servers' menu entries,
  // owned by this form, are added to faxServers.
  void ShowSendButtons(TfrmVRPreview& preview, std::vector<TMenuItem*>& faxServers);
  // The e-mail subject as the user confirms it, in the mail system's code page.
  std::string AskMailSubject();
  // A dialog of a delivery step, owned by this form, its texts in the interface code page.
  template <class T>
  T* NewDeliveryDialog();

 private:
  void SendPrintCount(const Variant& arguments);
  // One call per run of raises of the same table and column, their conditions in one array:
  // the server raises them in one transaction instead of one write per voucher.
  void SendCollectedPrintCounts();
  TQRProgressForm* progress_ = nullptr;  // while PrepareReport renders
  bool collectPrintCounts_ = false;      // while PrintVoucher renders
  std::vector<Variant> collectedPrintCounts_;
  // The list view a drag comes from (nullptr: a tool button or anything else).
  static TListView* DragListView(TObject* source);
  bool layoutLoaded_ = false;
  bool recoveryOffered_ = false;
  std::string recoveryFile_;  // written in this design run
  std::unique_ptr<TStringList> sysParams_;
  std::unique_ptr<TStringList> companyList_;
  std::unique_ptr<TStringList> userComponents_;
  std::unique_ptr<TStringList> recipients_;
};

// A silent abort: ends the operation that raised it without a message.
class EVRAbort : public std::runtime_error {
 public:
  EVRAbort() : std::runtime_error("Operation aborted") {}
};

// Registers the format forms' classes for form texts.
void RegisterVoucherFormatClasses();

}  // namespace nv
