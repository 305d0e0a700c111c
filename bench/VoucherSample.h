#pragma once
// A page like the line-clearance voucher: its background metafile with the captions in two
// columns and the rulings, and about 45 fields placed on it, in layout pixels (1/96 inch).
// The same page can be drawn straight with Cairo and Pango, to compare with the replay.
#include <pango/pangocairo.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Page.h"
#include "platform/graphics/PageFonts.h"
#include "suite/demo/VoucherBackground.h"

namespace nv::sample {

struct TField {
  int X, Y, Width;
  const char* Column;
};

inline const std::vector<TField>& Fields() {
  static const std::vector<TField> kFields = {
      {62, 67, 54, "TD001"},       {120, 67, 78, "MQ002"},   {62, 82, 132, "TD002"},
      {62, 98, 130, "TD003"},      {62, 113, 93, "TD004"},   {62, 128, 74, "TD005"},
      {138, 128, 115, "MQ002B"},   {62, 144, 130, "TD006"},  {62, 160, 125, "TD023"},
      {62, 175, 59, "TD007"},      {129, 175, 115, "MW002"}, {62, 190, 130, "TA006"},
      {62, 206, 171, "TA034"},     {62, 221, 175, "TA035"},  {62, 237, 151, "TA057"},
      {62, 252, 215, "TA058"},     {62, 269, 171, "TA015"},  {62, 285, 118, "TA021"},
      {183, 285, 115, "MD002"},    {62, 300, 130, "TD008"},  {62, 315, 77, "TD009"},
      {148, 315, 174, "CMSMV002"}, {443, 68, 54, "TD010"},   {501, 68, 109, "MQ002C"},
      {443, 83, 199, "TD011"},     {443, 99, 132, "TD024"},  {443, 114, 55, "TD012"},
      {502, 114, 115, "MW002B"},   {443, 130, 130, "TD013"}, {443, 145, 247, "TD025"},
      {443, 161, 247, "TD026"},    {443, 176, 170, "TD014"}, {443, 192, 247, "TD027"},
      {443, 208, 170, "TD015"},    {443, 222, 170, "TD016"}, {443, 238, 172, "TD017"},
      {443, 254, 171, "TD018"},    {443, 270, 239, "TD019"}, {443, 286, 215, "TD020"},
      {443, 301, 160, "TD021"},    {443, 316, 172, "TD022"},
  };
  return kFields;
}

constexpr int kVoucherHeight = 528;  // layout pixels: half a Letter page, two vouchers a sheet

// The field text of a record, in the system code page.
inline std::string FieldText(const TField& f, int record) {
  std::string column = f.Column;
  char buf[64];
  if (column == "TD001") return "QC01";
  if (column == "TD002" || column == "TD006" || column == "TD011") {
    std::snprintf(buf, sizeof buf, "2026%07d", record);
    return buf;
  }
  if (column == "TD003" || column == "TD008" || column == "TD016") return "2026/12/11";
  if (column == "TD004") return SysText("工单");
  if (column == "TD020") return SysText("已核准");
  if (column == "TA034" || column == "TD025") return SysText("阿莫西林胶囊 0.25g");
  if (column == "TA035" || column == "TD026") return SysText("24粒/板×2板/盒");
  if (column == "TD009") return "E0017";
  if (column == "CMSMV002") return SysText("张伟");
  if (column == "MD002") return SysText("固体制剂车间");
  if (column == "TD019") return SysText("清场合格，准予生产");
  if (column.rfind("MQ002", 0) == 0) return SysText("生产工单");
  if (column.rfind("MW002", 0) == 0) return SysText("胶囊填充");
  std::snprintf(buf, sizeof buf, "%s-%d", f.Column, record % 1000);
  return buf;
}

// The line-clearance voucher's own background: captions, rulings and the frame.
inline std::string BackgroundEmf() {
  return demo::LineClearanceBackground(demo::TCaptionScript::Simplified);
}

inline TPageFont FieldFont(int size = 9) {
  TPageFont font;
  font.Name = SysText("宋体");
  font.Size = size;
  font.Charset = GB2312_CHARSET;
  return font;
}

constexpr int kMargin = 38;  // layout pixels: the layout's 10 mm margins

// A box of the voucher's printable area, which begins `top` layout pixels down the page.
inline TPageRect Box(int top, int x, int y, int w, int h) {
  x += kMargin;
  top += kMargin;
  return {x * kTwipsPerLayoutPixel, (top + y) * kTwipsPerLayoutPixel,
          (x + w) * kTwipsPerLayoutPixel, (top + y + h) * kTwipsPerLayoutPixel};
}

// One voucher on the half page that begins `top` layout pixels down the sheet.
inline void AddVoucher(TPage& page, int top, int record, int pageNo, int pageCount,
                       const std::shared_ptr<const TPageImage>& background) {
  page.AddPicture(
      Box(top, 0, 0, demo::kLineClearanceBackgroundWidth, demo::kLineClearanceBackgroundHeight),
      background);
  page.AddText(Box(top, 72, 0, 596, 24), FieldFont(16), SysText("江南制药股份有限公司"),
               TPageAlignment::Center);
  page.AddText(Box(top, 131, 40, 477, 20), FieldFont(12), SysText("清场记录单"),
               TPageAlignment::Center);
  page.AddText(Box(top, 57, 50, 70, 15), FieldFont(), "2026/12/11");
  page.AddText(Box(top, 695, 52, 21, 15), FieldFont(), std::to_string(pageCount));
  page.AddText(Box(top, 719, 52, 15, 15), FieldFont(), std::to_string(pageNo),
               TPageAlignment::Right);
  for (const TField& f : Fields()) {
    page.AddText(Box(top, f.X, f.Y, f.Width, 15), FieldFont(), FieldText(f, record),
                 TPageAlignment::Left, true);
  }
  page.AddLine(Box(top, 4, 350, 0, 0).Left, Box(top, 4, 350, 0, 0).Top,
               Box(top, 712, 350, 0, 0).Left, Box(top, 712, 350, 0, 0).Top, {0, 15, psSolid});
  page.AddText(Box(top, 12, 358, 706, 15), FieldFont(), SysText("备注：本记录一式两份。"));
  page.AddText(Box(top, 12, 374, 706, 15), FieldFont(),
               SysText("签收：________    复核：________"));
}

// The voucher as plain drawing operations, in layout pixels of the sheet, so the same page can
// be drawn straight (Cairo and Pango) or described for the anchor programs.
class TVoucherSink {
 public:
  enum TAlign { kLeft, kCenter, kRight };  // within (x, x + width)
  virtual ~TVoucherSink() = default;
  // Gray 0..255; lines are one pixel wide, ends on pixel centres.
  virtual void Lines(const std::vector<demo::TBackgroundLine>& lines, int top, int gray,
                     bool rulings) = 0;
  // Text with its top-left at (x, y); clipWidth > 0 clips it to (x, y, clipWidth, 15).
  virtual void Text(double x, double y, double pixels, const std::string& utf8, TAlign align,
                    double width, double clipWidth = 0) = 0;
};

inline void DescribeVoucher(TVoucherSink& sink, int top, int record, int pageNo, int pageCount) {
  using A = TVoucherSink;
  top += kMargin;
  const int x0 = kMargin;
  const auto& lines = demo::LineClearanceLines();
  sink.Lines(lines, top, 0xA0, true);
  sink.Lines(lines, top, 0, false);
  for (const demo::TBackgroundCaption& c : demo::LineClearanceCaptions()) {
    sink.Text(x0 + c.Right(), top + c.Top, demo::kCaptionPixels,
              c.Text(demo::TCaptionScript::Simplified), A::kRight, 0);
  }
  sink.Text(x0 + 72, top, 16 * 96 / 72.0, AnsiToUtf8(SysText("江南制药股份有限公司")), A::kCenter,
            596);
  sink.Text(x0 + 131, top + 40, 12 * 96 / 72.0, AnsiToUtf8(SysText("清场记录单")), A::kCenter, 477);
  sink.Text(x0 + 57, top + 50, 12, "2026/12/11", A::kLeft, 0);
  sink.Text(x0 + 695, top + 52, 12, std::to_string(pageCount), A::kLeft, 0);
  sink.Text(x0 + 719, top + 52, 12, std::to_string(pageNo), A::kRight, 15);
  for (const TField& f : Fields()) {
    sink.Text(x0 + f.X, top + f.Y, 12, AnsiToUtf8(FieldText(f, record)), A::kLeft, 0, f.Width);
  }
  sink.Lines({{4, 350, 712, 350, false}}, top, 0, false);
  sink.Text(x0 + 12, top + 358, 12, AnsiToUtf8(SysText("备注：本记录一式两份。")), A::kLeft, 0);
  sink.Text(x0 + 12, top + 374, 12, AnsiToUtf8(SysText("签收：________    复核：________")),
            A::kLeft, 0);
}

// Drawing the same voucher straight with Cairo and Pango, the way a program without display
// lists would: one layout per text, the background's captions and lines drawn directly.
class TStraightVoucher : public TVoucherSink {
 public:
  TStraightVoucher() : context_(pango_font_map_create_context(PageFontMap())) {
    pango_cairo_context_set_resolution(context_, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
  }
  ~TStraightVoucher() override { g_object_unref(context_); }

  // cr in layout pixels; the voucher's half page begins `top` pixels down the sheet.
  void Draw(cairo_t* cr, int top, int record, int pageNo, int pageCount) {
    cr_ = cr;
    cairo_save(cr);
    cairo_set_line_width(cr, 1);
    DescribeVoucher(*this, top, record, pageNo, pageCount);
    cairo_restore(cr);
  }

  void Lines(const std::vector<demo::TBackgroundLine>& lines, int top, int gray,
             bool rulings) override {
    cairo_set_source_rgb(cr_, gray / 255.0, gray / 255.0, gray / 255.0);
    for (const demo::TBackgroundLine& l : lines) {
      if (l.Ruling != rulings) continue;
      cairo_move_to(cr_, kMargin + l.X1 + 0.5, top + l.Y1 + 0.5);
      cairo_line_to(cr_, kMargin + l.X2 + 0.5, top + l.Y2 + 0.5);
    }
    cairo_stroke(cr_);
  }

  void Text(double x, double y, double pixels, const std::string& utf8, TAlign align, double width,
            double clipWidth) override {
    if (clipWidth > 0) {
      cairo_save(cr_);
      cairo_rectangle(cr_, x, y, clipWidth, 15);
      cairo_clip(cr_);
    }
    PangoLayout* layout = pango_layout_new(context_);
    PangoFontDescription* desc =
        pango_font_description_from_string(demo::CaptionFace(demo::TCaptionScript::Simplified));
    pango_font_description_set_absolute_size(desc, pixels * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    if (align != kLeft) {
      int w, h;
      pango_layout_get_size(layout, &w, &h);
      double room = width - w / double(PANGO_SCALE);
      x += align == kCenter ? room / 2 : room;
    }
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout);
    g_object_unref(layout);
    if (clipWidth > 0) cairo_restore(cr_);
  }

 private:
  PangoContext* context_;
  cairo_t* cr_ = nullptr;
};

}  // namespace nv::sample
