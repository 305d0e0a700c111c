// Voucher rendering at volume through the report engine: a half-page layout like the
// line-clearance voucher (a head band of about 45 fields and labels on a background
// metafile, the sign-off band below), bound to a data set of one record a voucher. Prints
// pages per second for generation and for rasterising the sheets at 96 dpi, beside drawing
// the same sheets straight with Cairo and Pango, and the memory the pages take.
// Usage: report_bench [voucher pages] | report_bench --sample DIR (writes the sample sheet).
#include <cairo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "BenchMeasures.h"
#include "VoucherSample.h"
#include "platform/data/DBClient.h"
#include "platform/report/NvQRCtrls.h"
#include "platform/report/QuickRpt.h"

using namespace nv;
using nv::bench::CurrentKb;
using nv::bench::PeakKb;
using nv::bench::Seconds;

namespace {

// One record a voucher, with the columns the fields print.
std::unique_ptr<TClientDataSet> Vouchers(int count) {
  // Builds one string column of size 60 for each sample field and one row for each voucher, each
  // cell the sample text for that field and row index, then opens the data set from that packet,
  // so count rows give count vouchers.
  DataPacket packet;
  for (const sample::TField& f : sample::Fields())
    packet.fields.push_back({f.Column, TFieldType::ftString, 60});
  for (int i = 0; i < count; ++i) {
    std::vector<Variant> row;
    for (const sample::TField& f : sample::Fields()) row.emplace_back(sample::FieldText(f, i));
    packet.rows.push_back(std::move(row));
  }
  auto data = std::make_unique<TClientDataSet>();
  // The head band's group expression names this data set (ClientDataSet1.TD002), so the two must
  // stay in step.
  data->SetName("ClientDataSet1");
  data->OpenFromPacket(std::move(packet));
  return data;
}

// Every control in the layout gets its font here; the bold style is set only when asked, so a call
// without it leaves the style as it was.
void SetFont(TFont& font, int size, bool bold = false) {
  font.SetName(SysText("宋体"));
  font.SetSize(size);
  font.SetCharset(GB2312_CHARSET);
  if (bold) font.SetStyle(TFontStyles{fsBold});
}

// Creates a control of type T owned by the form and placed on the band, at the given position with
// a default height of 15 and a 9-point font; callers change size or font afterwards.
template <class T>
T* Add(TComponent& form, TQRCustomBand& band, const std::string& name, int left, int top, int width,
       int height = 15) {
  auto* p = new T(&form);
  p->SetName(name);
  p->SetParentComponent(&band);
  p->Left = left;
  p->Top = top;
  p->Width = width;
  p->Height = height;
  SetFont(*p->Font(), 9);
  return p;
}

TQRLabel* Label(TComponent& form, TQRCustomBand& band, const std::string& name, int left, int top,
                int width, const std::string& caption, qr::TAlignment align = qr::taLeftJustify) {
  auto* label = Add<TQRLabel>(form, band, name, left, top, width);
  label->Caption = caption;
  label->Alignment = align;
  return label;
}

// The half-page layout: page start band with the record, sign-off band as page end band.
class TVoucherLayout {
 public:
  // Registration comes first, then the report with its background and data set, then the bands,
  // which must exist before they are handed to the report as page start, detail, attach-detail and
  // end bands, and last the controls on the head and end bands.
  explicit TVoucherLayout(TDataSet& data) : form_(nullptr) {
    RegisterReportClasses();
    report_ = new TQuickRep(&form_);
    report_->SetName("QuickRep1");
    report_->PageStyle = qrHalfPage;
    report_->Background()->LoadFromBytes(sample::BackgroundEmf());
    report_->SetDataSet(&data);
    auto* head = new TQRGroup(&form_);
    head->SetName("QRGroup");
    head->SetParentComponent(report_);
    head->SetHeight(331);
    head->SetTransparent(true);
    // A new TD002 value starts a new group; the band is transparent so the background metafile
    // shows through.
    head->Expression = "ClientDataSet1.TD002";
    // Detail and group footer carry no controls and get height 0; the footer is needed as the
    // parent of the sign-off child band and as the attach-detail band.
    auto* detail = Band("QRDetailBand", rbDetail, 0);
    auto* footer = Band("QRGroupFooter", rbGroupFooter, 0);
    head->SetFooterBand(footer);
    auto* end = new TQRChildBand(&form_);
    end->SetName("GroupFooterChildBand");
    end->SetParentComponent(report_);
    end->SetParentBand(footer);
    end->SetHeight(120);
    end->SetTransparent(true);
    report_->SetPageStartBand(head);
    report_->SetPageDetailBand(detail);
    report_->SetPageAttachDetailBand(footer);
    report_->SetPageEndBand(end);
    HeadLabels(*head);
    for (const sample::TField& f : sample::Fields()) {
      auto* field =
          Add<TNVQRDBText>(form_, *head, std::string("txt") + f.Column, f.X, f.Y, f.Width);
      field->DataField = f.Column;
      field->WordWrap = true;
    }
    // The barcode reads the same TD002 column the group breaks on, at 44 high instead of the
    // default 15.
    auto* bar = Add<TNvQRDBBarcode>(form_, *head, "bcTD002", 560, 2, 170, 44);
    bar->DataField = "TD002";
    bar->BarcodeKind = bkCode128C;
    SignOff(*end);
    // Before each head band prints, both page labels are set to 1, so every voucher reads as page
    // 1 of 1.
    head->BeforePrint = [this](TQRCustomBand*, bool&) {
      pageNo_->Caption = "1";
      totalPage_->Caption = "1";
    };
  }
  TQuickRep& Report() { return *report_; }

 private:
  TQRBand* Band(const std::string& name, TQRBandType type, int height) {
    auto* band = new TQRBand(&form_);
    band->SetName(name);
    band->SetParentComponent(report_);
    band->SetBandType(type);
    band->SetHeight(height);
    band->SetTransparent(true);
    return band;
  }

  void HeadLabels(TQRCustomBand& head) {
    auto* company =
        Label(form_, head, "lblCompany", 72, 0, 596, SysText("江南制药股份有限公司"), qr::taCenter);
    SetFont(*company->Font(), 16, true);
    company->Height = 24;
    auto* name =
        Label(form_, head, "lblVoucherName", 131, 40, 477, SysText("清场记录单"), qr::taCenter);
    SetFont(*name->Font(), 12);
    name->Height = 20;
    Label(form_, head, "lblCreateDate1", 57, 50, 70, "2026/12/11");
    totalPage_ = Label(form_, head, "lblTotalPage", 695, 52, 21, "1");
    pageNo_ = Label(form_, head, "lblPageNo", 719, 52, 15, "1", qr::taRightJustify);
  }

  void SignOff(TQRCustomBand& end) {
    const char* lines[] = {"备注：本记录一式两份。",           "", "",
                           "签收：________    复核：________", "", ""};
    for (int i = 0; i < 6; ++i) {
      // The first three rows are named lblNote1..3 and the last three lblSignIn1..3 through i % 3
      // + 1, spaced 16 apart from top 8; for i = 4 that gives lblSignIn2 at top 72.
      std::string name = (i < 3 ? "lblNote" : "lblSignIn") + std::to_string(i % 3 + 1);
      Label(form_, end, name, 12, 8 + 16 * i, 706, SysText(lines[i]));
    }
    Label(form_, end, "lblNextPage", 664, 102, 60, "");
  }

  TComponent form_;
  TQuickRep* report_ = nullptr;
  TQRLabel* pageNo_ = nullptr;
  TQRLabel* totalPage_ = nullptr;
};

// Prepares two vouchers, saves page 1 as PNG at 96 and 200 dpi and as a text dump of its page
// list, prints through the last printer in the list with the file printer folder set to the same
// folder, and reports sheet and voucher page counts and the printed file's name.
int Sample(const std::string& dir) {
  auto data = Vouchers(2);
  TVoucherLayout layout(*data);
  TQuickRep& report = layout.Report();
  report.Prepare();
  TQRPrinter& printer = *report.QRPrinter();
  std::string png = dir + "/voucher_sheet.png";
  printer.RenderPage(1, 96).SavePng(png);
  printer.RenderPage(1, 200).SavePng(dir + "/voucher_sheet_200dpi.png");
  std::ofstream(dir + "/voucher_sheet.txt") << report.Pages().Dump(0);
  SetFilePrinterFolder(dir);
  printer.PrinterIndex = static_cast<int>(PrinterList().size()) - 1;
  TPrintResult result = printer.Print(SysText("清场记录单"));
  std::printf("sample: %s (%d sheet, %d voucher pages), %s\n", png.c_str(), printer.PageCount(),
              printer.VoucherPageCount(), result.File.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--sample") == 0) return Sample(argv[2]);
  int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  // A missing number, one atoi cannot read (giving 0), or 1 all fall back to 10000 vouchers.
  if (count <= 1) count = 10000;

  auto data = Vouchers(count);
  TVoucherLayout layout(*data);
  TQuickRep& report = layout.Report();
  TQRPrinter& printer = *report.QRPrinter();
  {  // warm the font caches and the measuring so the timed run does not pay for loading
    // The warm-up has its own two-record data set and layout, destroyed at the block's end, so the
    // timed report starts unprepared.
    auto warm = Vouchers(2);
    TVoucherLayout first(*warm);
    first.Report().Prepare();
    first.Report().QRPrinter()->RenderPage(1, 96);
  }

  long before = CurrentKb();
  auto start = bench::Now();
  report.Prepare();
  double generateSeconds = Seconds(start);
  long afterGenerate = CurrentKb();
  // Rates below divide voucher pages by time; the sheet count only sets how many sheets are drawn.
  int sheets = printer.PageCount();
  int voucherPages = printer.VoucherPageCount();

  TPageRasterizer rasterizer;
  // Page 1 is rendered once to get an image of sheet size; the timed loop redraws every sheet into
  // that one buffer over its full rectangle.
  TRasterImage image = RenderPage(rasterizer, printer.Page(1), 96);
  start = bench::Now();
  for (int i = 0; i < sheets; ++i) {
    DrawPageToBits(rasterizer, printer.Page(i + 1), image.Bits.data(), image.Width, image.Height,
                   image.Stride, {0, 0, image.Width, image.Height});
  }
  double rasterSeconds = Seconds(start);
  long afterRaster = CurrentKb();

  sample::TStraightVoucher straight;
  // The Cairo surface wraps the same pixel buffer, so both paths draw into the same size.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      image.Bits.data(), CAIRO_FORMAT_RGB24, image.Width, image.Height, image.Stride);
  start = bench::Now();
  for (int i = 0; i < sheets; ++i) {
    // Each sheet is filled white, the 816 by 1056 unit page is scaled onto the image, and two
    // vouchers are drawn, the second offset down by kVoucherHeight, numbered 2i and 2i+1, so sheet
    // 3 holds vouchers 6 and 7.
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, image.Width / 816.0, image.Height / 1056.0);
    straight.Draw(cr, 0, 2 * i, 1, 1);
    straight.Draw(cr, sample::kVoucherHeight, 2 * i + 1, 1, 1);
    cairo_destroy(cr);
  }
  double straightSeconds = Seconds(start);
  cairo_surface_destroy(surface);

  std::size_t listBytes = 0;
  // MemoryUsed is summed over every sheet and then shared out over voucher pages for the counted
  // display list size.
  for (int i = 1; i <= sheets; ++i) listBytes += printer.Page(i).MemoryUsed();
  std::printf("voucher pages              %d on %d sheets (%zu records a sheet)\n", voucherPages,
              sheets, printer.Page(1).Records().size());
  std::printf("generated                  %.0f voucher pages/s (aim: at least 20000)\n",
              voucherPages / generateSeconds);
  std::printf("rasterised at 96 dpi       %.0f voucher pages/s (%dx%d sheets)\n",
              voucherPages / rasterSeconds, image.Width, image.Height);
  std::printf("straight Cairo/Pango       %.0f voucher pages/s\n", voucherPages / straightSeconds);
  std::printf("raster / straight time     %.2f (aim: at most 1.0)\n",
              rasterSeconds / straightSeconds);
  std::printf("display list a page        %.1f KB (counted)\n", listBytes / 1024.0 / voucherPages);
  std::printf(
      "memory growth a page       %.1f KB generating, %.2f KB while rasterising "
      "(aim: under 50 KB)\n",
      double(afterGenerate - before) / voucherPages,
      double(afterRaster - afterGenerate) / voucherPages);
  std::printf("peak memory                %.1f MB\n", PeakKb() / 1024.0);
  return 0;
}
