// The format form in design on the demo installation: what the pop-up menu lets the user
// delete, drops of builder fields, labels and hidden standard fields onto bands, the query
// widened for the fields a layout shows, fields detached where extensions are not allowed,
// and the recovery of a design run that ended in a crash.
#include <sys/wait.h>

#include "VoucherFixture.h"
#include "platform/designer/DesignerPicture.h"
#include "platform/designer/DreamDesigner.h"
#include "platform/os/FileUtils.h"
#include "platform/ui/ComCtrls.h"

namespace nv::testing {
namespace {

constexpr const char* kSelect = "SELECT TD001,TD002 ";
constexpr const char* kFrom = "FROM $$GMPTD AS GMPTD ";
constexpr const char* kWhere = "WHERE TD001='QC01' ";
constexpr const char* kOrder = "ORDER BY TD001,TD002";

class FormatDesign : public VoucherSuite {
 protected:
  // A design run as the option form starts one for a report that allows extension fields.
  // A run left over from a failed test is not offered to the next one.
  TfrmQCPR31Fmt* Designed(const std::string& formatName = "<NEW>", bool extensions = true,
                          bool keepRecovery = false) {
    Host()->builderEnabled = extensions;
    Host()->sqlParts = Variant::ArrayOf({Variant(kSelect), Variant(kFrom), Variant(kWhere),
                                         Variant(""), Variant(kOrder), Variant(0)});
    auto* form = NewFormat(formatName);
    if (!keepRecovery) DeleteFile(form->RecoveryFile());
    form->SQLReBuilder->Enabled = extensions;
    if (extensions) form->PrepareDesignExtensions(Host()->SQLParts(), "GMPTD");
    form->SetDesignMode(true);
    return form;
  }
  // Stops the designer; the user does not save.
  static void Stop(TfrmQCPR31Fmt& form) {
    HeadlessInteraction().Answer(mrNo);
    form.SetDesignMode(false);
  }
  static TListView& FieldList(TfrmQCPR31Fmt& form) { return *form.SQLReBuilder->FieldList(); }
  // The builder field of the list's item i, picked up by the user.
  static TListView& Pick(TfrmQCPR31Fmt& form, int item) {
    TListView& list = FieldList(form);
    list.SetSelected(list.Items()->Item(item));
    return list;
  }
  static TQRCustomBand& Band(TfrmQCPR31Fmt& form, const std::string& name) {
    return *dynamic_cast<TQRCustomBand*>(form.FindComponent(name));
  }
};

TEST_F(FormatDesign, TheMenuDeletesOnlyFields) {
  auto* form = Designed("<NEW>", false);
  TDreamDesigner& designer = *form->DreamDesigner1;
  struct TCase {
    const char* name;
    std::vector<const char*> selection;
    bool deletable;
  } cases[] = {
      {"nothing selected", {}, false},
      {"a standard label", {"lblCompany"}, false},
      {"a data field", {"txtTD001"}, true},
      {"a field and a label", {"txtTD001", "lblCompany"}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    designer.ClearSelection();
    for (const char* name : c.selection) designer.Select(form->FindComponent(name), true);
    designer.Popup(10, 10);
    EXPECT_EQ(form->miDel->Enabled(), c.deletable);
  }
  // the designer itself keeps standard components whatever the menu says
  designer.Select(form->txtTD001);
  form->miDelClick(form->miDel);
  EXPECT_NE(form->FindComponent("txtTD001"), nullptr);
  Stop(*form);
}

TEST_F(FormatDesign, ABuilderFieldDropsOnceUntilItsComponentIsDeleted) {
  auto* form = Designed();
  TDreamDesigner& designer = *form->DreamDesigner1;
  ASSERT_EQ(FieldList(*form).Items()->Count(), 3) << HeadlessInteraction().JournalText();
  TQRCustomBand& detail = Band(*form, "QRDetailBand");

  ASSERT_TRUE(designer.DragDrop(&Pick(*form, 0), detail, 40, 2));
  auto* field = dynamic_cast<TNVQRDBText*>(form->FindComponent("ExTxtRT0_MQ0020"));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->DataField, "RT0_MQ002");
  EXPECT_EQ(field->DataSet(), form->ClientDataSet1);
  EXPECT_EQ(field->OnTextTypeChange.MethodName(), "BindOnPrint");
  EXPECT_EQ(form->UserComponents()->IndexOf("ExTxtRT0_MQ0020"), 0);
  EXPECT_EQ(form->SQLReBuilder->Field(0, 0).ComponentName, "ExTxtRT0_MQ0020");
  EXPECT_FALSE(designer.DragDrop(&Pick(*form, 0), detail, 80, 2)) << "shown already";

  // a bar-code field, and a band bound to another data set
  ASSERT_TRUE(designer.DragDrop(&Pick(*form, 1), Band(*form, "QRGroup"), 560, 224));
  auto* barcode = dynamic_cast<TNvQRDBBarcode*>(form->FindComponent("ExBcRT0_MQ0011"));
  ASSERT_NE(barcode, nullptr);
  EXPECT_EQ(barcode->DataSource(), form->dsBarCode);
  EXPECT_EQ(barcode->Height, 105);
  static_cast<TQRGroup&>(Band(*form, "QRGroup")).Expression = "ClientDataSet2.TD001";
  EXPECT_FALSE(designer.DragDrop(&Pick(*form, 2), Band(*form, "QRGroup"), 8, 8));

  // the design surface with a standard and a new field selected, the inspector showing the
  // new one
  designer.Select(form->txtTD001);
  designer.Select(barcode, true);
  const TPage view = DesignerView(designer, *form->QuickRep1);
  int handles = 0;
  for (const TPageRecord& r : view.Records())
    if (auto* box = std::get_if<TPageShape>(&r);
        box && box->Brush.Style == bsSolid && box->Brush.Color == 0 &&
        box->Bounds.Right - box->Bounds.Left == 6 * kTwipsPerLayoutPixel)
      ++handles;
  EXPECT_EQ(handles, 16);
  EXPECT_NE(DumpPage(view).find("ExBcRT0_MQ0011: TNvQRDBBarcode"), std::string::npos);
  SaveDesignerPicture(designer, *form->QuickRep1, QC_BINARY_DIR "/format_design.png");

  // deleting frees the field for another drop; undo brings both back
  designer.Select(field);
  designer.DeleteSelection();
  EXPECT_EQ(form->SQLReBuilder->Field(0, 0).Used, 0);
  EXPECT_EQ(form->UserComponents()->IndexOf("ExTxtRT0_MQ0020"), -1);
  designer.Undo();
  EXPECT_EQ(form->SQLReBuilder->Field(0, 0).Used, 1);
  EXPECT_EQ(form->UserComponents()->IndexOf("ExTxtRT0_MQ0020"), 1);
  EXPECT_FALSE(designer.DragDrop(&Pick(*form, 0), detail, 80, 2));
  designer.Redo();
  EXPECT_TRUE(designer.DragDrop(&Pick(*form, 0), detail, 80, 2));
  EXPECT_NE(form->FindComponent("ExTxtRT0_MQ0022"), nullptr);

  // the query fetches what the fields show: the server answers it
  const std::string query = std::string(kSelect) + kFrom + kWhere + kOrder;
  const std::string widened = form->ExtendQuery(query, Host()->SQLParts());
  EXPECT_NE(widened.find("RT0.MQ002 AS RT0_MQ002"), std::string::npos) << widened;
  EXPECT_NE(widened.find("LEFT JOIN $$CMSMQ AS RT0 ON RT0.MQ001=GMPTD.TD001"), std::string::npos);
  EXPECT_EQ(widened.find("MOCTA"), std::string::npos) << "no field of that relation is shown";
  TClientDataSet& rows = *form->ClientDataSet1;
  rows.DataRequest(Variant(widened));
  rows.Open();
  ASSERT_FALSE(rows.Eof());
  EXPECT_FALSE(rows.FieldByName("RT0_MQ002").AsString().empty());
  rows.Close();
  Stop(*form);
}

TEST_F(FormatDesign, LabelsAndHiddenStandardFieldsComeOntoBands) {
  auto* form = Designed();
  TDreamDesigner& designer = *form->DreamDesigner1;
  ASSERT_TRUE(designer.DragDrop(form->SQLReBuilder->LabelButton(), Band(*form, "QRGroup"), 16, 8));
  auto* label = dynamic_cast<TQRLabel*>(form->FindComponent("ExLbl0"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(U(label->Caption), "新建标签");
  EXPECT_TRUE(designer.IsActionAllowed(daDelete)) << "what the user added may go";

  // a standard field parked outside the page, listed in the component list
  form->txtTD003->SetEnabled(false);
  form->txtTD003->Left = -3000;
  TListView components(nullptr);
  TListItem* item = components.Items()->Add();
  item->SubItems()->Add("TNVQRDBText");
  item->SubItems()->Add("txtTD003");
  components.SetSelected(item);
  EXPECT_FALSE(designer.DragDrop(&components, Band(*form, "QRDetailBand"), 40, 4));
  const int height = Band(*form, "QRGroup").Height();
  EXPECT_FALSE(designer.DragDrop(&components, Band(*form, "QRGroup"), 40, height));
  ASSERT_TRUE(designer.DragDrop(&components, Band(*form, "QRGroup"), 48, 16));
  EXPECT_TRUE(form->txtTD003->Enabled());
  EXPECT_EQ(form->txtTD003->Left, 48);
  EXPECT_EQ(designer.Selection(), std::vector<TComponent*>{form->txtTD003});
  EXPECT_FALSE(designer.IsActionAllowed(daDelete)) << "standard fields stay";
  designer.Undo();
  EXPECT_FALSE(form->txtTD003->Enabled());
  EXPECT_EQ(form->txtTD003->Left, -3000);
  Stop(*form);
}

TEST_F(FormatDesign, ExtensionFieldsOfAStoredLayoutAreDetachedWhereNotAllowed) {
  const std::string name = "EX" + std::to_string(::getpid());
  auto* form = Designed();
  TDreamDesigner& designer = *form->DreamDesigner1;
  ASSERT_TRUE(designer.DragDrop(&Pick(*form, 0), Band(*form, "QRGroup"), 40, 2));
  ASSERT_TRUE(designer.DragDrop(&Pick(*form, 1), Band(*form, "QRGroup"), 200, 0));
  HeadlessInteraction().Answer(mrYes);
  HeadlessInteraction().Expect(dkInputQuery, TDialogAnswer{mrOk, {{"Value", Variant(name)}}});
  form->nuSaveClick(form);
  ASSERT_TRUE(form->Saved) << HeadlessInteraction().JournalText();
  Stop(*form);

  auto* printed = NewFormat(name);
  auto* text = dynamic_cast<TQRPrintable*>(printed->FindComponent("ExTxtRT0_MQ0020"));
  auto* barcode = dynamic_cast<TNvQRDBBarcode*>(printed->FindComponent("ExBcRT0_MQ0011"));
  ASSERT_NE(text, nullptr);
  ASSERT_NE(barcode, nullptr);
  EXPECT_GE(printed->SQLReBuilder->MaxComponentNum, 2);
  printed->DetachExtensionFields();
  EXPECT_FALSE(text->Enabled());
  EXPECT_FALSE(barcode->Enabled());
  EXPECT_EQ(barcode->DataSource(), nullptr);
  EXPECT_TRUE(printed->txtTD001->Enabled());
}

TEST_F(FormatDesign, ACrashedDesignRunIsOfferedAndRestored) {
  const std::string name = "RC" + std::to_string(::getpid());
  const std::string file = NativePath(NewFormat(name)->RecoveryFile());
  Host();  // the server's records exist before the design run forks
  const pid_t child = ::fork();
  if (child == 0) {
    auto* form = Designed(name, false);
    form->DreamDesigner1->MoveComponent(*form->txtTD001, 320, 24);
    form->DreamDesigner1->MoveComponent(*form->txtTD002, 320, 48);
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_TRUE(std::filesystem::exists(file));

  HeadlessInteraction().Reset();
  HeadlessInteraction().Answer(mrYes);
  auto* form = Designed(name, false, true);
  EXPECT_NE(U(HeadlessInteraction().JournalText()).find("是否恢复"), std::string::npos);
  EXPECT_EQ(form->txtTD001->Left, 320);
  EXPECT_EQ(form->txtTD002->Top, 48);
  form->DreamDesigner1->Undo();
  EXPECT_NE(form->txtTD001->Left, 320) << "the restore is a step of the run";
  form->DreamDesigner1->Redo();

  // stopping without saving ends the run as the user chose: nothing is offered again
  Stop(*form);
  EXPECT_FALSE(std::filesystem::exists(file));

  // a declined offer removes the file
  auto* again = Designed(name, false);
  again->DreamDesigner1->MoveComponent(*again->txtTD001, 96, 24);
  ASSERT_TRUE(std::filesystem::exists(file));
  HeadlessInteraction().Reset();
  HeadlessInteraction().Answer(mrNo);
  auto* third = Designed(name, false, true);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_NE(third->txtTD001->Left, 96);
}

}  // namespace
}  // namespace nv::testing
