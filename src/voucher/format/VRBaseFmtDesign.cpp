// The format form in design: the pop-up menu's commands on the designer, what the user may
// delete and drop where, the extension fields the SQL builder offers and the widening of
// the report's query for them, and the recovery file that keeps a design run's work across
// a crash.
#include "RelationWizard.h"
#include "framework/BaseGene.h"
#include "platform/core/CodePage.h"
#include "platform/designer/Saveloadform.h"
#include "platform/os/FileUtils.h"
#include "platform/os/Modules.h"
#include "platform/os/ShellApi.h"
#include "platform/ui/ComCtrls.h"
#include "runtime/LibStrs.h"
#include "voucher/format/VRBaseFmtF.h"

namespace nv {

namespace {

// Name of the list view that offers the builder's extension fields; drags and drops from a list
// with this name take the extension-field path rather than moving a component already on the page.
constexpr const char* kFieldList = "lvExtending";
// Name of the tool button whose drop creates a new free label.
constexpr const char* kLabelButton = "tbLabel";
constexpr const char* kRelationWizard = "RelationWizard.dll";
constexpr const char* kRelationWizardExport = "GetSQLFixed";
constexpr const char* kConverter = "doc2emf.exe";
constexpr const char* kWizardProvider = "pvdTemp";
// Width given to every text field, barcode and label a drop creates.
constexpr int kFieldWidth = 100;
constexpr int kTextHeight = 13;
constexpr int kBarcodeHeight = 105;
constexpr int kBarcodeTextBelowCentre = 5;

// The layout components a component list may bring onto the page.
bool IsPlaceable(const TComponent* c) {
  // A nullptr argument yields false, because dynamic_cast of a null pointer gives nullptr, so a
  // failed FindComponent needs no separate check.
  return dynamic_cast<const TQRLabel*>(c) != nullptr ||
         dynamic_cast<const TQRDBText*>(c) != nullptr ||
         dynamic_cast<const TQRMemo*>(c) != nullptr ||
         dynamic_cast<const TQRImage*>(c) != nullptr || dynamic_cast<const TQRExpr*>(c) != nullptr;
}

// Returns an empty string when the item has too few sub-items; for example, an item with three
// sub-items asked for index 3 gives "".
std::string SubItem(const TListItem& item, int index) {
  const TStrings& subItems = *item.SubItems();
  return index < subItems.Count() ? subItems[index] : std::string();
}

// The builder field a list item of the field list names; nullptr when it names none.
TFieldProps* ItemField(TVRSQLBuilder& builder, const TListItem& item, int* relation = nullptr) {
  int r = 0;
  int f = 0;
  // Sub-items 3 and 4 hold the relation and field numbers. A missing or non-numeric entry makes
  // TryStrToInt fail, so the item names no field.
  if (!TryStrToInt(SubItem(item, 3), r) || !TryStrToInt(SubItem(item, 4), f)) return nullptr;
  try {
    // The builder signals an unknown relation or field with an Exception, which is turned into
    // nullptr below. The relation is written out only once the lookup has succeeded.
    TFieldProps& field = builder.Field(r, f);
    if (relation != nullptr) *relation = r;
    return &field;
  } catch (const Exception&) {
    return nullptr;
  }
}

std::string DataFieldOf(const TComponent& c) {
  // The barcode type is tested on its own, and any other component yields an empty string, so a
  // label brings no builder alias.
  if (auto* text = dynamic_cast<const TQRDBText*>(&c)) return text->DataField;
  if (auto* barcode = dynamic_cast<const TNvQRDBBarcode*>(&c)) return barcode->DataField;
  return {};
}

// Menu commands act on the selection; with nothing selected they do nothing.
template <class F>
void OnSelection(TDreamDesigner* designer, F command) {
  // A missing or inactive designer skips the command. An EDesignerError raised by the command is
  // swallowed, so the menu click just does nothing.
  if (designer == nullptr || !designer->Active()) return;
  try {
    command(*designer);
  } catch (const EDesignerError&) {
  }
}

}  // namespace

// ---- Pop-up menu ----------------------------------------------------------------------------

void TfrmVRBaseFmt::ShowObjectInsp1Click(TObject* sender) {
  // The inspector is shown even with an empty selection; when the selection is not empty, the last
  // selected component is the one inspected.
  DreamDesigner1->SetShowInspector(true);
  const auto& selection = DreamDesigner1->Selection();
  if (!selection.empty())
    OnSelection(DreamDesigner1, [&](TDreamDesigner& d) { d.InspectComponent(selection.back()); });
}

// The converter of word-processor documents into background pictures belongs to the
// suite's installation; without it the user is told so.
void TfrmVRBaseFmt::mnuDOCtoEMFClick(TObject* sender) {
  // The converter is looked up in the client's C_NVBIN folder, which is also passed as its working
  // directory.
  const std::string folder = ClientDir + "C_NVBIN\\";
  // A converter that exists but fails to start falls through to the same error message as a
  // missing one.
  if (FileExists(folder + kConverter) &&
      ShellExecute("open", folder + kConverter, "", folder, SW_SHOWNORMAL))
    return;
  ShowStorageMessage(StorageText("sNoDoc2Emf", "没有安装Word doc转emf图档的转换程序 doc2emf.exe") +
                         " (" + folder + ")",
                     mtError, {mbOK});
}

void TfrmVRBaseFmt::nuAlignToGridClick(TObject* sender) {
  OnSelection(DreamDesigner1, [](TDreamDesigner& d) { d.AlignToGrid(); });
}

void TfrmVRBaseFmt::nuBringToFrontClick(TObject* sender) {
  OnSelection(DreamDesigner1, [](TDreamDesigner& d) { d.BringToFront(); });
}

void TfrmVRBaseFmt::nuSendToBackClick(TObject* sender) {
  OnSelection(DreamDesigner1, [](TDreamDesigner& d) { d.SendToBack(); });
}

void TfrmVRBaseFmt::nuAlignSelectedClick(TObject* sender) {
  OnSelection(DreamDesigner1, [](TDreamDesigner& d) { d.ExecuteAlignDialog(); });
}

void TfrmVRBaseFmt::nuSizeClick(TObject* sender) {
  OnSelection(DreamDesigner1, [](TDreamDesigner& d) { d.ExecuteSizeDialog(); });
}

void TfrmVRBaseFmt::sss1Click(TObject* sender) {
  OnSelection(DreamDesigner1, [](TDreamDesigner& d) { d.ExecuteScaleDialog(); });
}

void TfrmVRBaseFmt::miDelClick(TObject* sender) {
  OnSelection(DreamDesigner1, [](TDreamDesigner& d) { d.DeleteSelection(); });
}

// Only fields may be deleted through the menu: standard labels carry the voucher's texts.
void TfrmVRBaseFmt::PopupMenu1Popup(TObject* sender) {
  // The Delete item is enabled only if the selection is non-empty and every selected component is
  // a TNVQRDBText or TNvQRDBBarcode. For example, one barcode together with one label disables it,
  // and a plain TQRDBText also disables it.
  const auto& selection = DreamDesigner1->Selection();
  bool fieldsOnly = !selection.empty();
  for (const TComponent* c : selection)
    if (dynamic_cast<const TNVQRDBText*>(c) == nullptr &&
        dynamic_cast<const TNvQRDBBarcode*>(c) == nullptr)
      fieldsOnly = false;
  miDel->SetEnabled(fieldsOnly);
}

// ---- Designer events ----------------------------------------------------------------------

void TfrmVRBaseFmt::DreamDesigner1ShowProperty(TObject* sender, TComponent* component) {
  // Delete is first removed and then granted back only for components whose names are in
  // UserComponents. A nullptr component therefore leaves Delete off.
  TDesignerActions allowed = DreamDesigner1->AllowedActions() - TDesignerActions{daDelete};
  if (component != nullptr && UserComponents()->IndexOf(component->Name()) >= 0)
    allowed = allowed + TDesignerActions{daDelete};
  DreamDesigner1->SetAllowedActions(allowed);
}

void TfrmVRBaseFmt::DreamDesigner1DeleteComponent(TObject* sender, TComponent* component) {
  const int at = UserComponents()->IndexOf(component->Name());
  // Components that are not in the user list are left alone, so deleting them changes no builder
  // field.
  if (at < 0) return;
  UserComponents()->Delete(at);
  if (TFieldProps* field = SQLReBuilder->FindFieldByComponent(component->Name())) {
    // Clearing Used lets the field be dragged onto the page again, since AcceptExtensionDrag
    // refuses any field with Used == 1.
    field->Used = 0;
    field->ComponentName.clear();
  }
}

// Undo and redo put back only components the user added, so the builder's field is shown
// again by the component that comes back.
void TfrmVRBaseFmt::DreamDesigner1InsertComponent(TObject* sender, TComponent* component) {
  // The name check keeps a redo from listing the same component twice.
  if (UserComponents()->IndexOf(component->Name()) < 0) UserComponents()->Add(component->Name());
  if (TFieldProps* field = SQLReBuilder->FindFieldByAlias(DataFieldOf(*component))) {
    field->Used = 1;
    field->ComponentName = component->Name();
  }
}

TListView* TfrmVRBaseFmt::DragListView(TObject* source) {
  return dynamic_cast<TListView*>(source);
}

void TfrmVRBaseFmt::DreamDesigner1DragOver(TObject* sender, TObject* source, TComponent* target,
                                           int x, int y, TDragState state, bool& accept) {
  accept = false;
  auto* band = dynamic_cast<TQRCustomBand*>(target);
  if (band == nullptr) return;
  TListView* list = DragListView(source);
  // A source that is not a list view, such as the label button, or the field list itself, is
  // judged by the extension rules.
  if (list == nullptr || list->Name() == kFieldList) {
    accept = AcceptExtensionDrag(source, *band);
    return;
  }
  const TListItem* item = list->Selected();
  if (item == nullptr) return;
  // In any other list, sub-item 1 names a component already on the form. It may only be dragged
  // within its own band, whose name is compared case-insensitively, and strictly inside that
  // band's height: with a band 40 high, y = 0 and y = 40 are both refused.
  TComponent* placed = FindComponent(SubItem(*item, 1));
  if (!IsPlaceable(placed)) return;
  auto* home = dynamic_cast<TQRCustomBand*>(placed->GetParentComponent());
  accept = home != nullptr && y > 0 && y < home->Height() && SameText(home->Name(), band->Name());
}

bool TfrmVRBaseFmt::AcceptExtensionDrag(TObject* source, TQRCustomBand& target) {
  // Only list sources need an unused field; a button drag skips this check and goes straight to
  // the data-set test.
  if (auto* list = DragListView(source)) {
    const TListItem* item = list->Selected();
    if (item == nullptr) return false;
    const TFieldProps* field = ItemField(*SQLReBuilder, *item);
    if (field == nullptr || field->Used == 1) return false;
  }
  const std::string dataSet =
      QuickRep1->DataSet() != nullptr ? UpperCase(QuickRep1->DataSet()->Name()) : std::string();
  auto value = [&](const char* property) {
    return IsPublishedProp(target, property) ? UpperCase(GetPropValue(target, property))
                                             : std::string();
  };
  const std::string bandDataSet = value("DataSet");
  const std::string expression = value("Expression");
  // A band that is bound to nothing accepts any field.
  if (bandDataSet.empty() && expression.empty()) return true;
  // The report's data-set name, uppercased, only has to appear somewhere inside the band's DataSet
  // or Expression. For example, a report set qryMain matches a band DataSet QRYMAIN but not an
  // Expression QRYDETAIL.X. A report with no data set then accepts nothing.
  return !dataSet.empty() && (bandDataSet.find(dataSet) != std::string::npos ||
                              expression.find(dataSet) != std::string::npos);
}

void TfrmVRBaseFmt::DreamDesigner1DragDrop(TObject* sender, TObject* source, TComponent* target,
                                           int x, int y) {
  TListView* list = DragListView(source);
  if (list == nullptr || list->Name() == kFieldList) {
    DropExtensionField(source, target, x, y);
    return;
  }
  const TListItem* item = list->Selected();
  if (item == nullptr) return;
  TComponent* placed = FindComponent(SubItem(*item, 1));
  if (!IsPlaceable(placed)) return;
  // The cast relies on every type IsPlaceable admits being a TQRPrintable.
  auto* printable = static_cast<TQRPrintable*>(placed);
  // A disabled component, such as one DetachExtensionFields switched off, is enabled again when it
  // is dropped.
  if (!printable->Enabled()) printable->SetEnabled(true);
  printable->Left = x;
  printable->Top = y;
  try {
    // The parent band is selected before the component itself, so the designer ends up with the
    // component selected.
    if (TComponent* band = printable->GetParentComponent()) DreamDesigner1->Select(band);
    DreamDesigner1->Select(printable);
  } catch (const std::exception&) {
    // a selection the designer refuses leaves the component placed
  }
}

void TfrmVRBaseFmt::DropExtensionField(TObject* source, TComponent* target, int x, int y) {
  // Without a target band, nothing is created.
  if (target == nullptr) return;
  TListView* list = DragListView(source);
  auto* button = dynamic_cast<TToolButton*>(source);
  try {
    TComponent* created = nullptr;
    std::string name;
    if (list != nullptr && list->Name() == kFieldList) {
      const TListItem* item = list->Selected();
      int relation = 0;
      TFieldProps* field = item != nullptr ? ItemField(*SQLReBuilder, *item, &relation) : nullptr;
      if (field == nullptr) return;
      // The alias used as DataField and inside the component name comes from the field, combined
      // with its relation's table alias.
      const std::string alias = field->SelectAlias(TVRSQLBuilder::TableAlias(relation));
      // A field with BarCode == 1 becomes a barcode 105 high bound to dsBarCode; any other value
      // gives a 13-high text field bound to the report's data set.
      if (field->BarCode == 1) {
        auto* barcode = static_cast<TNvQRDBBarcode*>(DreamDesigner1->CreateComponent(
            TNvQRDBBarcode::StaticClassInfo(), *target, x, y, kFieldWidth, kBarcodeHeight));
        SetupBarcodeField(alias, item->Caption(), name, *barcode);
        barcode->OnInvalidChar =
            TNvBarcodeInvalidCharEvent(this, &TfrmVRBaseFmt::OnBarCodeInvalidChar);
        created = barcode;
      } else {
        auto* text = static_cast<TNVQRDBText*>(DreamDesigner1->CreateComponent(
            TNVQRDBText::StaticClassInfo(), *target, x, y, kFieldWidth, kTextHeight));
        SetupTextField(alias, item->Caption(), name, *text);
        created = text;
      }
      // The name is recorded in UserComponents and on the field, so that deleting the component
      // later frees the field through DreamDesigner1DeleteComponent.
      UserComponents()->Add(name);
      field->Used = 1;
      field->ComponentName = name;
    } else if (button != nullptr && button->Name() == kLabelButton) {
      auto* label = static_cast<TQRLabel*>(DreamDesigner1->CreateComponent(
          TQRLabel::StaticClassInfo(), *target, x, y, kFieldWidth, kTextHeight));
      SetupLabel(name, *label);
      UserComponents()->Add(name);
      created = label;
    }
    // Passing the new component through ShowProperty grants it daDelete, because its name is now
    // in UserComponents.
    if (created != nullptr) DreamDesigner1ShowProperty(this, created);
  } catch (const EVRAbort&) {
    // An EVRAbort is passed on unchanged; every other std::exception is reported first and then
    // turned into an EVRAbort.
    throw;
  } catch (const std::exception& e) {
    ShowCodeMessage("Create Error " + std::string(e.what()), mtError, {mbOK});
    throw EVRAbort();  // the designer takes back what the drop made
  }
}

// ---- Components for extension fields ------------------------------------------------------

void TfrmVRBaseFmt::SetupBarcodeField(const std::string& alias, const std::string& caption,
                                      std::string& name, TNvQRDBBarcode& field) {
  field.SetDataSource(dsBarCode);
  field.DataField = alias;
  field.Hint = caption;
  // MaxComponentNum is appended and then incremented, so repeated drops of one field get different
  // names. For example, alias QTY with counter 7 gives ExBcQTY7 and leaves the counter at 8. The
  // result goes through ConvertUI.
  field.SetName(ConvertUI("ExBc" + alias + std::to_string(SQLReBuilder->MaxComponentNum)));
  field.Text = "1234";
  field.ShowText = true;
  field.TextPosition = kBarcodeTextBelowCentre;
  field.AutoSize = true;
  field.AutoWidth = true;
  field.Height = kBarcodeHeight;
  ++SQLReBuilder->MaxComponentNum;
  // The name is read back from the component, so the caller records the name as it was actually
  // set.
  name = field.Name();
}

void TfrmVRBaseFmt::SetupTextField(const std::string& alias, const std::string& caption,
                                   std::string& name, TNVQRDBText& field) {
  field.SetDataSet(QuickRep1->DataSet());
  field.DataField = alias;
  field.Hint = caption;
  field.SetName(ConvertUI("ExTxt" + alias + std::to_string(SQLReBuilder->MaxComponentNum)));
  field.AutoSize = false;
  field.Width = kFieldWidth;
  // The handler is attached before SetTextType, so a change reported by that call can reach
  // BindOnPrint.
  field.OnTextTypeChange = TNotifyEvent(this, &TfrmVRBaseFmt::BindOnPrint);
  field.SetTextType(0);
  ++SQLReBuilder->MaxComponentNum;
  name = field.Name();
}

void TfrmVRBaseFmt::SetupLabel(std::string& name, TQRLabel& label) {
  // The caption comes from LangText with the SysText as fallback, and the hint copies it.
  label.Caption = LangText("TfrmVRBaseFmt", "NewLabel", SysText("新建标签"));
  label.Hint = label.Caption;
  label.SetName(ConvertUI("ExLbl" + std::to_string(SQLReBuilder->MaxComponentNum)));
  label.AutoSize = false;
  label.Width = kFieldWidth;
  ++SQLReBuilder->MaxComponentNum;
  name = label.Name();
}

// Each TQRDBText that the owner holds directly adds its DataField and Hint, each followed by
// '\x03'. For example, fields A and B with hints Amt and Bal give "A\x03Amt\x03B\x03Bal\x03". A
// nullptr owner gives an empty string.
std::string TfrmVRBaseFmt::DataFieldList(TComponent* owner) {
  std::string list;
  if (owner == nullptr) return list;
  for (const TComponent* c : owner->Components())
    if (auto* text = dynamic_cast<const TQRDBText*>(c))
      list += text->DataField + '\x03' + text->Hint + '\x03';
  return list;
}

// ---- The builder and the query ------------------------------------------------------------

bool TfrmVRBaseFmt::PrepareExtendedSQL(const std::string& select, const std::string& from,
                                       const std::string& where, const std::string& group,
                                       const std::string& order, const std::string&) {
  // The sixth part is accepted but not passed on to the builder.
  return SQLReBuilder->PrepareSQL(select, from, where, group, order);
}

bool TfrmVRBaseFmt::IsBaseSQLEmpty() {
  return SQLReBuilder->IsSQLNull();
}

void TfrmVRBaseFmt::LoadExtendedSQL(const Variant& parts, int mode) {
  SQLReBuilder->LoadSQL(parts, mode);
}

void TfrmVRBaseFmt::InitExtensionInfo(const std::string& programCode, const std::string& userId,
                                      const std::string& mainTable, const std::string& databaseName,
                                      const std::string& companyCode) {
  SQLReBuilder->InitVRInfo(programCode, userId, mainTable, databaseName, companyCode);
  // The field list is built after InitVRInfo and covers every data-bound text on the form at that
  // moment.
  SQLReBuilder->FieldListText = DataFieldList(this);
}

std::string TfrmVRBaseFmt::ApplyExtendedSQL(const std::string& query) {
  // Without extensions the query is returned untouched.
  if (!SQLReBuilder->HasExtensions()) return query;
  std::string result = query;
  // an empty base text stands nowhere in the query: replacing it would change nothing
  auto replace = [&](const std::string& base, const std::string& extended) {
    if (!base.empty()) result = SwapStr(result, base, extended, false);
  };
  // Each base clause is replaced by its extended form wherever it appears in the query. The
  // group-by and order-by bases are trimmed first, so that surrounding blanks do not prevent a
  // match.
  replace(SQLReBuilder->BaseSelect(), SQLReBuilder->ExtSelect());
  replace(SQLReBuilder->BaseJoin(), SQLReBuilder->ExtJoin());
  replace(Trim(SQLReBuilder->BaseGroupBy()), SQLReBuilder->ExtGroupBy());
  replace(Trim(SQLReBuilder->BaseOrderBy()), SQLReBuilder->ExtOrderBy());
  return result;
}

void TfrmVRBaseFmt::RunRelationWizard() {
  // the folder as the installation spells it: file names here tell letter case apart
  const std::string library = LibraryFileFor(ClientDir + "C_NVBIN\\" + kRelationWizard);
  // A library that is missing or fails to load gives the same DLL error message.
  HMODULE module = FileExists(library) ? LoadLibrary(library) : nullptr;
  if (module == nullptr) {
    ShowCodeMessage("DLL Call Error", mtError, {mbOK});
    return;
  }
  struct TUnload {
    HMODULE module;
    ~TUnload() { FreeLibrary(module); }
  } unload{module};
  auto wizard =
      reinterpret_cast<decltype(&GetSQLFixed)>(GetProcAddress(module, kRelationWizardExport));
  if (wizard == nullptr) {
    ShowCodeMessage("Create RelationWizard Internal Error", mtError, {mbOK});
    return;
  }
  // The library is loaded and its export checked before the extension test, so a missing or broken
  // DLL is reported even when there are no extensions.
  if (!SQLReBuilder->HasExtensions()) return;
  try {
    std::unique_ptr<TClientDataSet> data = std::make_unique<TClientDataSet>(nullptr);
    TfrmBaseGene* option = OptionForm();
    // Without an option form, the data set gets no remote server.
    data->SetRemoteServer(option != nullptr ? option->MainMidas : nullptr);
    data->SetProviderName(kWizardProvider);
    wizard(this, SQLReBuilder, data.get());
  } catch (const std::exception&) {
    ShowCodeMessage("Create RelationWizard Error", mtError, {mbOK});
  }
}

std::string TfrmVRBaseFmt::ExtensionSettings() {
  IVRFormatOwner* owner = FormatOwner();
  const std::string list = owner != nullptr ? Trim(owner->ExtensionControls()) : std::string();
  // An empty result means there is nothing to store: no extensions, no owner or control list, or
  // no option form.
  if (!SQLReBuilder->HasExtensions() || list.empty() || OptionForm() == nullptr) return {};
  std::string lines;
  // Items are separated by ";" and counted from 1; the text before the first ":" names a control
  // on the option form. For example, "cbType:x;chkAll" with ItemIndex 2 and chkAll checked gives
  // "cbType:x=2\r\nchkAll=1", so the whole item stands before the "=".
  for (int i = 1, count = NumToken(list, ";"); i <= count; ++i) {
    const std::string item = Trim(GetToken(list, ";", i));
    TComponent* control = OptionForm()->FindComponent(Trim(GetToken(item, ":", 1)));
    if (item.empty() || control == nullptr) continue;
    std::string value;
    if (IsPublishedProp(*control, "ItemIndex")) {
      value = std::to_string(GetOrdProp(*control, "ItemIndex"));
    } else if (IsPublishedProp(*control, "Checked")) {
      value = GetOrdProp(*control, "Checked") != 0 ? "1" : "0";
    }
    // Controls that have neither ItemIndex nor Checked are left out.
    if (value.empty()) continue;
    // Lines are joined with CRLF and carry no trailing separator.
    lines += (lines.empty() ? "" : "\r\n") + item + "=" + value;
  }
  return lines;
}

void TfrmVRBaseFmt::DetachExtensionFields() {
  for (int i = 0; i < UserComponents()->Count(); ++i) {
    TComponent* c = FindComponent((*UserComponents())[i]);
    // A barcode also loses its data source. Text fields and labels are only disabled, and names
    // whose components are missing, or of other types, are skipped.
    if (auto* barcode = dynamic_cast<TNvQRDBBarcode*>(c)) {
      barcode->SetDataSource(nullptr);
      barcode->SetEnabled(false);
    } else if (auto* printable = dynamic_cast<TQRPrintable*>(c);
               dynamic_cast<TQRDBText*>(c) != nullptr || dynamic_cast<TQRLabel*>(c) != nullptr) {
      printable->SetEnabled(false);
    }
  }
}

std::string TfrmVRBaseFmt::ExtendQuery(const std::string& query, const Variant& parts) {
  if (!SQLReBuilder->HasExtensions()) return query;
  // Part i is read from LowBound + i; a value that is not an array, or an index past its end,
  // gives "". For example, a five-element array gives an empty sixth part.
  auto part = [&](int i) {
    return parts.IsArray() && parts.ElementCount() > i ? VarToStr(parts[parts.LowBound() + i])
                                                       : std::string();
  };
  // Loading and the wizard run only when the builder accepts the parts; the query is widened in
  // either case.
  if (PrepareExtendedSQL(part(0), part(1), part(2), part(3), part(4), part(5))) {
    LoadExtendedSQL(parts, 0);
    RunRelationWizard();
  }
  return ApplyExtendedSQL(query);
}

void TfrmVRBaseFmt::PrepareDesignExtensions(const Variant& parts, const std::string& mainTable) {
  // Mode 1 loads the base text only into an empty builder, so a builder that already holds SQL
  // keeps it.
  if (IsBaseSQLEmpty()) LoadExtendedSQL(parts, 1);
  InitExtensionInfo(ProgramCode, UserId, mainTable, DatabaseName, CompanyCode);
  // the field list offers the relations from the start of the run
  if (SQLReBuilder->Enabled && SQLReBuilder->RelationTables().empty()) RunRelationWizard();
}

// ---- Recovery -----------------------------------------------------------------------------

std::string TfrmVRBaseFmt::RecoveryFile() const {
  std::string file = LocalFormatFile(FormatName);
  // The last four characters, assumed to be the extension, are replaced; for example, Voucher.frm
  // becomes Voucher.rcv.
  return file.substr(0, file.size() - 4) + ".rcv";
}

// Best effort: a recovery file that cannot be written must not stop the design.
// TODO(perf): half of a gesture's time is this write, most of it the fresh instance the
// layout difference is written against; one instance kept for the design run would do.
void TfrmVRBaseFmt::WriteRecovery() {
  try {
    const std::string file = RecoveryFile();
    SaveMyFormToFile(*this, file);
    // If FormatName has changed since the last write, the file under the old name is deleted so
    // that only one recovery file is left.
    if (!recoveryFile_.empty() && recoveryFile_ != file) DeleteFile(recoveryFile_);
    recoveryFile_ = file;
  } catch (const std::exception&) {
  }
}

void TfrmVRBaseFmt::RemoveRecovery() {
  if (!recoveryFile_.empty()) DeleteFile(recoveryFile_);
  recoveryFile_.clear();
  // Both the remembered file and the file for the current name are removed, since they may differ.
  if (FileExists(RecoveryFile())) DeleteFile(RecoveryFile());
}

void TfrmVRBaseFmt::DreamDesigner1Change(TObject* sender) {
  // Every designer change rewrites the whole recovery file.
  WriteRecovery();
}

void TfrmVRBaseFmt::OfferRecovery() {
  // The flag limits the offer to once per form.
  if (recoveryOffered_) return;
  recoveryOffered_ = true;
  const std::string file = RecoveryFile();
  if (!FileExists(file)) return;
  if (ShowStorageMessage(
          StorageText("sRecoverDesign", "上次的凭证设计没有正常结束，是否恢复尚未保存的修改?"),
          mtConfirmation, {mbYes, mbNo}) != mrYes) {
    // A declined recovery deletes the file, so it is not offered again.
    DeleteFile(file);
    return;
  }
  try {
    std::string content;
    if (!ReadWholeFile(file, content))
      throw EFOpenError("Cannot open layout file \"" + file + "\"");
    const std::vector<std::string> recovered = ObjectNames(content);
    DreamDesigner1->Gesture("Recover", [&] {
      // user components the run had deleted stay deleted
      for (int i = UserComponents()->Count() - 1; i >= 0; --i) {
        const std::string name = (*UserComponents())[i];
        if (std::find(recovered.begin(), recovered.end(), name) != recovered.end()) continue;
        if (TComponent* gone = FindComponent(name)) {
          // The handler reads the component's name, so it must run before the delete.
          DreamDesigner1DeleteComponent(this, gone);
          delete gone;
        }
      }
      LoadMyFormFromText(*this, content, file);
      // Re-registering each recovered name puts it back in UserComponents if absent and marks its
      // builder field as used, as an undo would.
      for (const std::string& name : recovered)
        if (TComponent* c = FindComponent(name)) DreamDesigner1InsertComponent(this, c);
    });
    // Remembering the file lets later writes and RemoveRecovery act on it.
    recoveryFile_ = file;
  } catch (const std::exception& e) {
    ShowStorageMessage(e.what(), mtWarning, {mbOK});
    // A recovery that fails is reported and its file deleted, so the next run does not offer it
    // again.
    DeleteFile(file);
  }
}

}  // namespace nv
