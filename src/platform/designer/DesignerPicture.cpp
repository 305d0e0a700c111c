/*
 * Paints the designer's view of a report as one page measured in twips. The page holds the paper
 * rectangle, each band stacked under a caption strip, and each printable as a dotted box with its
 * design text clipped to its band. Handles mark the selected printables and bands, and an
 * inspector panel sits to the right of the paper. DesignerView reads only the report's page
 * settings and bands and the designer's selection and inspected component, and changes neither.
 * SaveDesignerPicture rasterizes that page at the given dpi and writes it as a PNG file.
 */
#include "platform/designer/DesignerPicture.h"

#include <algorithm>

#include "platform/designer/DreamDesigner.h"
#include "platform/graphics/PageRaster.h"
#include "platform/report/NvQRCtrls.h"
#include "platform/report/QRCtrls.h"
#include "platform/report/QuickRpt.h"

namespace nv {

namespace {

// Band heights and printable positions are in layout pixels and become twips by multiplying by
// kPx. Paper sizes and margins are in millimetres and go through MmToTwips.
constexpr int kPx = kTwipsPerLayoutPixel;
constexpr int kBandCaption = 16 * kPx;  // the strip above a band that names it
constexpr int kHandle = 6 * kPx;        // a selection handle's side
constexpr int kInspectorWidth = 320 * kPx;
constexpr int kInspectorLine = 15 * kPx;
// A cap on inspector rows that holds whatever the page height is.
constexpr int kInspectorLines = 48;
constexpr TPageColor kGrey = 0x808080;
constexpr TPageColor kLightGrey = 0xC0C0C0;
constexpr TPageColor kBandFill = 0xF4F4F4;
constexpr TPageColor kInspectorFill = 0xFFF8F0;

// Takes name, size, style and charset from the font's description and only the colour from the
// caller, so a disabled printable keeps its own font but is drawn in grey.
TPageFont PageFont(const TFont& font, TPageColor color) {
  const TQRFontSpec described = FontSpecOf(font);
  return TPageFont{described.Name, described.Size, described.Style, color, described.Charset};
}

TPageFont UiFont(double size = 9, std::uint8_t style = 0) {
  return TPageFont{"Tahoma", size, style, 0, DEFAULT_CHARSET};
}

// Property values are drawn with this font and its GB2312 charset; property paths use UiFont with
// the default charset.
TPageFont ChineseUiFont() {
  return TPageFont{"宋体", 9, 0, 0, GB2312_CHARSET};
}

// What a printable shows while it is designed.
std::string DesignText(const TQRPrintable& p) {
  if (auto* label = dynamic_cast<const TQRLabel*>(&p)) return label->Caption;
  if (auto* text = dynamic_cast<const TQRDBText*>(&p)) return "[" + text->DataField + "]";
  if (auto* barcode = dynamic_cast<const TNvQRDBBarcode*>(&p)) return "||||| " + barcode->DataField;
  if (auto* expr = dynamic_cast<const TQRExpr*>(&p)) return "{" + expr->Expression + "}";
  return p.Name();
}

// Draws eight filled squares of side kHandle centred on the box's corners and edge midpoints,
// skipping the centre of the 3 by 3 grid. For a box from 0 to 1000, xs is {0, 500, 1000}.
void Handles(TPage& page, const TPageRect& box) {
  const int xs[] = {box.Left, (box.Left + box.Right) / 2, box.Right};
  const int ys[] = {box.Top, (box.Top + box.Bottom) / 2, box.Bottom};
  const TPagePen pen{0, 0, psSolid};
  const TPageBrush black{0, bsSolid};
  for (int x : xs)
    for (int y : ys) {
      if (x == xs[1] && y == ys[1]) continue;
      page.AddRectangle({x - kHandle / 2, y - kHandle / 2, x + kHandle / 2, y + kHandle / 2}, pen,
                        black);
    }
}

// Draws a bold title line, then one row per property with the path left of the split at two fifths
// of the width and the value right of it.
void Inspector(TPage& page, const TDreamDesigner& designer, int left, int height) {
  const TPageRect panel{left, 0, left + kInspectorWidth, height};
  page.AddRectangle(panel, TPagePen{kGrey, 0, psSolid}, TPageBrush{kInspectorFill, bsSolid});
  const TComponent* shown = designer.InspectedComponent();
  const std::string title =
      shown != nullptr ? shown->Name() + ": " + shown->ClassName() : std::string("(nothing)");
  page.AddText({left + 4 * kPx, 4 * kPx, left + kInspectorWidth, 4 * kPx + kInspectorLine},
               UiFont(9, 1), title);
  int y = 4 * kPx + kInspectorLine + 4 * kPx;
  const int split = left + kInspectorWidth * 2 / 5;
  int lines = 0;
  for (const auto& [path, value] : designer.InspectorProperties()) {
    // Because of the pre-increment, the 49th property breaks the loop. A row that would cross the
    // page's bottom also stops it.
    if (++lines > kInspectorLines || y + kInspectorLine > height) break;
    page.AddLine(left, y + kInspectorLine, left + kInspectorWidth, y + kInspectorLine,
                 TPagePen{kLightGrey, 0, psSolid});
    page.AddText({left + 4 * kPx, y, split, y + kInspectorLine}, UiFont(), path,
                 TPageAlignment::Left, true);
    page.AddText({split + 4 * kPx, y, left + kInspectorWidth, y + kInspectorLine}, ChineseUiFont(),
                 value, TPageAlignment::Left, true);
    y += kInspectorLine;
  }
  // The vertical rule runs from below the title to the bottom of the last row drawn. With no rows
  // it has zero length.
  page.AddLine(split, 4 * kPx + kInspectorLine + 4 * kPx, split, y,
               TPagePen{kLightGrey, 0, psSolid});
}

}  // namespace

// The page is the paper's width plus the inspector's width. Its height is the top margin, plus a
// caption strip and the height of each band, plus the bottom margin, and never less than 600
// layout pixels. For example, two bands of 100 pixels give the top margin plus 2 × (16 + 100) ×
// kPx, before the bottom margin.
TPage DesignerView(const TDreamDesigner& designer, const TQuickRep& report) {
  const TQRPage& paper = *report.Page();
  const int width = MmToTwips(paper.PaperWidth);
  const int left = MmToTwips(paper.LeftMargin);
  const int right = width - MmToTwips(paper.RightMargin);
  int bandsHeight = MmToTwips(paper.TopMargin);
  for (const TQRCustomBand* band : report.Bands())
    bandsHeight += kBandCaption + band->Height() * kPx;
  const int height = std::max(bandsHeight + MmToTwips(paper.BottomMargin), 600 * kPx);
  TPage page(width + kInspectorWidth, height);
  page.AddRectangle({0, 0, width, height}, TPagePen{kGrey, 0, psSolid},
                    TPageBrush{0xFFFFFF, bsSolid});

  int top = MmToTwips(paper.TopMargin);
  for (const TQRCustomBand* band : report.Bands()) {
    page.AddText({left, top, right, top + kBandCaption}, UiFont(8),
                 band->Name() + " (" + band->ClassName() + ")");
    top += kBandCaption;
    const TPageRect area{left, top, right, top + band->Height() * kPx};
    page.AddRectangle(area, TPagePen{kGrey, 0, psDot}, TPageBrush{kBandFill, bsSolid});
    // The clip cuts off printables that reach past their band. Handles are drawn after EndClip, so
    // they can stick out over the band's edges.
    page.BeginClip(area);
    for (const TQRPrintable* p : band->Printables()) {
      const TPageRect box{left + p->Left * kPx, top + p->Top * kPx,
                          left + (p->Left + p->Width) * kPx, top + (p->Top + p->Height) * kPx};
      page.AddRectangle(box, TPagePen{kLightGrey, 0, psDot}, TPageBrush{});
      page.AddText(box, PageFont(*p->Font(), p->Enabled() ? 0 : kGrey), DesignText(*p),
                   TPageAlignment::Left, true);
    }
    page.EndClip();
    for (const TQRPrintable* p : band->Printables())
      if (designer.IsSelected(p))
        Handles(page, {left + p->Left * kPx, top + p->Top * kPx, left + (p->Left + p->Width) * kPx,
                       top + (p->Top + p->Height) * kPx});
    if (designer.IsSelected(band)) Handles(page, area);
    // The next caption starts at this band's bottom, following the same sum that bandsHeight used.
    top = area.Bottom;
  }
  // The inspector starts at x = width, just right of the paper rectangle.
  Inspector(page, designer, width, height);
  return page;
}

void SaveDesignerPicture(const TDreamDesigner& designer, const TQuickRep& report,
                         const std::string& pngFile, double dpi) {
  TPageRasterizer rasterizer;
  RenderPage(rasterizer, DesignerView(designer, report), dpi).SavePng(pngFile);
}

}  // namespace nv
