#pragma once
// VRBaseOptF: the voucher layer of the option window. It adds the print, preview, design,
// printer and paper buttons, the list of stored voucher formats, the date type of printed
// dates and the Fax/E-mail page to the generic option form; it keeps the statement clauses
// the concrete report fills, completes them with the send status and the user's data
// rights, and drives one format form per print, preview, conversion or design run.
#include <memory>
#include <string>

#include "framework/BaseGene.h"
#include "voucher/format/VRBaseFmtF.h"

namespace nv {

class TfrmVRBaseOpt : public TfrmBaseGene, public IVRFormatOwner {
  NV_CLASS(TfrmVRBaseOpt, TfrmBaseGene)
 public:
  // Send types: what a run does with the vouchers it renders.
  static constexpr int kSendPrint = 0;
  static constexpr int kSendEmail = 1;
  static constexpr int kSendFax = 2;
  static constexpr int kFormatNameMaxLength = 20;
  static constexpr int kFormWidth = 655;
  static constexpr int kSystemPageFormWidth = 708;
  // What RunFormat answers.
  static constexpr int kDataLoaded = 1;
  static constexpr int kNoData = 0;
  static constexpr int kDataError = -1;
  // Statement modes of BuildStatement.
  static constexpr int kByConditions = 0;
  static constexpr int kByKeys = 1;

  explicit TfrmVRBaseOpt(TComponent* owner);
  ~TfrmVRBaseOpt() override;

  // ---- Components of the form resource ----
  TButton* btnPreview = nullptr;
  TButton* btnDesign = nullptr;
  TButton* btnPrintSetup = nullptr;
  TButton* btnPaperSize = nullptr;
  TLabel* lblFormStyleName = nullptr;
  TComboBox* cboFormStyleName = nullptr;
  TF2Button* btnDelFormStype = nullptr;
  TLabel* lblDateType = nullptr;
  TComboBox* cboDateType = nullptr;
  TTabSheet* tsFEP = nullptr;
  TRadioGroup* rgSendType = nullptr;
  TLabel* lblSendStatus = nullptr;
  TComboBox* cboSendStatus = nullptr;
  TLabel* lblSendWay = nullptr;
  TComboBox* cboSendWay = nullptr;
  TLabel* lblFaxEmail = nullptr;
  TEdit* edtFaxEmailData = nullptr;
  TMemo* moPaperSize = nullptr;
  TMemo* moUnits = nullptr;

  // ---- Virtual operations this layer adds, in slot order ----
  virtual void ApplyFormatDefaults();
  virtual bool PrintFromConditions(bool preview);
  virtual bool PrintFromKeys(const Variant& keys, bool preview);
  virtual void BuildSchemeProperties();
  virtual void BuildStatement(int mode, const Variant& values, Variant& statement);
  virtual void PassExtraOptions(TfrmVRBaseFmt& format) {}
  virtual void FinishStatement(Variant& statement);
  virtual bool ConvertFromKeys(const Variant& keys, int pictureType, const std::string& prefix,
                               const std::string& ignored, int resolution);

  // ---- Overrides of the option form ----
  bool Initialize(const Variant& params) override;
  void SetupFields() override;
  bool CollectConditionInfo(Variant& values, int count) override;
  bool CollectConditionText(Variant& texts, int count) override;
  void ApplyRights() override;

  // ---- What a format form asks of its owner ----
  std::string UserGroup() const override { return rightsGroup_; }
  std::string CustomVoucherFolder() const override { return customVoucherFolder_; }
  void AddStoredFormat(const std::string& storageName) override;
  Variant SQLParts() const override;
  bool SQLBuilderEnabled() const override { return sqlBuilderEnabled_; }
  std::string ExtensionControls() const override { return extensionControlList_; }
  void EndDesign() override;

  // ---- Operations ----
  void SetFormatClass(const TClassInfo* formatClass);
  const TClassInfo* FormatClass() const { return formatClass_; }
  void LoadFormatList();
  void RefillFormatList();
  bool FormatMatchesOptions(const std::string& optionText);
  void StartDesign();
  TfrmVRBaseFmt* DesignForm() const { return designForm_; }
  int RunFormat(const std::string& statement);
  bool PrintOrPreview(const std::string& statement, bool preview);
  // The statement clauses, each normalised by its setter.
  void SetSelect(const std::string& text);
  void SetFrom(const std::string& text);
  void SetWhere(const std::string& text);
  void SetGroupBy(const std::string& text);
  void SetOrderBy(const std::string& text);
  const std::string& SelectText() const { return select_; }
  const std::string& FromText() const { return from_; }
  const std::string& WhereText() const { return where_; }
  const std::string& GroupText() const { return group_; }
  const std::string& OrderText() const { return order_; }
  static void AddCondition(std::string& where, const std::string& column, const std::string& value);
  // The finished statement with the user's per-table data rights put into each FROM part.
  std::string ApplyTableRights(const std::string& statement) const;
  // The user's condition scheme is saved through the date condition editor.
  void btnInsertClick(TObject* sender);

  // State the concrete report sets and the tests read.
  const std::string& MainTable() const { return mainTable_; }
  void SetMainTable(const std::string& table) { mainTable_ = table; }
  int SQLType() const { return sqlType_; }
  int PrinterIndex() const { return printerIndex_; }
  void SetPrinterIndex(int index) { printerIndex_ = index; }
  int SendType() const { return sendType_; }
  const std::string& SendWayTable() const { return sendWayTable_; }
  void SetSendWayTable(const std::string& table) { sendWayTable_ = table; }
  const std::string& SendWayField3() const { return sendWayField3_; }
  const std::string& SentCountColumn() const { return sentCountColumn_; }
  void SetSentCountColumn(const std::string& column) { sentCountColumn_ = column; }
  const std::string& SendStatusCondition() const { return sendStatusCondition_; }
  bool ExtensionFields() const { return extensionFields_; }
  void SetExtensionFields(bool on) { extensionFields_ = on; }
  const std::string& ExtensionControlList() const { return extensionControlList_; }
  TStringList* CompanyLines() const { return companyLines_.get(); }
  const Variant& RightsData() const { return rightsData_; }
  // The result fields the controller reads when the form goes; nothing here changes them.
  int ResultCode() const { return resultCode_; }
  const Variant& ResultValue() const { return resultValue_; }

  // ---- Published handlers of the form resource ----
  void FormCreate(TObject* sender);
  void FormShow(TObject* sender);
  void FormDestroy(TObject* sender);
  void pgOptionChange(TObject* sender);
  void tsOption2Show(TObject* sender);
  void btnOkClick(TObject* sender);
  void btnPreviewClick(TObject* sender);
  void btnDesignClick(TObject* sender);
  void btnPrintSetupClick(TObject* sender);
  void btnPaperSizeClick(TObject* sender);
  void btnDelFormStypeClick(TObject* sender);
  void cboFormStyleNameDropDown(TObject* sender);
  void cboFormStyleNameKeyPress(TObject* sender, char& key);
  void rgSendTypeClick(TObject* sender);
  void cboSendWayChange(TObject* sender);

 protected:
  // The format name as the format form stores it (code page of the data).
  std::string StorageFormatName() const;
  // Selects the name in the format list (converted from storage first when asked);
  // nothing is selected when the list lacks it.
  void SelectFormat(const std::string& name);
  // The format the defaults file names for the document type, selected unless it is none.
  void SelectDefaultFormat(const std::string& documentType, bool fromStorage);
  // A format form of the format-form class, owned by this form, named for the run.
  TfrmVRBaseFmt* NewFormatForm();
  void AddMatchingFormats();
  // A record the server returned, in the interface code page while the form is untranslated.
  Variant InterfaceRecord(const Variant& record) const;
  std::string ComponentValueText(TComponent& component) const;
  void ApplySendWay();
  void ReadClientComponents();
  // RunFormat keeping the format form of a data load for the caller.
  int RunFormat(const std::string& statement, TfrmVRBaseFmt*& loaded);
  // The statement for the documents named by the keys, their default format chosen.
  std::string StatementFromKeys(const Variant& keys);
  // The typed fax number or e-mail address as the run's one recipient, when the send way
  // asks for a typed target.
  void PassTypedRecipient(TfrmVRBaseFmt& format);

  const TClassInfo* formatClass_ = nullptr;
  TfrmVRBaseFmt* designForm_ = nullptr;
  std::unique_ptr<TStringList> companyLines_;
  std::string mainTable_;
  int printerIndex_ = -1;
  std::string select_;
  std::string from_;
  std::string where_;
  std::string group_;
  std::string order_;
  int sqlType_ = 0;
  Variant rightsData_;
  std::string customVoucherFolder_;
  std::string extensionControlList_;
  bool sqlBuilderEnabled_ = true;
  bool extensionFields_ = false;
  std::string sendWayTable_;
  int sendType_ = kSendPrint;
  std::string sendWayField3_;
  std::string sentCountColumn_;
  std::string sendStatusCondition_;
  std::string chosenFormatName_;
  int resultCode_ = 0;
  Variant resultValue_;
};

}  // namespace nv
