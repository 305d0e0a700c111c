// The fax program as the format form and the preview drive it: created by ProgID from its
// plug-in, servers from the NVFax.ini beside it, a job per recipient spooled as one G4 TIFF
// of fax pages that tiffinfo reads, with its description beside it.
#include "suite/fax/FaxApplication.h"

#include <tiffio.h>

#include <fstream>
#include <regex>

#include "DeliveryFixture.h"
#include "platform/com/ComObj.h"
#include "platform/os/FileUtils.h"

namespace nv::testing {
namespace {

// Each test gets its own folder holding a copy of the plug-in and a fresh ini file, and the ProgID
// is registered to that copy, so server lookups read this test's ini.
class FaxApplication : public ::testing::Test {
 protected:
  // A copy of the plug-in in a folder of its own, so that its NVFax.ini is this test's.
  void SetUp() override {
    // folder_ ends in a separator, because every path below is built by plain concatenation such
    // as folder_ + "NVFax.so".
    folder_ = TempFolder("fax");
    std::filesystem::copy_file(QC_BINARY_DIR "/suite/fax/NVFax.so", folder_ + "NVFax.so");
    // The ini has five sections, written through SysText in the system encoding. The first has an
    // empty Address and a relative Spool. The second has an absolute Spool. The third has Refuse=1
    // and the fourth has no Spool. The fifth repeats the first name with another address, and the
    // tests expect only four servers, with that address unknown.
    std::ofstream(folder_ + fax::kFaxConfigName)
        << SysText("[本地传真]\r\n") << "Address=\r\nSpool=spool\\local\r\n\r\n"
        << SysText("[总部传真]\r\n") << "Address=10.0.0.8\r\nSpool=" << folder_ << "hq\r\n\r\n"
        << SysText("[分厂传真]\r\n") << "Address=10.0.0.9\r\nRefuse=1\r\n\r\n"
        << SysText("[无线路]\r\n") << "Address=10.0.0.10\r\n\r\n"
        << SysText("[本地传真]\r\n") << "Address=10.9.9.9\r\nSpool=other\r\n";
    // Registration comes after the ini is written and names the copy inside folder_.
    RegisterComServer(fax::kFaxProgID, folder_ + "NVFax.so");
  }
  void TearDown() override {
    // The registration names a file inside folder_, so it is removed before the folder goes.
    UnregisterComClass(fax::kFaxProgID);
    std::filesystem::remove_all(folder_);
  }
  std::string folder_;
};

TEST_F(FaxApplication, ListsTheConfiguredServersAsTheFaxMenuShowsThem) {
  Variant app = CreateOleObject(fax::kFaxProgID);
  app.Call("RefreshFaxServerInfo");
  ASSERT_EQ(app.Call("FaxServerCount").AsInteger(), 4);
  const char* expected[][2] = {{"本地传真", "127.0.0.1"},
                               {"总部传真", "10.0.0.8"},
                               {"分厂传真", "10.0.0.9"},
                               {"无线路", "10.0.0.10"}};
  // The loop runs one index past the four servers, so index 4 must return false rather than throw.
  for (int i = 0; i < 5; ++i) {
    // The two empty variants are out parameters that GetFaxServerInfo fills with the name and the
    // address.
    std::vector<Variant> args = {Variant(i), Variant(), Variant()};
    bool found = app.CallRef("GetFaxServerInfo", args).AsBoolean();
    EXPECT_EQ(found, i < 4) << i;
    if (!found) continue;
    // Names are compared through SysText because the ini was written in that encoding, while
    // addresses are plain ASCII.
    EXPECT_EQ(args[1].AsString(), SysText(expected[i][0]));
    EXPECT_EQ(args[2].AsString(), expected[i][1]);
  }
}

TEST_F(FaxApplication, ConnectsOnlyToServersThatTakeJobs) {
  const std::string ini = folder_ + fax::kFaxConfigName;
  struct {
    const char* address;
    bool connected;
    std::string error;
  } cases[] = {
      {"", true, ""},
      {"127.0.0.1", true, ""},
      {" localhost ", true, ""},
      {"10.0.0.8", true, ""},
      {"10.0.0.9", false, "the fax server \"10.0.0.9\" refuses the connection"},
      {"10.0.0.10", false, "the fax server \"10.0.0.10\" has no spool folder in " + ini},
      {"10.9.9.9", false, "no fax server \"10.9.9.9\" in " + ini},
  };
  // One job serves every case, so each failure must replace LastError with its own message.
  Variant job = CreateOleObject(fax::kFaxProgID).Call("SendFax");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(job.Call("ConnectFaxServer", {Variant(c.address)}).AsBoolean(), c.connected);
    EXPECT_EQ(job.Get("LastError").AsString(), c.error);
  }
}

// Page pictures as the format form writes them for a fax (200 dots an inch): a BMP, a JPG
// and a GIF. The job is one TIFF of three fax pages.
TEST_F(FaxApplication, SpoolsOneG4TiffOfAllPagesWithItsDescription) {
  TBitmap voucher = VoucherPicture(200);
  // The second and third names lack an extension, and WritePicture appends one through the
  // reference, so the names added below end in .jpg and .gif.
  std::vector<std::string> pictures = {folder_ + "QCPR31_1.bmp", folder_ + "QCPR31_2",
                                       folder_ + "QCPR31_3"};
  voucher.SaveToFile(pictures[0]);
  ASSERT_EQ(WritePicture(voucher, 200, NVBMP_KIND_JPG, pictures[1]), NVBMP_OK);
  ASSERT_EQ(WritePicture(voucher, 200, NVBMP_KIND_GIF, pictures[2]), NVBMP_OK);

  Variant job = CreateOleObject(fax::kFaxProgID).Call("SendFax");
  // The empty address selects the local section, whose relative Spool is resolved against the
  // plug-in's folder.
  ASSERT_TRUE(job.Call("ConnectFaxServer", {Variant("")}).AsBoolean());
  for (const std::string& picture : pictures) job.Call("AddFaxFile", {Variant(picture)});
  EXPECT_EQ(job.Get("PageCount").AsInteger(), 3);
  // The text carries a CR LF followed by "Pages=99". The expected description keeps it inside Text
  // as the literal characters \r\n, and Pages stays 3.
  job.Call("SendFax", {Variant("0571-8888 6666"), Variant(SysText("王晓明 O'Brien")), Variant("DS"),
                       Variant(SysText("第一行\r\nPages=99"))});
  job.Call("DisconnectFaxServer");

  // LastJobFile names the description, and the TIFF sits beside it with the same base name and a
  // .tif extension.
  std::string description = job.Get("LastJobFile").AsString();
  // The relative Spool "spool\local" comes back under folder_ with forward slashes.
  EXPECT_EQ(ExtractFilePath(description), folder_ + "spool/local/");
  std::string tiff = ChangeFileExt(description, ".tif");
  std::string text;
  ASSERT_TRUE(ReadWholeFile(description, text));
  // Time may be any date and time, File holds only the TIFF's name, and "\\\\r\\\\n" in the regex
  // matches a backslash, r, backslash, n.
  std::regex expected(
      "\\[Fax Job\\]\r\nNumber=0571-8888 6666\r\nRecipient=" + SysText("王晓明 O'Brien") +
      "\r\nUser=DS\r\nPages=3\r\nTime=\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n"
      "File=" +
      ExtractFileName(tiff) + "\r\nText=" + SysText("第一行") + "\\\\r\\\\nPages=99\r\n");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;

  // tiffinfo prints one block per page, so each count of 3 below means every page has that
  // property.
  TCommandRun info = RunCommand("tiffinfo '" + tiff + "'");
  ASSERT_EQ(info.status, 0) << info.out;
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = info.out.find(what); at != std::string::npos;
         at = info.out.find(what, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("Compression Scheme: CCITT Group 4"), 3u) << info.out;
  EXPECT_EQ(count("Resolution: 200, 200 pixels/inch"), 3u) << info.out;
  // 1728 dots is the fax line width at 200 dpi. 1102 is the picture's height, which is kept as it
  // is.
  EXPECT_EQ(count("Image Width: 1728 Image Length: 1102"), 3u) << info.out;
  // min-is-white means a set bit is black, and the bit test below relies on this.
  EXPECT_EQ(count("Photometric Interpretation: min-is-white"), 3u) << info.out;

  // The BMP page comes back centred on the fax line: ink black, paper white.
  TIFF* file = TIFFOpen(tiff.c_str(), "r");
  ASSERT_NE(file, nullptr);
  // At one bit per pixel, a 1728-dot row takes 216 bytes.
  std::vector<std::uint8_t> row(1728 / 8);
  // The picture is centred on the line. For the 1654-dot voucher, left = (1728 - 1654) / 2 = 37.
  int left = (1728 - voucher.Width()) / 2, ink = 0, wrong = 0;
  for (int y = 0; y < voucher.Height(); ++y) {
    // TIFFReadScanline returns 1 on success, and sample 0 is the only plane.
    ASSERT_EQ(TIFFReadScanline(file, row.data(), std::uint32_t(y), 0), 1);
    for (int x = 0; x < 1728; ++x) {
      // Bits run most significant first. For x = 9 that is byte 1, shifted right by 6.
      bool black = (row[std::size_t(x / 8)] >> (7 - x % 8)) & 1;
      TColor c = voucher.Pixel(x - left, y);
      // A negative colour, as for columns in the margins, or white paper must stay unset.
      if (c < 0 || c == clWhite) {
        wrong += black;
      } else if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 64) {
        wrong += !black;
        ++ink;
      }
    }
  }
  TIFFClose(file);
  // More than 10000 ink pixels shows the comparison covered real text, not a blank page.
  EXPECT_GT(ink, 10000);
  EXPECT_EQ(wrong, 0);
}

// Each case must throw with the expected message prefix, and no case may create the spool folder.
TEST_F(FaxApplication, RefusesWhatCannotBeFaxedByName) {
  std::string pdf = folder_ + "page.pdf", text = folder_ + "page.txt", jpg = folder_ + "page.jpg";
  std::ofstream(pdf) << "%PDF-1.4\r\n";
  std::ofstream(text) << "page one";
  // The file starts like a JPEG but holds no image.
  std::ofstream(jpg) << "\xFF\xD8\xFF\xE0 damaged";
  std::string cut = folder_ + "cut";
  ASSERT_EQ(WritePicture(VoucherPicture(96), 96, NVBMP_KIND_JPG, cut), NVBMP_OK);
  // Halving the file cuts the JPEG off partway, which gives the decoder's premature-end message.
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
  auto add = [](const std::string& file) { return std::vector<Variant>{Variant(file)}; };
  auto send = [](const char* number) {
    return std::vector<Variant>{Variant(number), Variant("A"), Variant("DS"), Variant("")};
  };
  const std::string job = "DEVIDA.APP.Job.", cannot = job + "AddFaxFile: Cannot fax \"";
  struct {
    const char* name;
    bool connect;
    std::vector<Variant> args;  // one: AddFaxFile, four: SendFax
    std::string error;
  } cases[] = {
      {"not connected", false, add(pdf), job + "AddFaxFile: not connected to a fax server"},
      {"missing file", true, add(folder_ + "gone.jpg"),
       cannot + folder_ + "gone.jpg\": the file does not exist"},
      {"PDF", true, add(pdf),
       cannot + pdf + "\": PDF files are not faxed; add the page pictures (BMP, JPG or GIF)"},
      {"text", true, add(text), cannot + text + "\": not a BMP, JPG or GIF page picture"},
      {"damaged JPG", true, add(jpg), cannot + jpg + "\": "},
      {"truncated JPG", true, add(cut), cannot + cut + "\": Premature end of JPEG file"},
      {"no pages", true, send("0571"), job + "SendFax: no pages were added"},
      {"no number", true, send(" "), job + "SendFax: argument 1: no fax number: \"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Variant fax = CreateOleObject(fax::kFaxProgID).Call("SendFax");
    if (c.connect) {
      ASSERT_TRUE(fax.Call("ConnectFaxServer", {Variant("")}).AsBoolean());
    }
    try {
      // The argument count picks the method: one argument means AddFaxFile, four mean SendFax.
      fax.Call(c.args.size() == 1 ? "AddFaxFile" : "SendFax", c.args);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      // Only a prefix is compared, since the damaged-JPG text after the file name comes from the
      // decoder.
      EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error);
    }
  }
  // folder_ + "spool" is where the local section would spool, so no failure created it.
  EXPECT_FALSE(DirectoryExists(folder_ + "spool"));
}

}  // namespace
}  // namespace nv::testing
