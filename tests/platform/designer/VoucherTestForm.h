#pragma once
// A small voucher form as the format forms hold one: a report with a title and a detail band,
// the run-time designer with the settings and handlers of a format form, its pop-up menu and
// a component numbering what the user adds. Its handlers write to one log shared by all
// instances, so a notification reaching a freed form would show (and trip the sanitizer).
#include <string>
#include <vector>

#include "platform/designer/DreamDesigner.h"
#include "platform/report/NvQRCtrls.h"
#include "platform/report/QRCtrls.h"
#include "platform/report/QuickRpt.h"
#include "platform/ui/Forms.h"

namespace nv::test {

class TTestSQLBuilder : public TComponent {
  NV_CLASS(TTestSQLBuilder, TComponent)
 public:
  using TComponent::TComponent;
  int MaxComponentNum = 0;
};

class TfrmVoucherTest : public TForm {
  NV_CLASS(TfrmVoucherTest, TForm)
 public:
  using TForm::TForm;
  TQuickRep* QuickRep1 = nullptr;
  TQRBand* TitleBand = nullptr;
  TQRBand* DetailBand = nullptr;
  TQRLabel* lblTitle = nullptr;
  TNVQRDBText* txtTD001 = nullptr;
  TDreamDesigner* DreamDesigner1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TTestSQLBuilder* SQLReBuilder = nullptr;

  std::string FormatName;  // what the owner sets before the load notification
  bool refuseSave = false;
  static std::vector<std::string>& Log();

  void FormKeyDown(TObject* sender, Word& key, TShiftState shift);
  void DreamDesigner1ActiveChanged(TObject* sender);
  void DreamDesigner1LoadChanges(TObject* sender, bool& handled);
  void DreamDesigner1SaveChanges(TObject* sender, bool& handled);
  void DreamDesigner1DeleteComponent(TObject* sender, TComponent* component) {}
  void DreamDesigner1ShowProperty(TObject* sender, TComponent* component) {}
  void DreamDesigner1DragOver(TObject* sender, TObject* source, TComponent* target, int x, int y,
                              TDragState state, bool& accept) {}
  void DreamDesigner1DragDrop(TObject* sender, TObject* source, TComponent* target, int x, int y) {}
  void nuSaveClick(TObject* sender) { DreamDesigner1->SaveChanges(); }
};

void RegisterVoucherTestClasses();

}  // namespace nv::test
