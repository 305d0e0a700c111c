#pragma once
// QCPR31Optf: the option window of the GMP line-clearance record voucher. It supplies the
// report's own conditions (document type and number, document and clearance dates, audit
// and print status, production permit), the document-type lookup, and the statement over
// GMPTD: one branch for records tied to a manufacturing order and one for records tied to a
// routing operation, joined by UNION ALL under the same conditions.
#include <string>

#include "controls/SelectPnl.h"
#include "voucher/options/VROptF.h"

namespace nv {

class TfrmQCPR31 : public TfrmVROpt {
  NV_CLASS(TfrmQCPR31, TfrmVROpt)
 public:
  static constexpr int kOwnConditions = 7;

  explicit TfrmQCPR31(TComponent* owner);

  // ---- Components of the form resource ----
  TLabel* lblTD001 = nullptr;
  TEdit* edtTD001 = nullptr;
  TF2Button* btnTD001 = nullptr;
  TLabel* txtTD001 = nullptr;
  TSelectPanel* splTD002 = nullptr;
  TSelectPanel* splTD003 = nullptr;
  TSelectPanel* splTD008 = nullptr;
  TCheckBox* chkTD015 = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TLabel* lblTD017 = nullptr;
  TComboBox* cboTD017 = nullptr;
  TLabel* lblTD021 = nullptr;
  TComboBox* cboTD021 = nullptr;

  // ---- Overrides ----
  void SetupFields() override;
  bool CollectConditionInfo(Variant& values, int count) override;
  bool CollectConditionText(Variant& texts, int count) override;
  void BeforeRestoreControl(TComponent* control, const std::string& value) override;
  void AfterRestoreControl(TComponent* control, const std::string& value) override;
  void OpenLookup(Word key, TWinControl* control) override;
  void BuildStatement(int mode, const Variant& values, Variant& statement) override;
  void FinishStatement(Variant& statement) override;

  // ---- Operations ----
  bool CheckDocumentType();
  void SetJoins(const std::string& text);

  // ---- Published handlers ----
  void edtTD001Enter(TObject* sender);
  void edtTD001Exit(TObject* sender);

 private:
  // The document type as it was when edtTD001 was entered.
  std::string enteredType_;
  // The first branch's join text; the second branch's texts.
  std::string join_;
  std::string select2_;
  std::string from2_;
  std::string join2_;
  std::string where2_;
};

// Registers the option forms' classes for form texts and creation by name.
void RegisterVoucherOptionClasses();

}  // namespace nv
