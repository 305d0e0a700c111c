// Sending rendered vouchers to the recipients a layout collected: e-mail through the suite's
// mail program to a real SMTP server (scripts/services.d/smtp), fax through the fax program's
// spool, and the send log ADMTA with one row per step.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "VoucherFixture.h"
#include "delivery/DeliveryFixture.h"
#include "platform/os/FileUtils.h"
#include "runtime/LibStrs.h"
#include "voucher/format/VREmailSubjectF.h"

namespace nv::testing {
namespace {

namespace fs = std::filesystem;

const std::string kThree =
    " AND (TD001='QC01' AND TD002 IN ('20240301001','20240302001','20240305001'))";

std::string EnvOr(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

const std::string kSmtpPort = EnvOr("QC_SMTP_PORT", "2525");
const std::string kSmtpFolder = EnvOr("QC_SMTP_FOLDER", "/var/tmp/qc-smtp") + "/";

// A page list item: the page and the send count of its voucher.
std::string Page(int page, const std::string& number) {
  return std::to_string(page) + ",$$GMPTD;TD022;TD001='QC01' and TD002='" + number + "';";
}

std::vector<std::string> Sorted(std::vector<std::string> values) {
  std::sort(values.begin(), values.end());
  return values;
}

std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class SendSuite : public VoucherSuite {
 protected:
  void SetUp() override {
    VoucherSuite::SetUp();
    // the sent pages' temporary files land in a folder of this test
    temp_ = TempFolder("send-temp");
    ::setenv("TMPDIR", temp_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TMPDIR");
    VoucherSuite::TearDown();
  }

  // The send log as recipient|outcome|message rows, sorted.
  std::vector<std::string> SendLog() {
    return Sorted(
        Select("SELECT TA002 || '|' || TA003 || '|' || TA004 FROM ADMTA WHERE TA001='QCPR31'"));
  }

  bool MailServerReady() {
    auto answers = [] {
      return RunCommand("bash -c 'exec 3<>/dev/tcp/127.0.0.1/" + kSmtpPort + "'").status == 0;
    };
    if (!answers()) RunCommand("bash '" QC_SOURCE_DIR "/scripts/services.d/smtp'");
    if (!answers()) return false;
    std::ofstream(ClientPath() + "BatonC.ini", std::ios::app | std::ios::binary)
        << "\r\n[Mail]\r\nServer=127.0.0.1\r\nPort=" << kSmtpPort
        << "\r\nSender=Ornix-ERP <erp@demo.example>\r\n";
    return true;
  }

  // The messages the server received for an envelope recipient.
  std::vector<std::string> MailsTo(const std::string& address) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(kSmtpFolder)) {
      if (entry.path().extension() != ".eml") continue;
      if (ReadText(entry.path().string()).find("X-Envelope-To: " + address + "\r\n") !=
          std::string::npos)
        found.push_back(entry.path().string());
    }
    return found;
  }

  // What a mail reader shows of a message: recipients, decoded subject, attachments.
  std::string Reader(const std::string& message) {
    return RunCommand("/usr/bin/python3 '" QC_SOURCE_DIR "/tests/delivery/read_mail.py' '" +
                      message + "'")
        .out;
  }

  // The user confirms the e-mail subject dialog with this subject.
  void ConfirmSubject(const std::string& utf8Subject) {
    Application()->PushModalDriver([this, utf8Subject](TForm& form) {
      auto& dialog = dynamic_cast<TfrmEmailSubject&>(form);
      defaultSubject_ = dialog.edtSubject->Text();
      dialog.edtSubject->SetText(SysText(utf8Subject));
      dialog.BitBtn1->Click();
    });
  }

  std::string temp_;
  std::string defaultSubject_;
};

// Two recipients, each with the GIF pictures of their pages, a Chinese subject a mail reader
// decodes, a "Y" log row each, send counts raised per page sent, no picture file left.
TEST_F(SendSuite, EMailReachesEachRecipientWithItsPagesAsGifPictures) {
  if (!MailServerReady()) {
    if (std::getenv("CI")) FAIL() << "no mail server on port " << kSmtpPort;
    GTEST_SKIP() << "no mail server on port " << kSmtpPort << " (scripts/services.d/smtp)";
  }
  const std::string run = std::to_string(::getpid());
  const std::string wang = "wang." + run + "@demo.example";
  const std::string obrien = "obrien." + run + "@demo.example";
  auto* form = Rendered(kThree);
  form->RunSQL("DELETE FROM $$ADMTA");
  const std::string before = PrintCount("QC01", "20240302001", "TD022");
  form->Recipients()->Add(SysText("王晓明") + "=" + wang + "||" + Page(1, "20240301001") +
                          Page(2, "20240302001"));
  form->Recipients()->Add("O'Brien= " + obrien + " |0571-1234|" + Page(2, "20240302001"));
  ConfirmSubject("清场记录 QC01");

  ASSERT_TRUE(form->SendVoucher(TfrmVRBaseFmt::kSendEmail, TfrmVRBaseFmt::kPictureGIF, ""))
      << HeadlessInteraction().JournalText();
  EXPECT_EQ(defaultSubject_.rfind("Ornix-ERP ", 0), 0u) << defaultSubject_;
  EXPECT_EQ(form->PrintMode, 2);

  struct Expected {
    std::string address;
    std::vector<int> pages;
  } expected[] = {{wang, {1, 2}}, {obrien, {2}}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.address);
    const std::vector<std::string> mails = MailsTo(e.address);
    ASSERT_EQ(mails.size(), 1u);
    std::istringstream lines(Reader(mails[0]));
    std::vector<std::string> attachments;
    std::string to, subject;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("to ", 0) == 0) to = line.substr(3);
      if (line.rfind("subject ", 0) == 0) subject = line.substr(8);
      if (line.rfind("attachment ", 0) == 0) attachments.push_back(line);
    }
    EXPECT_EQ(to, e.address);
    EXPECT_EQ(subject, "清场记录 QC01");
    ASSERT_EQ(attachments.size(), e.pages.size());
    for (std::size_t i = 0; i < attachments.size(); ++i) {
      EXPECT_NE(attachments[i].find("_" + std::to_string(e.pages[i]) + ".gif image/gif"),
                std::string::npos)
          << attachments[i];
    }
  }
  EXPECT_EQ(SendLog(), Sorted({"O'Brien|Y|Send e-Mail Complete !",
                               SysText("王晓明") + "|Y|Send e-Mail Complete !"}));
  const std::vector<std::string> row = Select(
      "SELECT COMPANY || ',' || CREATOR || ',' || USR_GROUP || ',' || FLAG || ',' || "
      "length(CREATE_DATE) || ',' || length(TA005) || ',' || (CREATE_DATE = TA006) FROM ADMTA");
  ASSERT_FALSE(row.empty());
  EXPECT_EQ(row[0], "A01,DS,QA,1,8,8,1");
  EXPECT_EQ(StrToIntDef(PrintCount("QC01", "20240302001", "TD022"), -1),
            StrToIntDef(before, -9) + 2)
      << "page 2 went to both recipients";
  EXPECT_TRUE(FilesIn(temp_).empty());
}

// What each kind of failed step logs, and that nothing is mailed for it.
TEST_F(SendSuite, EMailStepsThatFailAreLoggedWithN) {
  if (!MailServerReady()) {
    if (std::getenv("CI")) FAIL() << "no mail server on port " << kSmtpPort;
    GTEST_SKIP() << "no mail server on port " << kSmtpPort << " (scripts/services.d/smtp)";
  }
  const std::string run = std::to_string(::getpid());
  struct Case {
    const char* what;
    std::vector<std::string> recipients;  // "@" stands for this run's address
    bool mailProgram;
    bool sent;
    std::vector<std::string> log;
    int mailed;
  } cases[] = {
      {"no address",
       {"A=a@||" + Page(1, "20240301001"), "B=  |0571-1234|" + Page(2, "20240302001")},
       true,
       true,
       {"A|Y|Send e-Mail Complete !", "B|N|Not assign e-Mail address!"},
       1},
      {"page not rendered",
       {"A=a@||" + Page(7, "20240301001")},
       true,
       true,
       {"A|N|Generate attach file error!"},
       0},
      {"no mail program",
       {"A=a@||" + Page(1, "20240301001")},
       false,
       true,
       {"Email|N|Create Outlook error!"},
       0},
      {"no recipients", {}, true, false, {}, 0},
  };
  int caseNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string address = "case" + std::to_string(++caseNumber) + "." + run + "@demo.example";
    auto* form = Rendered(kThree);
    form->RunSQL("DELETE FROM $$ADMTA");
    for (std::string entry : c.recipients) {
      if (auto at = entry.find("a@"); at != std::string::npos) entry.replace(at, 2, address);
      form->Recipients()->Add(entry);
    }
    if (!c.mailProgram) RegisterComServer("Outlook.Application", temp_ + "missing/NVMail.so");
    if (c.mailProgram && !c.recipients.empty()) ConfirmSubject("清场");
    EXPECT_EQ(form->SendVoucher(TfrmVRBaseFmt::kSendEmail, TfrmVRBaseFmt::kPictureGIF, ""), c.sent);
    if (!c.mailProgram) UnregisterComClass("Outlook.Application");
    EXPECT_EQ(SendLog(), Sorted(c.log));
    EXPECT_EQ(int(MailsTo(address).size()), c.mailed);
    EXPECT_EQ(form->SendError, !c.log.empty() && c.log.back().find("|N|") != std::string::npos);
    EXPECT_TRUE(FilesIn(temp_).empty());
    Application()->ClearModalDrivers();
    form->Free();
  }
}

// A log text with a quote is a value of the statement, not part of it.
TEST_F(SendSuite, TheSendLogKeepsQuotesInItsValues) {
  auto* form = NewFormat();
  form->RunSQL("DELETE FROM $$ADMTA");
  form->WriteSendLog("O'Brien|it's sent');DROP TABLE ADMTA;--");
  EXPECT_EQ(SendLog(), std::vector<std::string>{"O'Brien|Y|it's sent');DROP TABLE ADMTA;--"});
}

// A fax to the local server leaves one G4 TIFF of 200 dpi per recipient in the server's
// spool, a page per voucher page sent; a recipient without number gets an "N" row.
TEST_F(SendSuite, AFaxLeavesOneTiffPerRecipientInTheSpool) {
  const std::string spool = ClientPath() + "C_DATA/FaxSpool/";
  fs::remove_all(spool);
  auto* form = Rendered(kThree);
  form->RunSQL("DELETE FROM $$ADMTA");
  form->Recipients()->Add(SysText("王晓明") + "=|0571-8888 6666|" + Page(1, "20240301001") +
                          Page(2, "20240302001"));
  form->Recipients()->Add(SysText("李静") + "=li@demo.example| 021-5555 1234 |" +
                          Page(3, "20240305001"));
  form->Recipients()->Add(SysText("张伟") + "=zhang@demo.example||" + Page(1, "20240301001"));
  ASSERT_TRUE(form->SendVoucher(TfrmVRBaseFmt::kSendFax, TfrmVRBaseFmt::kPictureJPG,
                                SysText("本地传真") + "(127.0.0.1)"))
      << HeadlessInteraction().JournalText();
  EXPECT_EQ(form->PictureDPI, 96);
  EXPECT_TRUE(FilesIn(temp_).empty());
  EXPECT_EQ(SendLog(), Sorted({SysText("王晓明") + "|Y|Send Fax Complete !",
                               SysText("李静") + "|Y|Send Fax Complete !",
                               SysText("张伟") + "|N|Not assign fax number!"}));

  std::map<std::string, int> pagesByNumber;
  for (const std::string& name : FilesIn(spool)) {
    if (ExtractFileExt(name) != ".job") continue;
    const std::string job = ReadText(spool + name);
    const std::string tiff = spool + ChangeFileExt(name, ".tif");
    const std::string number = GetToken(GetToken(job, "Number=", 2), "\r\n", 1);
    TCommandRun info = RunCommand("tiffinfo '" + tiff + "'");
    EXPECT_EQ(info.status, 0) << info.out;
    EXPECT_NE(info.out.find("CCITT Group 4"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Resolution: 200, 200 pixels/inch"), std::string::npos) << info.out;
    int pages = 0;
    for (std::size_t at = 0; (at = info.out.find("TIFF Directory", at)) != std::string::npos; ++at)
      ++pages;
    pagesByNumber[number] = pages;
    if (pages == 2)  // for people to look at: the first faxed page
      RunCommand("convert '" + tiff + "[0]' '" QC_BINARY_DIR "/tests/voucher/faxed_voucher.png'");
  }
  EXPECT_EQ(pagesByNumber,
            (std::map<std::string, int>{{"0571-8888 6666", 2}, {"021-5555 1234", 1}}));
}

// A fax server that refuses the connection sends nothing; the log says so.
TEST_F(SendSuite, AFaxServerThatRefusesTheConnectionIsLoggedAsAnError) {
  const std::string spool = ClientPath() + "C_DATA/FaxSpool/";
  fs::remove_all(spool);
  auto* form = Rendered(kThree);
  form->RunSQL("DELETE FROM $$ADMTA");
  form->Recipients()->Add(SysText("王晓明") + "=|0571-8888 6666|" + Page(1, "20240301001"));
  EXPECT_TRUE(form->SendVoucher(TfrmVRBaseFmt::kSendFax, TfrmVRBaseFmt::kPictureJPG,
                                SysText("分厂传真") + "(10.0.0.2)"));
  EXPECT_EQ(SendLog(), std::vector<std::string>{SysText("王晓明") + "|N|Send Fax error!"});
  EXPECT_TRUE(!fs::exists(spool) || FilesIn(spool).empty());
  EXPECT_TRUE(FilesIn(temp_).empty());
}

}  // namespace
}  // namespace nv::testing
