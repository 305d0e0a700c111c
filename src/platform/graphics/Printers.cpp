/*
 * Lists the machine's CUPS destinations plus a file printer, and prints a job by writing it as one
 * PDF into a temporary file before delivering it. TPdfPageWriter draws the PDF with the own writer
 * or with Cairo, and the choice can still change when the first page arrives. TPrintStream chooses
 * the printer and creates the temporary file when it is built. AddPage gathers missing-glyph
 * messages and writes each page. Finish puts those messages to the job's handler, closes the
 * writer, then moves the file into the printer folder or hands it to the spooler. Abandon deletes
 * the temporary file on every path that gives up.
 */
#include "platform/graphics/Printers.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/CodePage.h"
#include "platform/core/Deliveries.h"
#include "platform/graphics/PageFonts.h"
#include "platform/graphics/PageRaster.h"
#include "platform/graphics/PdfDocument.h"

namespace nv {

namespace fs = std::filesystem;

namespace {

// A function-local static holding the folder given to SetFilePrinterFolder; empty means none was
// set, and FilePrinterFolder then falls back.
std::string& FolderSetting() {
  static std::string folder;
  return folder;
}

constexpr double kPointsPerTwip = 1.0 / kTwipsPerPoint;

// Works byte by byte, so UTF-8 bytes of 0x80 and above pass through and only control bytes and
// characters that file names refuse become '_'; for example "a/b:c" gives "a_b_c".
std::string SafeFileName(const std::string& titleUtf8) {
  std::string name;
  for (unsigned char c : titleUtf8) {
    bool bad = c < 0x20 ||
               std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
    name.push_back(bad ? '_' : static_cast<char>(c));
  }
  if (name.empty() || name == "." || name == "..") name = "job";
  if (name.size() > 120) name.resize(120);  // may cut a character; the name stays unique anyway
  return name;
}

// The error code of create_directories is ignored because the is_directory check decides. The file
// takes the first free number: if "Report-1.pdf" exists, the result is "Report-2.pdf".
std::string NewJobFile(const std::string& titleUtf8) {
  fs::path folder = FilePrinterFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder)) {
    throw EPrinterError("printer \"" + std::string(kFilePrinterName) + "\": cannot create the " +
                        "folder \"" + folder.string() + "\"");
  }
  std::string base = SafeFileName(titleUtf8);
  for (int n = 1;; ++n) {
    fs::path file = folder / (base + "-" + std::to_string(n) + ".pdf");
    if (!fs::exists(file)) return file.string();
  }
}

}  // namespace

// The names are copied before cupsFreeDests releases the array. An instance becomes
// "name/instance", which Finish cuts back to the destination name. The file printer is appended
// even when CUPS gives no destinations.
std::vector<TPrinterInfo> PrinterList() {
  std::vector<TPrinterInfo> printers;
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < count; ++i) {
    TPrinterInfo info;
    info.Name = dests[i].name;
    if (dests[i].instance) info.Name += std::string("/") + dests[i].instance;
    info.IsDefault = dests[i].is_default != 0;
    printers.push_back(info);
  }
  cupsFreeDests(count, dests);
  TPrinterInfo file;
  file.Name = kFilePrinterName;
  file.IsFilePrinter = true;
  printers.push_back(file);
  return printers;
}

// A list from PrinterList always holds the file printer, so for such a list this never returns -1.
int DefaultPrinterIndex(const std::vector<TPrinterInfo>& printers) {
  for (std::size_t i = 0; i < printers.size(); ++i) {
    if (printers[i].IsDefault) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < printers.size(); ++i) {
    if (printers[i].IsFilePrinter) return static_cast<int>(i);
  }
  return -1;
}

void SetFilePrinterFolder(const std::string& path) {
  FolderSetting() = path;
}

// The environment variable counts only when it is set and non-empty.
std::string FilePrinterFolder() {
  if (!FolderSetting().empty()) return FolderSetting();
  if (const char* env = std::getenv("NV_FILE_PRINTER_DIR"); env && *env) return env;
  return (fs::temp_directory_path() / "nv-file-printer").string();
}

TPdfPageWriter::TPdfPageWriter(const std::string& path, const std::string& title, TPdfEngine engine)
    : path_(path), title_(title), engine_(engine) {
  if (engine == TPdfEngine::Own) {
    document_ = std::make_unique<TPdfDocument>(path, title);
  } else {
    OpenCairo();
  }
}

TPdfPageWriter::~TPdfPageWriter() {
  if (surface_) cairo_surface_destroy(surface_);
}

void TPdfPageWriter::OpenCairo() {
  // 612 by 792 points is only the starting size, because AddPage sets each page's size before
  // drawing it.
  surface_ = cairo_pdf_surface_create(path_.c_str(), 612, 792);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    std::string why = cairo_status_to_string(cairo_surface_status(surface_));
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    throw EPrinterError("PDF: cannot write \"" + path_ + "\": " + why);
  }
  cairo_pdf_surface_restrict_to_version(surface_, CAIRO_PDF_VERSION_1_4);
  if (!title_.empty())
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title_.c_str());
}

// Once one page is written, pages_ is no longer 0, so a later page cannot switch the engine in the
// middle of a document.
void TPdfPageWriter::AddPage(const TPage& page) {
  // Decided before anything is written: the document is drawn by one writer throughout.
  if (pages_ == 0 && document_ && !TPdfDocument::CanWrite(page)) {
    document_.reset();
    engine_ = TPdfEngine::Cairo;
    OpenCairo();
  }
  ++pages_;
  if (document_) return document_->AddPage(page);
  static TPageRasterizer rasterizer;  // one text painter for every job of the run
  // Page sizes come in twips and become points for the Cairo surface.
  double w = page.Width() * kPointsPerTwip, h = page.Height() * kPointsPerTwip;
  // The size must be set before anything is drawn on this page, so it comes before cairo_create.
  cairo_pdf_surface_set_size(surface_, w, h);
  cairo_t* cr = cairo_create(surface_);
  rasterizer.Draw(page, cr, 0, 0, w, h, false);
  cairo_show_page(cr);
  cairo_destroy(cr);
}

void TPdfPageWriter::Close() {
  if (document_) {
    // document_ is emptied before Close runs, so if Close throws, a second Close finds no document
    // and no surface and simply returns.
    std::unique_ptr<TPdfDocument> document = std::move(document_);
    return document->Close();
  }
  if (!surface_) return;
  // Write errors show up only once the surface is finished, so the status is read after
  // cairo_surface_finish.
  cairo_surface_finish(surface_);
  cairo_status_t status = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (status != CAIRO_STATUS_SUCCESS) {
    throw EPrinterError("PDF: cannot write \"" + path_ + "\": " + cairo_status_to_string(status));
  }
}

TPrintStream::TPrintStream(int index, const TPrintJob& job) : job_(job) {
  std::vector<TPrinterInfo> printers = PrinterList();
  // The error message reports the index as passed, so -1 appears there rather than the resolved
  // one.
  int chosen = index == -1 ? DefaultPrinterIndex(printers) : index;
  if (chosen < 0 || chosen >= static_cast<int>(printers.size())) {
    throw EPrinterError("printer index " + std::to_string(index) + " is out of range (" +
                        std::to_string(printers.size()) + " printers)");
  }
  printer_ = printers[chosen];
  result_.Printer = printer_.Name;
  title_ = AnsiToUtf8(job.Title);
  // Written aside until the job is finished: a refused job leaves nothing in the folder.
  file_ = (fs::temp_directory_path() / "nv-print-XXXXXX.pdf").string();
  // The suffix length of 4 keeps ".pdf" while the XXXXXX part is made unique. The descriptor is
  // closed because the writer opens the path by itself.
  int fd = mkstemps(file_.data(), 4);
  if (fd < 0)
    throw EPrinterError("printer \"" + printer_.Name + "\": no temporary file for the job");
  close(fd);
  // A constructor that throws never reaches the destructor, so the temporary file has to be
  // removed here.
  try {
    writer_ = std::make_unique<TPdfPageWriter>(file_, title_);
  } catch (...) {
    Abandon();
    throw;
  }
}

// Finish resets writer_ once the job is delivered, so only an unfinished or refused job gets here
// with a file to delete.
TPrintStream::~TPrintStream() {
  if (writer_) Abandon();
}

void TPrintStream::Abandon() {
  writer_.reset();
  std::error_code ec;
  fs::remove(file_, ec);
}

void TPrintStream::AddPage(const TPage& page) {
  // The page is counted before its messages are made, so each message carries the 1-based number
  // of its page.
  ++result_.Pages;
  for (const TMissingGlyph& m : FindMissingGlyphs(page))
    result_.MissingGlyphs.push_back(MissingGlyphMessage(result_.Pages, m));
  writer_->AddPage(page);
}

std::string TPrintStream::MoveIntoFolder() {
  std::string target;
  try {
    target = NewJobFile(title_);
  } catch (...) {
    Abandon();
    throw;
  }
  std::error_code ec;
  // rename fails across file systems. The file is then copied, and Abandon removes the temporary
  // file whatever the copy's outcome.
  fs::rename(file_, target, ec);
  if (ec) {  // another file system: copied, then the temporary file goes
    fs::copy_file(file_, target, fs::copy_options::overwrite_existing, ec);
    Abandon();
    if (ec) {
      throw EPrinterError("printer \"" + printer_.Name + "\": cannot write \"" + target +
                          "\": " + ec.message());
    }
  }
  return target;
}

// Missing glyphs are settled before Close, so a refused job never finishes its PDF. Without a
// handler, the first message is raised with the count of the rest: three messages give "... (and 2
// more)". A handler that returns false gives a Cancelled result with no file.
TPrintResult TPrintStream::Finish() {
  if (!result_.MissingGlyphs.empty()) {
    if (!job_.OnMissingGlyphs) {
      Abandon();
      std::string text = result_.MissingGlyphs.front();
      if (result_.MissingGlyphs.size() > 1) {
        text += " (and " + std::to_string(result_.MissingGlyphs.size() - 1) + " more)";
      }
      throw EMissingGlyph("printer \"" + printer_.Name + "\": " + text);
    }
    if (!job_.OnMissingGlyphs(result_.MissingGlyphs)) {
      Abandon();
      result_.Cancelled = true;
      return result_;
    }
  }
  try {
    writer_->Close();
  } catch (...) {
    Abandon();
    throw;
  }
  // writer_ is reset only after a successful Close, so the destructor no longer deletes the file
  // that is about to be delivered.
  writer_.reset();
  if (printer_.IsFilePrinter) {
    result_.File = MoveIntoFolder();
    RecordDelivery({TDelivery::Printed, printer_.Name, Utf8ToAnsi(result_.File), result_.Pages, 0});
    return result_;
  }
  // The spooler reads the whole file before cupsPrintFile2 returns, so it can go at once.
  cups_option_t* options = nullptr;
  int optionCount =
      cupsAddOption("copies", std::to_string(std::max(1, job_.Copies)).c_str(), 0, &options);
  optionCount = cupsAddOption("document-format", "application/pdf", optionCount, &options);
  std::string name = printer_.Name.substr(0, printer_.Name.find('/'));
  result_.CupsJob = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.c_str(), file_.c_str(),
                                   title_.empty() ? "job" : title_.c_str(), optionCount, options);
  cupsFreeOptions(optionCount, options);
  std::error_code ec;
  // The temporary file is removed whether the spooler took the job or not, because cupsPrintFile2
  // has already read it.
  fs::remove(file_, ec);
  if (result_.CupsJob == 0) {
    throw EPrinterError("printer \"" + printer_.Name +
                        "\": the spooler refused the job: " + cupsLastErrorString());
  }
  RecordDelivery({TDelivery::Printed,
                  printer_.Name + " (job " + std::to_string(result_.CupsJob) + ")",
                  {},
                  result_.Pages,
                  0});
  return result_;
}

TPrintResult PrintPages(int index, const std::vector<const TPage*>& pages, const TPrintJob& job) {
  // If AddPage or Finish throws, the stream's destructor runs as it leaves scope and deletes the
  // unfinished file.
  TPrintStream stream(index, job);
  for (const TPage* page : pages) stream.AddPage(*page);
  return stream.Finish();
}

}  // namespace nv
