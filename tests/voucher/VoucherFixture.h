#pragma once
// Format forms on the demo installation: an option form of the framework's test report,
// standing in for the voucher option form, owns each format form and answers what a format
// form asks of it.
#include <memory>
#include <string>
#include <vector>

#include "framework/FrameworkFixture.h"
#include "suite/demo/Statement.h"
#include "voucher/format/QCPR31FmtF.h"

namespace nv::testing {

class TfrmVoucherHost : public TfrmQCPTest, public IVRFormatOwner {
  NV_CLASS(TfrmVoucherHost, TfrmQCPTest)
 public:
  using TfrmQCPTest::TfrmQCPTest;
  std::string UserGroup() const override { return "QA"; }
  std::string CustomVoucherFolder() const override { return customFolder; }
  void AddStoredFormat(const std::string& name) override { storedFormats.push_back(name); }
  Variant SQLParts() const override {
    return Variant::ArrayOf({Variant(""), Variant(""), Variant(""), Variant(""), Variant(""),
                             Variant(0)});
  }
  bool SQLBuilderEnabled() const override { return false; }
  void EndDesign() override { ++designsEnded; }

  std::string customFolder = "\\";
  std::vector<std::string> storedFormats;
  int designsEnded = 0;
};

class VoucherSuite : public DemoSuite {
 protected:
  void SetUp() override {
    DemoSuite::SetUp();
    RegisterVoucherFormatClasses();
  }

  TfrmVoucherHost* Host() {
    if (host_ != nullptr) return host_;
    host_ = nv::Create<TfrmVoucherHost>(nullptr);
    hostForm_.reset(host_);
    host_->SetShellServices(NewManager());
    host_->SetModulePath(QC_BINARY_DIR "/src/module/QCPR31C.so");
    EXPECT_TRUE(host_->Initialize(StartParams())) << U(host_->TextLog());
    host_->AppServer().Call("Connect", {Variant::ArrayOf({Variant("QCPR31"), Variant("DS"),
                                                          Variant("A01"), Variant("DEMO"),
                                                          Variant("GMPTD")})});
    return host_;
  }

  // A format form as the option form makes one: created, named, pending messages run (the
  // designer loads the named layout then), context set, bound to the server.
  template <class T = TfrmQCPR31Fmt>
  T* NewFormat(const std::string& formatName = "<NEW>") {
    auto* form = nv::Create<T>(Host());
    form->FormatName = formatName;
    Application()->ProcessMessages();
    form->ProgramCode = "QCPR31";
    form->CompanyCode = "A01";
    form->UserId = "DS";
    form->DatabaseName = "DEMO";
    form->DateType = 1;
    form->DateSeparator = "/";
    form->CompanyList()->Add("A01");
    form->CompanyList()->Add(SysText("示范电子股份有限公司"));
    form->BindData();
    return form;
  }

  // The print counts of the records, by document type + number.
  std::string PrintCount(const std::string& type, const std::string& number) {
    Variant rows;
    Host()->GetCounterValue("SIMPLESQL",
                            Variant::ArrayOf({Variant("SELECT TD021 FROM GMPTD WHERE TD001='" + type +
                                                      "' AND TD002='" + number + "'"),
                                              Variant("TD021")}),
                            rows);
    return rows.IsArray() ? VarToStr(rows.At(rows.LowBound(), 0)) : "?";
  }

  void TearDown() override {
    hostForm_.reset();
    host_ = nullptr;
    DemoSuite::TearDown();
  }

  struct TFree {
    void operator()(TForm* f) const { f->Free(); }
  };
  TfrmVoucherHost* host_ = nullptr;
  std::unique_ptr<TForm, TFree> hostForm_;
};

}  // namespace nv::testing
