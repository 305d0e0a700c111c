#pragma once
// Printers of rendered pages: the CUPS destinations of the machine, then the file printer,
// which writes each job as a PDF file into a folder (for headless runs and CI). Every job goes
// out as PDF with the page fonts embedded as subsets, so its text can be searched and copied;
// a CUPS job is that PDF handed to the spooler.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/SysUtils.h"
#include "platform/graphics/Page.h"

typedef struct _cairo_surface cairo_surface_t;

namespace nv {

NV_DECLARE_EXCEPTION(EPrinterError, Exception);

constexpr const char* kFilePrinterName = "PDF file";

struct TPrinterInfo {
  std::string Name;
  bool IsDefault = false;
  bool IsFilePrinter = false;
};

// The CUPS destinations in the order the spooler gives them, then the file printer.
std::vector<TPrinterInfo> PrinterList();
// Index -1 stands for this one: the CUPS default destination, else the file printer.
int DefaultPrinterIndex(const std::vector<TPrinterInfo>& printers);

// The folder of the file printer: the one set here, else NV_FILE_PRINTER_DIR, else
// "nv-file-printer" in the temporary folder. Created when a job needs it.
void SetFilePrinterFolder(const std::string& path);
std::string FilePrinterFolder();

class TPdfDocument;

// Who draws a PDF: our own writer (text from the shaping already done, fonts and backgrounds
// once per document), or Cairo's PDF surface, kept as the reference.
enum class TPdfEngine : std::uint8_t { Own, Cairo };

// Writes pages into one PDF file as they come. Our own writer draws the document unless its
// first page holds what only Cairo draws as the screen shows it (a face without embeddable
// outlines, a character without a glyph); then Cairo draws the whole document.
class TPdfPageWriter {
 public:
  TPdfPageWriter(const std::string& path, const std::string& title,
                 TPdfEngine engine = TPdfEngine::Own);
  ~TPdfPageWriter();
  TPdfPageWriter(const TPdfPageWriter&) = delete;
  TPdfPageWriter& operator=(const TPdfPageWriter&) = delete;
  void AddPage(const TPage& page);
  // Finishes the file; a write failure raises.
  void Close();
  int PageCount() const { return pages_; }
  // Which writer draws the document (known once the first page is added).
  TPdfEngine Engine() const { return engine_; }

 private:
  void OpenCairo();
  std::string path_;
  std::string title_;
  TPdfEngine engine_;
  std::unique_ptr<TPdfDocument> document_;
  cairo_surface_t* surface_ = nullptr;
  int pages_ = 0;
};

struct TPrintJob {
  std::string Title;  // a system text
  int Copies = 1;     // the file printer writes a job once whatever the count
  // Called with one message a text that would show an empty box; true prints anyway. Without
  // a handler such a job is refused with EMissingGlyph.
  std::function<bool(const std::vector<std::string>& messages)> OnMissingGlyphs;
};

struct TPrintResult {
  std::string Printer;
  std::string File;  // the file printer's PDF
  int CupsJob = 0;   // the spooler's job id
  int Pages = 0;
  bool Cancelled = false;
  std::vector<std::string> MissingGlyphs;
};

// A job written as its pages come, so that whoever made a page may drop it once it is added.
// Texts that would show an empty box are gathered and put to the job's handler when the job
// finishes; a job refused then, or never finished, leaves no file and reaches no spooler.
class TPrintStream {
 public:
  // Printer `index` of PrinterList() (-1 the default).
  TPrintStream(int index, const TPrintJob& job);
  ~TPrintStream();
  TPrintStream(const TPrintStream&) = delete;
  TPrintStream& operator=(const TPrintStream&) = delete;
  void AddPage(const TPage& page);
  TPrintResult Finish();

 private:
  void Abandon();
  std::string MoveIntoFolder();
  TPrinterInfo printer_;
  TPrintJob job_;
  std::string title_;  // UTF-8
  std::string file_;   // the job being written, in the temporary folder
  std::unique_ptr<TPdfPageWriter> writer_;
  TPrintResult result_;
};

// Prints the pages on printer `index` of PrinterList() (-1 the default).
TPrintResult PrintPages(int index, const std::vector<const TPage*>& pages, const TPrintJob& job);

}  // namespace nv
