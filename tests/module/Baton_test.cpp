// The host shell as a person runs it: subcommands, scripts, help and argument errors.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>
#include "BatonRun.h"

namespace {

using nv::testing::DemoRegistry;
using nv::testing::ReadFile;
using nv::testing::RunBaton;
using nv::testing::TRun;

// stderr without the notice that no service object exists (no manager in this build).
std::string Errors(const TRun& run) {
  // Each kept line gets its newline back, so a one-line message compares equal to a string ending
  // in "\n", and a stderr holding only the notice gives "".
  std::istringstream in(run.err);
  std::string line, kept;
  while (std::getline(in, line)) {
    if (line.find("no service object") == std::string::npos) kept += line + "\n";
  }
  return kept;
}

// open alone runs the whole life of the form: open, show, hide and close each print a notify line
// before their own line, in that order.
TEST(Baton, OpenShowHideCloseNotifiesInOrder) {
  TRun run = RunBaton("open");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "notify 256\nopen 0\nnotify 272\nshow visible=true\nnotify 288\nhide visible=false\n"
            "notify 304\nclose closed=true\n");
}

TEST(Baton, ScriptedSessionShowsTheContractsAnswers) {
  std::string dir = testing::TempDir();
  // The script is fed on stdin through "run -". Steps prefixed with fails must fail; their failure
  // is printed as -1 and the script still exits 0. The last field of command 11 is a quoted path
  // prefix, under which the run writes script_1.bmp.
  TRun run = RunBaton("run -",
                      "fails identity      # no form yet\n"
                      "open\n"
                      "fails open          # refused: the form initialises once\n"
                      "show\n"
                      "hide\n"
                      "command 11 QC01,20240301001 0 \"" +
                          dir +
                          "script_\"\n"
                          "fails command 7 true\n"
                          "version\n"
                          "close\n"
                          "closed\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "identity -1\n"
            "notify 256\nopen 0\n"
            "open -1\n"
            "notify 272\nshow visible=true\n"
            "notify 288\nhide visible=false\n"
            "command 11 0\n"
            "command 7 -1\n"
            "version 870401-0.00.00\n"
            "notify 304\nclose closed=true\n"
            "closed true\n");
  std::string bmp = ReadFile(dir + "script_1.bmp");
  ASSERT_GT(bmp.size(), 26u);
  // Bytes 18 and 19 are the low half of the little-endian width in the BMP header. 816 is 8.5
  // inches times 96 dots, and the size check first makes sure those bytes exist.
  EXPECT_EQ(static_cast<unsigned char>(bmp[18]) | static_cast<unsigned char>(bmp[19]) << 8, 816)
      << "no element 3: a Letter-wide voucher page at 96 dots per inch";
}

TEST(Baton, FailedStepsSayWhyAndFailTheScript) {
  const struct {
    const char* name;
    std::string script;
    int status;
    std::string error;  // a line of stderr
  } cases[] = {
      {"a command before open", "command 11 QC09,1 0 x\n", 1,
       "baton: command 11 failed: the report is not open (open it first)\n"},
      {"a code the report lacks", "open\ncommand 12\nclose\n", 1,
       "baton: command 12 failed: the report has no command 12"},
      {"the failure points at its line", "open\ncommand 12\nclose\n", 1,
       "baton: script -, line 2: command failed"},
      {"a second open", "open\nopen\n", 1,
       "baton: open failed: the report is open already (it opens once)\n"},
      {"failures meant to be, still explained", "fails identity\nopen\nfails command 12\nclose\n",
       0, "baton: command 12 failed: the report has no command 12"},
      {"a failure that did not come", "open\nfails version\nclose\n", 1,
       "baton: script -, line 2: version was expected to fail, but it succeeded\n"},
      {"an answer no dialog used", "open\nclose\nanswer Yes\nchoose CMSMQ.06 QC09\n", 0,
       "baton: script -, line 3: \"answer Yes\" was never used by a dialog\n"},
      {"and a choice", "open\nclose\nanswer Yes\nchoose CMSMQ.06 QC09\n", 0,
       "baton: script -, line 4: \"choose CMSMQ.06 QC09\" was never used by a dialog\n"},
      {"a window that never showed", "open\nin frmVRPreview click btnEmail\nclose\n", 0,
       "baton: script -, line 2: \"in frmVRPreview click btnEmail\" was never used: "
       "frmVRPreview did not show\n"},
      {"a step in a window fails the step that opened it",
       "open\nset edtTD001 QC01\nset splTD003 20240301 20240331\nset cboTD021 全部\n"
       "in TfrmVRPreview click btnEmail\nclick btnPreview\nclose\n",
       1, "baton: script -, line 6: in TfrmVRPreview: click btnEmail: the control is hidden\n"},
      {"a disabled edit takes no text", "open\nset edtFaxEmailData a@b.example\n", 1,
       "baton: script -, line 2: set edtFaxEmailData: the control is disabled\n"},
  };
  // Status 1 marks an unexpected failure. Status 0 still comes with an explanation when the
  // failure was marked with fails, or when an answer, choice or window step went unused. Each
  // message is searched as a substring of stderr.
  for (const auto& c : cases) {
    TRun run = RunBaton("run -", c.script);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
    if (c.error.empty())
      EXPECT_EQ(Errors(run), "") << c.name;
    else
      EXPECT_NE(run.err.find(c.error), std::string::npos) << c.name << "\n" << run.err;
  }
  // The same unknown code given as a subcommand instead of a script step also exits 1 with the
  // same message.
  TRun command = RunBaton("command 12");
  EXPECT_EQ(command.status, 1);
  EXPECT_NE(command.err.find("baton: command 12 failed: the report has no command 12"),
            std::string::npos)
      << command.err;
}

// The terminal speaks UTF-8, the report the system code page: a user ID crosses both ways.
TEST(Baton, TerminalTextsReachTheReportAsSystemTexts) {
  // The names go in as UTF-8 arguments and identity prints them back, so they come through the
  // system code page and back intact.
  TRun run = RunBaton("--user 张三 --company 甲厂 identity");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("identity user 张三\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("identity company 甲厂\n"), std::string::npos) << run.out;
}

// A person who starts baton in a client folder needs neither --client nor a registry file:
// the installation's own one beside the folder serves.
TEST(Baton, FindsTheClientFolderItIsStartedIn) {
  namespace fs = std::filesystem;
  // The demo root holds registry.reg and the client folder side by side. With a start folder,
  // RunBaton points BATON_REGISTRY at no_registry.reg in the temp dir, so this run has only the
  // folder to go by.
  const std::string client = fs::path(DemoRegistry()).parent_path().string() + "/client";
  TRun run = RunBaton("open", "", client);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("open 0\n"), std::string::npos) << run.out;
  // An empty folder named after the process ID shows the other side: status 1 and a hint to start
  // in the client folder.
  const fs::path empty = fs::path(testing::TempDir()) / ("baton_empty_" + std::to_string(getpid()));
  fs::create_directories(empty);
  TRun none = RunBaton("open", "", empty.string());
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("start baton in the client folder"), std::string::npos) << none.err;
  fs::remove_all(empty);
}

TEST(Baton, ScriptedModalRunsAnswerAsScripted) {
  // modal 3 returns 3 as given; modal without a value returns 2, the cancel that the message
  // names.
  TRun run = RunBaton("run -", "open\nmodal 3\nmodal\nclose\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("modal 3\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("modal 2\n"), std::string::npos)
      << "without a result the headless user cancels\n"
      << run.out;
}

struct StatusCase {
  const char* name;
  std::string args;
  int status;
  std::string outLine;  // a line the output must hold
};

// Each subcommand is checked by its printed line: print, preview and convert appear as commands 5,
// 6 and 11, and a -1 result goes with status 1.
TEST(Baton, SubcommandsAnswerWithTheirStatus) {
  const StatusCase cases[] = {
      {"identity without a form", "identity --no-open", 0, "identity -1\n"},
      {"identity with a form", "identity", 0, "identity program QCPR31\n"},
      {"print without a document type", "print", 1, "command 5 -1\n"},
      {"preview a named document", "preview --keys QC01,20240301001", 0, "command 6 0\n"},
      {"command 7 is none", "command 7", 1, "command 7 -1\n"},
      {"modal under a scripted user", "modal --result 1", 0, "modal 1\n"},
      {"host request", "request 1", 0, "request 0\n"},
      {"end design", "end-design", 0, "end-design\n"},
      {"conversion of a document without data", "convert --keys QC09,1 --kind gif --prefix x", 1,
       "command 11 -1\n"},
  };
  for (const auto& c : cases) {
    TRun run = RunBaton(c.args);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
    EXPECT_NE(run.out.find(c.outLine), std::string::npos) << c.name << "\n" << run.out;
  }
}

// Status 2 is kept for argument errors, apart from 1 for a failed step. stderr must be exactly the
// message once Errors drops the notice, and stdout must be empty; for script errors even the open
// step before them prints nothing.
TEST(Baton, BadArgumentsExitWithStatus2AndSayWhy) {
  const struct {
    const char* name;
    std::string args;
    std::string input;
    std::string message;
  } cases[] = {
      {"no subcommand", "", "", "baton: no subcommand given (see baton --help)\n"},
      {"unknown subcommand", "frob", "", "baton: unknown subcommand \"frob\" (see baton --help)\n"},
      {"unknown option", "print --bogus", "",
       "baton: unknown option --bogus for print (see baton print --help)\n"},
      {"option without its value", "print --keys", "",
       "baton: --keys needs a value: TYPE,NUMBER (see baton print --help)\n"},
      {"malformed keys", "print --keys QC09", "",
       "baton: --keys: expected TYPE,NUMBER (for example QC09,20261211001), got \"QC09\" (see "
       "baton print --help)\n"},
      {"convert without its kind", "convert --keys A,1 --prefix p", "",
       "baton: --kind is required (see baton convert --help)\n"},
      {"unknown picture kind", "convert --keys A,1 --kind tif --prefix p", "",
       "baton: --kind: expected bmp, jpg, gif, pdf or 0 to 3, got \"tif\" (see baton convert "
       "--help)\n"},
      {"resolution no number", "convert --keys A,1 --kind bmp --prefix p --dpi high", "",
       "baton: --dpi: expected an integer, got \"high\" (see baton convert --help)\n"},
      {"extra argument", "open now", "",
       "baton: unexpected argument \"now\" (see baton open --help)\n"},
      {"command code no number", "command seven", "",
       "baton: CODE: expected an integer, got \"seven\" (see baton command --help)\n"},
      {"script step unknown", "run -", "open\nfrob\n",
       "baton: script -, line 2: unknown step \"frob\" (see baton run --help)\n"},
      {"script step arguments", "run -", "convert A,1 bmp\n",
       "baton: script -, line 1: expected convert TYPE,NUMBER KIND PREFIX [DPI]\n"},
      {"script quote open", "run -", "echo \"half\n",
       "baton: script -, line 1: a quoted text is not closed\n"},
      {"script step in a window", "run -", "in frmVRPreview print QC01,1\n",
       "baton: script -, line 1: in WINDOW: expected set CONTROL TEXT [END] or click BUTTON, "
       "got \"print\"\n"},
      {"script window step arguments", "run -", "in frmVRPreview click\n",
       "baton: script -, line 1: expected in WINDOW STEP ...\n"},
  };
  for (const auto& c : cases) {
    TRun run = RunBaton(c.args, c.input);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(Errors(run), c.message) << c.name;
    EXPECT_EQ(run.out, "") << c.name << ": nothing runs before the arguments are checked";
  }
}

// The general help must list each name on a line indented by two blanks and followed by a blank.
// Both "NAME --help" and "help NAME" must begin with the usage line, which rfind at position 0
// checks.
TEST(Baton, HelpExplainsEverySubcommand) {
  TRun general = RunBaton("--help");
  EXPECT_EQ(general.status, 0);
  const char* subcommands[] = {"open",  "print",   "preview", "convert",    "identity",
                               "modal", "request", "command", "end-design", "run"};
  for (const char* name : subcommands) {
    EXPECT_NE(general.out.find(std::string("\n  ") + name + " "), std::string::npos) << name;
    for (const std::string& form : {std::string(name) + " --help", "help " + std::string(name)}) {
      TRun run = RunBaton(form);
      EXPECT_EQ(run.status, 0) << form;
      EXPECT_EQ(run.out.rfind(std::string("usage: baton [OPTIONS] ") + name, 0), 0u) << form;
    }
  }
}

// The README's main job: a clerk's conditions typed into the real option window print the
// vouchers they select to the file printer, and the run says where they went.
TEST(Baton, TheMainJobPrintsTheVouchersTheClerkAsksFor) {
  // The folder is named after the process ID because tests run side by side. The variables are set
  // before the run so that the child inherits them, and CUPS_SERVER names a socket under
  // /nonexistent.
  const std::string folder = testing::TempDir() + "baton_printed_" + std::to_string(getpid());
  ::setenv("NV_FILE_PRINTER_DIR", folder.c_str(), 1);
  ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
  TRun run = RunBaton("run " QC_SOURCE_DIR "/data/demo/print-vouchers.baton");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::string marker = "printed 3 vouchers (2 pages) on PDF file: ";
  const std::size_t at = run.out.find(marker);
  ASSERT_NE(at, std::string::npos) << run.out;
  // Takes the rest of the marker's line, which is the path of the PDF.
  const std::string pdf =
      run.out.substr(at + marker.size(), run.out.find('\n', at) - at - marker.size());
  TRun text;
  // pdftotext writes the PDF's text to stdout because of "-", and the loop reads it the way
  // RunBaton reads output.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("pdftotext '" + pdf + "' -").c_str(), "r"),
                                             pclose);
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.out.append(buffer, n);
  // Each voucher number must appear exactly once: found, and not found again after the first hit.
  for (const char* number : {"20240301001", "20240302001", "20240308001"}) {
    const std::string line = std::string("清场单号: ") + number;
    const std::size_t first = text.out.find(line);
    EXPECT_NE(first, std::string::npos) << number << "\n" << text.out;
    EXPECT_EQ(text.out.find(line, first + 1), std::string::npos) << number << " printed twice";
  }

  // conditions that select nothing print nothing, and the run says so
  TRun none = RunBaton("run -",
                       "open\nshow\nset edtTD001 QC01\nset splTD003 20300101 20300131\n"
                       "click btnOk\ndelivered\n");
  // Dates in 2030 select no voucher, so the run exits 1 and says so on stderr.
  EXPECT_EQ(none.status, 1) << none.out;
  EXPECT_NE(none.err.find("nothing was printed, written or sent"), std::string::npos) << none.err;
  // An unknown control name also fails the step with status 1 and names the control it looked for.
  TRun unknown = RunBaton("run -", "open\nset edtNoSuch QC01\n");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("set: no control named edtNoSuch in the open windows"),
            std::string::npos)
      << unknown.err;
  ::unsetenv("NV_FILE_PRINTER_DIR");
  ::unsetenv("CUPS_SERVER");
}

}  // namespace
