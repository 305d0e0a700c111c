// Sending rendered vouchers to the recipients a layout collected: e-mail through the suite's
// mail program to a real SMTP server (scripts/services.d/smtp), fax through the fax program's
// spool, and the send log ADMTA with one row per step.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "SendFixture.h"
#include "platform/os/FileUtils.h"
#include "runtime/LibStrs.h"

namespace nv::testing {
namespace {

namespace fs = std::filesystem;

const std::string kThree =
    " AND (TD001='QC01' AND TD002 IN ('20240301001','20240302001','20240305001'))";

// A page list item: the page and the send count of its voucher.
std::string Page(int page, const std::string& number) {
  return std::to_string(page) + ",$$GMPTD;TD022;TD001='QC01' and TD002='" + number + "';";
}

// Two recipients, each with the GIF pictures of their pages, a Chinese subject a mail reader
// decodes, a "Y" log row each, send counts raised per page sent, no picture file left.
TEST_F(SendSuite, EMailReachesEachRecipientWithItsPagesAsGifPictures) {
  QC_REQUIRE_MAIL_SERVER();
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
    const TMailRead mail = Reader(mails[0]);
    const std::vector<std::string>& attachments = mail.attachments;
    EXPECT_EQ(mail.to, e.address);
    EXPECT_EQ(mail.subject, "清场记录 QC01");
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
  QC_REQUIRE_MAIL_SERVER();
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
