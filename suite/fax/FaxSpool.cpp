/*
 * Writes a fax job into a spool folder as two files sharing one name: a multi-page CCITT Group 4
 * TIFF of the pages and a .job text file describing the fax. SpoolFaxJob first claims the name by
 * creating the empty .tif exclusively and fills it with WritePictures. It then writes the
 * description under a hidden name and renames it into place, so a .job file appears only when
 * complete and after its picture file. On any failure the .tif is removed again and the error is
 * passed on.
 */
#include "FaxSpool.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "FaxConfig.h"
#include "platform/os/FileUtils.h"

namespace nv::fax {

namespace {
constexpr int kMaxJobsASecond = 10000;

// The buffer holds the 14- and 19-character results of the two formats used here.
std::string Stamp(std::time_t now, const char* format) {
  std::tm t{};
  localtime_r(&now, &t);
  char text[32];
  std::strftime(text, sizeof text, format, &t);
  return text;
}

// Claims a free job name in the folder by creating its picture file exclusively, so two
// programs spooling in the same second never share one.
std::string ClaimJobName(const std::string& folder, std::time_t now) {
  // A name is "FAX", the local time to the second, "_" and a four-digit sequence starting at 0001.
  std::string stamp = "FAX" + Stamp(now, "%Y%m%d%H%M%S") + "_";
  for (int n = 1; n <= kMaxJobsASecond; ++n) {
    char sequence[8];
    std::snprintf(sequence, sizeof sequence, "%04d", n);
    std::string name = stamp + sequence;
    int fd = ::open((folder + name + ".tif").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    // Any failure other than an existing file ends the search at once.
    if (errno != EEXIST)
      throw EFaxError("Cannot write into the fax spool folder " + folder + ": " +
                      std::strerror(errno));
  }
  throw EFaxError("The fax spool folder " + folder + " holds too many jobs of this second");
}

void WritePage(TIFF* tiff, const TFaxPage& page, int number, int count) {
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.Width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.Height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  // MINISWHITE with MSB2LSB matches TFaxPage, where a 1 bit is black and the leftmost pixel sits
  // in the highest bit, so rows are copied unchanged.
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(kFaxDpi));
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(kFaxDpi));
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.Height);
  // Page numbers are zero-based, with the total count; the messages below count from one.
  TIFFSetField(tiff, TIFFTAG_PAGENUMBER, std::uint16_t(number), std::uint16_t(count));
  std::vector<std::uint8_t> row(std::size_t(page.RowBytes()));
  for (int y = 0; y < page.Height; ++y) {
    std::memcpy(row.data(), page.Bits.data() + std::size_t(y) * row.size(), row.size());
    if (TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0) < 0)
      throw EFaxError("Cannot write page " + std::to_string(number + 1) + " of the fax");
  }
  // Writing the directory closes this page, so the next WritePage starts a new one.
  if (!TIFFWriteDirectory(tiff))
    throw EFaxError("Cannot write page " + std::to_string(number + 1) + " of the fax");
}

void WritePictures(const std::string& fileName, const std::vector<TFaxPage>& pages) {
  // TIFFOpen with "w" rewrites the empty claimed file, and TIFFClose runs on every exit, including
  // a throw from WritePage.
  std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(fileName.c_str(), "w"), TIFFClose);
  if (!tiff) throw EFaxError("Cannot write the fax file " + fileName);
  for (std::size_t i = 0; i < pages.size(); ++i)
    WritePage(tiff.get(), pages[i], int(i), int(pages.size()));
}

void WriteDescription(const std::string& fileName, const std::string& text) {
  // The temporary file sits in the same folder with a leading dot, so the rename stays within one
  // folder and the .job name only ever names a complete file.
  std::string hidden = ExtractFilePath(fileName) + "." + ExtractFileName(fileName);
  std::FILE* file = std::fopen(hidden.c_str(), "wb");
  bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file != nullptr && std::fclose(file) != 0) written = false;
  if (!written || std::rename(hidden.c_str(), fileName.c_str()) != 0) {
    std::remove(hidden.c_str());
    throw EFaxError("Cannot write the fax job " + fileName);
  }
}
}  // namespace

std::string EscapeJobValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    // Backslashes are doubled so that an escaped newline can't be confused with a literal
    // backslash before n; every value therefore stays on its own line of the job file.
    if (c == '\\')
      out += "\\\\";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out.push_back(c);
  }
  return out;
}

std::string SpoolFaxJob(const std::string& spoolFolder, const TFaxJob& job) {
  std::string folder = IncludeTrailingPathDelimiter(NativePath(spoolFolder));
  if (!ForceDirectories(folder)) throw EFaxError("Cannot create the fax spool folder " + folder);
  // One time value serves both the name and the Time entry, so the two agree.
  std::time_t now = std::time(nullptr);
  std::string name = ClaimJobName(folder, now);
  std::string pictures = folder + name + ".tif";
  try {
    WritePictures(pictures, job.Pages);
    WriteDescription(folder + name + ".job",
                     "[Fax Job]\r\nNumber=" + EscapeJobValue(job.Number) + "\r\nRecipient=" +
                         EscapeJobValue(job.Recipient) + "\r\nUser=" + EscapeJobValue(job.User) +
                         "\r\nPages=" + std::to_string(job.Pages.size()) +
                         "\r\nTime=" + Stamp(now, "%Y/%m/%d %H:%M:%S") + "\r\nFile=" + name +
                         ".tif\r\nText=" + EscapeJobValue(job.Text) + "\r\n");
  } catch (...) {
    std::remove(pictures.c_str());
    throw;
  }
  return folder + name + ".job";
}

}  // namespace nv::fax
