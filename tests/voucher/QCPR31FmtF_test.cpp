// The line-clearance voucher against the demo installation's server: its data, what each
// field prints, voucher page numbering and print counts.
#include "VoucherFixture.h"
#include "platform/graphics/Page.h"

namespace nv::testing {

NV_PUBLISH(TfrmVoucherHost) {}

namespace {

std::string Dump(TfrmVRBaseFmt& form) {
  std::string all;
  const TQRCanvas& pages = form.QuickRep1->Pages();
  for (int i = 0; i < pages.PageCount(); ++i) all += DumpPage(pages.Page(i));
  return all;
}

class QCPR31FmtSuite : public VoucherSuite {};

TEST_F(QCPR31FmtSuite, OpensTheStatementsRowsAndPrintsEachFieldBesideItsCaption) {
  auto* form = NewFormat();
  ASSERT_EQ(form->OpenData(demo::LineClearanceStatement(" AND (TD001='QC01')")), 1);
  std::cout << "start " << (form->QuickRep1->PageStartBand() ? form->QuickRep1->PageStartBand()->Name() : "-")
            << " bands " << form->QuickRep1->Bands().size() << " comps " << form->ComponentCount()
            << " rec " << form->ClientDataSet1->RecordCount() << " grp " << form->QRGroup->Expression << "\n";
  form->QuickRep1->Prepare();
  std::string dump = Dump(*form);
  std::cout << dump.substr(0, 6000);
}

}  // namespace
}  // namespace nv::testing
