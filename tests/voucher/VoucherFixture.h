#pragma once
// Format forms on the demo installation: an option form of the framework's test report,
// standing in for the voucher option form, owns each format form and answers what a format
// form asks of it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/FrameworkFixture.h"
#include "suite/demo/LanguagePacks.h"
#include "suite/demo/Statement.h"
#include "tests/suite/Backends.h"
#include "voucher/format/QCPR31FmtF.h"

namespace nv::testing {

// The names of a folder's files, sorted.
inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The loopback address with that port (0: any free one).
inline sockaddr_in Loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  return a;
}

class TfrmVoucherHost : public TfrmQCPTest, public IVRFormatOwner {
  NV_CLASS(TfrmVoucherHost, TfrmQCPTest)
 public:
  using TfrmQCPTest::TfrmQCPTest;
  std::string UserGroup() const override { return "QA"; }
  std::string CustomVoucherFolder() const override { return customFolder; }
  void AddStoredFormat(const std::string& name) override { storedFormats.push_back(name); }
  Variant SQLParts() const override {
    if (!sqlParts.IsEmpty()) return sqlParts;
    return Variant::ArrayOf(
        {Variant(""), Variant(""), Variant(""), Variant(""), Variant(""), Variant(0)});
  }
  // A report that allows extension fields sets these.
  bool SQLBuilderEnabled() const override { return builderEnabled; }
  bool builderEnabled = false;
  Variant sqlParts;
  void EndDesign() override { ++designsEnded; }

  std::string customFolder = "\\";
  std::vector<std::string> storedFormats;
  int designsEnded = 0;
};

class VoucherSuite : public DemoSuite {
 protected:
  // The option window's three languages: the client's code page, with the English packs
  // installed so the English window reads them.
  struct TWindowLanguage {
    const char* name;
    const char* codePage;
  };
  static constexpr TWindowLanguage kWindowLanguages[] = {
      {"chs", "936"}, {"cht", "950"}, {"eng", "437"}};
  static void UseWindowLanguage(const TWindowLanguage& language) {
    ClientConfig(language.codePage);
    for (const auto& [name, body] : demo::EnglishOptionWindowPacks()) Pack("ENG", name, body);
  }

  void SetUp() override {
    DemoSuite::SetUp();
    RegisterVoucherFormatClasses();
  }

  TfrmVoucherHost* Host() {
    if (host_ != nullptr) return host_;
    bool started = false;
    // a server just started over TCP may not listen yet
    for (int attempt = 0; attempt < 50 && !started; ++attempt) {
      hostForm_.reset();
      host_ = nv::Create<TfrmVoucherHost>(nullptr);
      hostForm_.reset(host_);
      host_->SetShellServices(NewManager());
      host_->SetModulePath(QC_BINARY_DIR "/src/module/QCPR31C.so");
      started = host_->Initialize(StartParams());
      if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(started) << U(host_->TextLog());
    HeadlessInteraction().Reset();
    host_->AppServer().Call("Connect",
                            {Variant::ArrayOf({Variant("QCPR31"), Variant("DS"), Variant("A01"),
                                               Variant(DatabaseName()), Variant("GMPTD")})});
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
    form->DatabaseName = DatabaseName();
    form->DateType = 1;
    form->DateSeparator = "/";
    form->CompanyList()->Add("A01");
    form->CompanyList()->Add(SysText("示范电子股份有限公司"));
    form->BindData();
    return form;
  }

  // The print counts of the records, by document type + number.
  std::string PrintCount(const std::string& type, const std::string& number,
                         const std::string& column = "TD021") {
    std::vector<std::string> rows = Select("SELECT " + column + " FROM GMPTD WHERE TD001='" + type +
                                           "' AND TD002='" + number + "'");
    return rows.empty() ? "?" : rows.front();
  }

  // The first column of a query's rows, through the counter's SIMPLESQL.
  std::vector<std::string> Select(const std::string& query) {
    Variant rows;
    Host()->GetCounterValue("SIMPLESQL", Variant::ArrayOf({Variant(query)}), rows);
    std::vector<std::string> values;
    if (rows.IsArray())
      for (int i = rows.LowBound(); i <= rows.HighBound(); ++i)
        values.push_back(VarToStr(rows.At(i, 0)));
    return values;
  }

  // A format form whose report is rendered for the demo vouchers the condition selects.
  template <class T = TfrmQCPR31Fmt>
  T* Rendered(const std::string& condition, int printMode = 0) {
    auto* form = NewFormat<T>();
    form->PrintMode = printMode;
    EXPECT_EQ(form->OpenData(demo::LineClearanceStatement(condition)), 1);
    EXPECT_TRUE(form->PrepareReport());
    return form;
  }

  // `tallyd serve` on a free loopback port, which the client configuration names; the port,
  // or 0 when the server could not be started.
  int StartTcpServer() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(probe);
    const int port = ntohs(a.sin_port);
    const std::string bin = QC_BINARY_DIR "/suite/appserver/tallyd";
    const std::string config = ServerPath() + "BatonS.ini";
    server_ = ::fork();
    if (server_ == 0) {
      ::execl(bin.c_str(), "tallyd", "serve", "--config", config.c_str(), "--address", "127.0.0.1",
              "--port", std::to_string(port).c_str(), nullptr);
      ::_exit(127);
    }
    ClientConfig("936", "localhost", port);
    return server_ > 0 ? port : 0;
  }
  void ResetHost() {
    hostForm_.reset();
    host_ = nullptr;
  }

  void TearDown() override {
    hostForm_.reset();
    host_ = nullptr;
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      int status = 0;
      ::waitpid(server_, &status, 0);
      server_ = 0;
    }
    DemoSuite::TearDown();
  }
  pid_t server_ = 0;

  struct TFree {
    void operator()(TForm* f) const { f->Free(); }
  };
  TfrmVoucherHost* host_ = nullptr;
  std::unique_ptr<TForm, TFree> hostForm_;
};

// A suite's cases on a demo installation whose company database is in PostgreSQL, in a schema
// of this test program's own. Without a reachable PostgreSQL its cases are skipped, or fail in
// CI.
template <class Suite>
class OnPostgres : public Suite {
 public:
  static void SetUpTestSuite() {
    try {
      tallyd::OpenPostgres(PgConnInfo(), "public", 936);
    } catch (const std::exception&) {
      return;  // each case says why
    }
    std::string quoted = "'";
    for (char c : PgConnInfo()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    Suite::MakeDemo("Q" + std::to_string(::getpid()), "--postgres " + quoted + "'");
    made_ = true;
  }
  static void TearDownTestSuite() {
    if (made_) {
      try {
        tallyd::OpenPostgres(PgConnInfo(), "public", 936)
            ->Execute("DROP SCHEMA IF EXISTS " + LowerCase(Suite::DatabaseName()) + " CASCADE");
      } catch (const std::exception&) {
      }
      Suite::TearDownTestSuite();
    }
    made_ = false;
  }

 protected:
  void SetUp() override {
    QC_REQUIRE_BACKEND(TBackend::PostgreSQL);
    ASSERT_TRUE(made_) << "no demo installation in PostgreSQL";
    Suite::SetUp();
    set_ = true;
  }
  void TearDown() override {
    if (set_) Suite::TearDown();
  }

 private:
  bool set_ = false;
  static inline bool made_ = false;
};

}  // namespace nv::testing
