/*
 * Builds and inspects display-list pages in twips: unit conversions, the ways of making a picture,
 * the TPage builders, a memory estimate and a text dump for golden tests. Each Add method fills
 * one record, sets its Kind and appends it to records_, so replay order is call order. Kind must
 * be set explicitly because Rectangle and Ellipse share TPageShape, and Clip and EndClip share
 * TPageClip. Text records name their font by the index AddFont returns, which FontOf and the dump
 * resolve later.
 */
#include "platform/graphics/Page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/CodePage.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"

namespace nv {

// Rounds to the nearest twip: 210 mm gives 210 * 1440 / 25.4 = 11905.51, stored as 11906.
int MmToTwips(double mm) {
  return static_cast<int>(std::lround(mm * kTwipsPerInch / 25.4));
}
// Not rounded, so a round trip may drift slightly: 11906 twips gives about 210.0086 mm.
double TwipsToMm(int twips) {
  return twips * 25.4 / kTwipsPerInch;
}

// Only the two Chinese character sets map to a code page; every other charset yields 0.
int CodePageOfCharset(int charset) {
  switch (charset) {
    case GB2312_CHARSET:
      return kCodePageGB;
    case CHINESEBIG5_CHARSET:
      return kCodePageBig5;
    default:
      return 0;
  }
}

// Width and height come from the metafile. The constructor is private, so the image is made with
// new and handed out as a shared const pointer that many pages can hold.
std::shared_ptr<const TPageImage> TPageImage::FromMetafile(
    std::shared_ptr<const TMetafile> metafile, std::string name) {
  if (!metafile) throw EPageError("picture \"" + name + "\": no metafile given");
  std::shared_ptr<TPageImage> image(new TPageImage);
  image->width_ = metafile->Width();
  image->height_ = metafile->Height();
  image->metafile_ = std::move(metafile);
  image->name_ = std::move(name);
  return image;
}

std::shared_ptr<const TPageImage> TPageImage::FromPixels(int width, int height,
                                                         std::vector<std::uint32_t> pixels,
                                                         std::string name) {
  // The product is taken in size_t, so large sides cannot overflow int; a side of zero or less, or
  // a count mismatch such as 99 pixels for 10 x 10, raises EPageError.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw EPageError("picture \"" + name + "\": " + std::to_string(pixels.size()) +
                     " pixels given for " + std::to_string(width) + " x " + std::to_string(height));
  }
  std::shared_ptr<TPageImage> image(new TPageImage);
  image->width_ = width;
  image->height_ = height;
  image->pixels_ = std::move(pixels);
  image->name_ = std::move(name);
  return image;
}

std::shared_ptr<const TPageImage> TPageImage::FromBitmap(const TBitmap& bitmap, std::string name) {
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      auto c = static_cast<std::uint32_t>(bitmap.Pixel(x, y));
      // Swaps the lowest and third bytes and drops the top byte: 0x000000FF becomes 0x00FF0000.
      // Rows are read top-down, as FromPixels expects.
      pixels.push_back(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    }
  }
  return FromPixels(bitmap.Width(), bitmap.Height(), std::move(pixels), std::move(name));
}

TPageImage::~TPageImage() = default;

// Every variant alternative derives from TPageRecordHeader, so one generic lambda returns the base
// part by reference without copying.
const TPageRecordHeader& HeaderOf(const TPageRecord& record) {
  return std::visit([](const auto& r) -> const TPageRecordHeader& { return r; }, record);
}

TPage::TPage(int width, int height) : width_(width), height_(height) {
  if (width <= 0 || height <= 0) {
    throw EPageError("page size " + std::to_string(width) + " x " + std::to_string(height) +
                     " twips: expected a positive width and height");
  }
}

std::uint16_t TPage::AddFont(const TPageFont& font) {
  // The defaulted == compares every member, so an identical font returns its existing index
  // instead of being stored twice; the search is linear in the font count.
  auto found = std::find(fonts_.begin(), fonts_.end(), font);
  if (found != fonts_.end()) return static_cast<std::uint16_t>(found - fonts_.begin());
  // The lookup above runs first, so known fonts still resolve on a full page; the limit keeps each
  // new index within uint16_t (0 to 65534).
  if (fonts_.size() >= 0xFFFF) throw EPageError("a page holds at most 65535 fonts");
  fonts_.push_back(font);
  return static_cast<std::uint16_t>(fonts_.size() - 1);
}

void TPage::AddText(const TPageRect& box, const TPageFont& font, std::string_view ansiText,
                    TPageAlignment alignment, bool clipToBox) {
  TPageText text;
  text.Kind = TPageRecordKind::Text;
  text.Bounds = box;
  text.FontIndex = AddFont(font);
  text.Alignment = alignment;
  text.ClipToBox = clipToBox;
  text.Text = std::string(ansiText);
  records_.emplace_back(std::move(text));
}

void TPage::AddLine(int x1, int y1, int x2, int y2, const TPagePen& pen) {
  TPageLine line;
  line.Kind = TPageRecordKind::Line;
  // Bounds are normalised while the endpoints keep their direction: (100,50)-(20,80) gives bounds
  // 20,50-100,80.
  line.Bounds = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  line.X1 = x1;
  line.Y1 = y1;
  line.X2 = x2;
  line.Y2 = y2;
  line.Pen = pen;
  records_.emplace_back(line);
}

void TPage::AddRectangle(const TPageRect& rect, const TPagePen& pen, const TPageBrush& brush) {
  TPageShape shape;
  shape.Kind = TPageRecordKind::Rectangle;
  shape.Bounds = rect;
  shape.Pen = pen;
  shape.Brush = brush;
  records_.emplace_back(shape);
}

void TPage::AddEllipse(const TPageRect& rect, const TPagePen& pen, const TPageBrush& brush) {
  TPageShape shape;
  shape.Kind = TPageRecordKind::Ellipse;
  shape.Bounds = rect;
  shape.Pen = pen;
  shape.Brush = brush;
  records_.emplace_back(shape);
}

void TPage::AddPicture(const TPageRect& rect, std::shared_ptr<const TPageImage> image) {
  // Refusing null here lets readers such as DumpPage dereference Image without a check.
  if (!image) throw EPageError("picture record without a picture");
  TPagePicture picture;
  picture.Kind = TPageRecordKind::Picture;
  picture.Bounds = rect;
  picture.Image = std::move(image);
  records_.emplace_back(std::move(picture));
}

void TPage::BeginClip(const TPageRect& rect) {
  TPageClip clip;
  clip.Kind = TPageRecordKind::Clip;
  clip.Bounds = rect;
  records_.emplace_back(clip);
  ++openClips_;
}

void TPage::EndClip() {
  // The counter makes every EndClip match an earlier BeginClip.
  if (openClips_ == 0) throw EPageError("EndClip without a BeginClip");
  TPageClip clip;
  clip.Kind = TPageRecordKind::EndClip;
  records_.emplace_back(clip);
  --openClips_;
}

std::size_t TPage::MemoryUsed() const {
  // Adds the page object, the reserved capacity of both vectors and each font name's capacity.
  // Shared pictures count only as the pointer inside their record.
  std::size_t bytes = sizeof(TPage) + records_.capacity() * sizeof(TPageRecord) +
                      fonts_.capacity() * sizeof(TPageFont);
  for (const auto& font : fonts_) bytes += font.Name.capacity();
  for (const auto& record : records_) {
    if (const auto* text = std::get_if<TPageText>(&record)) {
      // Texts with capacity above 15 add capacity plus one byte; shorter ones add nothing beyond
      // their record.
      if (text->Text.capacity() > 15) bytes += text->Text.capacity() + 1;
    }
  }
  return bytes;
}

namespace {

std::string RectText(const TPageRect& r) {
  char buf[64];
  // A rectangle 0,0,1440,720 prints as 0,0-1440,720.
  std::snprintf(buf, sizeof buf, "%d,%d-%d,%d", r.Left, r.Top, r.Right, r.Bottom);
  return buf;
}

std::string ColorText(TPageColor color) {
  char buf[16];
  // Only the low 24 bits print, as six hex digits: 255 prints as $0000FF.
  std::snprintf(buf, sizeof buf, "$%06X", static_cast<unsigned>(color) & 0xFFFFFFu);
  return buf;
}

const char* PenStyleName(TPagePenStyle style) {
  static const char* const kNames[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "clear"};
  // The table follows the enum's order, so a style indexes it directly; values above psClear print
  // as ?.
  return style <= psClear ? kNames[style] : "?";
}

std::string PenText(const TPagePen& pen) {
  return "pen " + ColorText(pen.Color) + " " + std::to_string(pen.Width) + " " +
         PenStyleName(pen.Style);
}

std::string BrushText(const TPageBrush& brush) {
  return "brush " + ColorText(brush.Color) + (brush.Style == bsSolid ? " solid" : " clear");
}

std::string StyleText(std::uint8_t style) {
  std::string text;
  // Letters follow in the order b, i, u, s: bold with underline gives "bu", no style gives "-".
  if (style & FontStyleBit(fsBold)) text += "b";
  if (style & FontStyleBit(fsItalic)) text += "i";
  if (style & FontStyleBit(fsUnderline)) text += "u";
  if (style & FontStyleBit(fsStrikeOut)) text += "s";
  return text.empty() ? "-" : text;
}

std::string SizeText(double size) {
  char buf[32];
  // %g drops trailing zeros: 9 prints as 9, 10.5 as 10.5.
  std::snprintf(buf, sizeof buf, "%g", size);
  return buf;
}

const char* AlignName(TPageAlignment alignment) {
  switch (alignment) {
    case TPageAlignment::Right:
      return "right";
    case TPageAlignment::Center:
      return "center";
    default:
      return "left";
  }
}

// Visitor for std::visit with one overload per record type; each appends one newline-terminated
// line to out.
struct TDumper {
  const TPage& page;
  std::string& out;

  void operator()(const TPageText& t) const {
    const TPageFont& font = page.FontOf(t);
    out += "text " + RectText(t.Bounds) + " font " + std::to_string(t.FontIndex) + " " +
           AlignName(t.Alignment) + (t.ClipToBox ? " clip" : "") + " \"" +
           AnsiToUtf8(t.Text, CodePageOfCharset(font.Charset)) + "\"\n";
  }
  void operator()(const TPageLine& l) const {
    out += "line " + std::to_string(l.X1) + "," + std::to_string(l.Y1) + "-" +
           std::to_string(l.X2) + "," + std::to_string(l.Y2) + " " + PenText(l.Pen) + "\n";
  }
  void operator()(const TPageShape& s) const {
    out += std::string(s.Kind == TPageRecordKind::Ellipse ? "ellipse " : "rect ") +
           RectText(s.Bounds) + " " + PenText(s.Pen) + " " + BrushText(s.Brush) + "\n";
  }
  void operator()(const TPagePicture& p) const {
    const TPageImage& image = *p.Image;
    out += "picture " + RectText(p.Bounds) + " " + (image.IsMetafile() ? "emf" : "bitmap") + " \"" +
           image.Name() + "\" " + std::to_string(image.Width()) + "x" +
           std::to_string(image.Height()) + "\n";
  }
  void operator()(const TPageClip& c) const {
    if (c.Kind == TPageRecordKind::EndClip) {
      out += "endclip\n";
    } else {
      out += "clip " + RectText(c.Bounds) + "\n";
    }
  }
};

}  // namespace

// Writes the page size, each font with its index, then one line per record in order, so font
// numbers on text lines match the font lines; the first line reads, for example, "page 11906x16838
// twips".
std::string DumpPage(const TPage& page) {
  std::string out =
      "page " + std::to_string(page.Width()) + "x" + std::to_string(page.Height()) + " twips\n";
  for (std::size_t i = 0; i < page.Fonts().size(); ++i) {
    const TPageFont& f = page.Fonts()[i];
    out += "font " + std::to_string(i) + " \"" + AnsiToUtf8(f.Name) + "\" " + SizeText(f.Size) +
           "pt " + StyleText(f.Style) + " " + ColorText(f.Color) + " charset " +
           std::to_string(f.Charset) + "\n";
  }
  TDumper dumper{page, out};
  for (const auto& record : page.Records()) std::visit(dumper, record);
  return out;
}

}  // namespace nv
