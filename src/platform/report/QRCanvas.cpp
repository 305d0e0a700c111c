/*
 * Records drawing onto the pages of one generation, and measures text for wrapping and sizing.
 * Each drawing call converts boxes, fonts, pens and brushes to the page layer's types and appends
 * to the last page started, so NewPage must come before any drawing. Measuring goes through a
 * process-wide cache of per-font metrics: character advances in twips, each measured once by its
 * byte sequence, plus a line height. TextWidth and WrapText split the text into characters by the
 * font's code page, so a multibyte character is measured and broken as one.
 */
#include "platform/report/QRCanvas.h"

#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/core/CodePage.h"

#include "platform/graphics/Page.h"
#include "platform/graphics/PageFonts.h"

namespace nv {

namespace {

TPageFont PageFontOf(const TQRFontSpec& f) {
  TPageFont font;
  font.Name = f.Name;
  font.Size = f.Size;
  font.Style = f.Style;
  font.Color = f.Color;
  font.Charset = f.Charset;
  return font;
}

TPageRect RectOf(const TQRBox& b) {
  return TPageRect{b.Left, b.Top, b.Right, b.Bottom};
}

TPageBrush BrushOf(std::int32_t color) {
  TPageBrush brush;
  // A negative colour leaves the brush as constructed, which is how callers ask for no fill.
  if (color >= 0) {
    brush.Color = color;
    brush.Style = bsSolid;
  }
  return brush;
}

TPagePen PenOf(std::int32_t color, int width) {
  TPagePen pen;
  pen.Color = color;
  pen.Width = width;
  return pen;
}

}  // namespace

TQRCanvas::TQRCanvas() = default;
TQRCanvas::~TQRCanvas() = default;

void TQRCanvas::Clear() {
  pages_.clear();
}

void TQRCanvas::NewPage(int width, int height) {
  pages_.push_back(std::make_unique<TPage>(width, height));
}

void TQRCanvas::DropPage(int index) {
  auto& page = pages_.at(static_cast<std::size_t>(index));
  // The slot gets a blank page of the same size, so the page count and later indices stay as they
  // were.
  page = std::make_unique<TPage>(page->Width(), page->Height());
}

const TPage& TQRCanvas::Page(int index) const {
  return *pages_.at(static_cast<std::size_t>(index));
}

std::string TQRCanvas::Dump(int index) const {
  return DumpPage(Page(index));
}

TPage& TQRCanvas::Current() {
  // Drawing always goes to the last page.
  if (pages_.empty()) throw EPageError("No page has been started");
  return *pages_.back();
}

void TQRCanvas::Text(const TQRBox& box, const TQRFontSpec& font, std::string_view ansiText,
                     TQRTextAlign align, bool clip) {
  auto alignment = align == TQRTextAlign::Right    ? TPageAlignment::Right
                   : align == TQRTextAlign::Center ? TPageAlignment::Center
                                                   : TPageAlignment::Left;
  Current().AddText(RectOf(box), PageFontOf(font), ansiText, alignment, clip);
}

void TQRCanvas::BeginClip(const TQRBox& box) {
  Current().BeginClip(RectOf(box));
}

void TQRCanvas::EndClip() {
  Current().EndClip();
}

void TQRCanvas::Line(int x1, int y1, int x2, int y2, std::int32_t color, int width) {
  Current().AddLine(x1, y1, x2, y2, PenOf(color, width));
}

void TQRCanvas::Rectangle(const TQRBox& box, std::int32_t penColor, int penWidth,
                          std::int32_t brushColor) {
  Current().AddRectangle(RectOf(box), PenOf(penColor, penWidth), BrushOf(brushColor));
}

void TQRCanvas::Ellipse(const TQRBox& box, std::int32_t penColor, int penWidth,
                        std::int32_t brushColor) {
  Current().AddEllipse(RectOf(box), PenOf(penColor, penWidth), BrushOf(brushColor));
}

void TQRCanvas::FillRect(const TQRBox& box, std::int32_t color) {
  TPagePen pen;
  pen.Style = psClear;
  // A clear pen, so only the brush draws.
  Current().AddRectangle(RectOf(box), pen, BrushOf(color));
}

void TQRCanvas::Picture(const TQRBox& box, std::shared_ptr<const TPageImage> image) {
  Current().AddPicture(RectOf(box), std::move(image));
}

namespace {

// Advances of the characters of one font, in twips, keyed by the character's ANSI bytes.
struct TFontMetrics {
  std::unordered_map<std::uint32_t, int> advance;
  int lineHeight = 0;
};

std::string MetricsKey(const TQRFontSpec& f) {
  // Only style bits 1 and 2 (bold and italic) enter the key, so underlined and struck-out text
  // share the plain face's metrics.
  return f.Name + '\x01' + std::to_string(f.Size) + '\x01' + std::to_string(f.Style & 3) + '\x01' +
         std::to_string(f.Charset);
}

bool SameMetrics(const TQRFontSpec& a, const TQRFontSpec& b) {
  return a.Size == b.Size && (a.Style & 3) == (b.Style & 3) && a.Charset == b.Charset &&
         a.Name == b.Name;
}

// Fields of one voucher share a font, so the last font answers most look-ups.
TFontMetrics& MetricsOf(const TQRFontSpec& font) {
  // Cached entries live for the whole process. std::map nodes do not move on insertion, so the
  // pointer in last stays valid.
  static std::map<std::string, TFontMetrics> cache;
  static TFontMetrics* last = nullptr;
  static TQRFontSpec lastFont;
  // The same test the key makes, without building the key string.
  if (last && SameMetrics(font, lastFont)) return *last;
  TFontMetrics& m = cache[MetricsKey(font)];
  // A line height of 0 marks a new entry. The height is that of "W" in points, converted to twips.
  if (m.lineHeight == 0)
    m.lineHeight = static_cast<int>(
        std::lround(MeasurePageText(PageFontOf(font), "W").Height * kTwipsPerPoint));
  last = &m;
  lastFont = font;
  return m;
}

int EffectiveCodePage(const TQRFontSpec& font) {
  int cp = CodePageOfCharset(font.Charset);
  // A charset with no code page of its own falls back to the system code page.
  return cp ? cp : SystemCodePage();
}

// Bytes of the character starting at text[i].
std::size_t CharLength(std::string_view text, std::size_t i, int codePage) {
  auto b = static_cast<unsigned char>(text[i]);
  std::size_t n = 1;
  if (codePage == kCodePageUtf8) {
    // In UTF-8 the lead byte gives the length: 0xE4 starts three bytes and 0x41 one. In other code
    // pages a lead byte starts a two-byte character.
    n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  } else if (b >= 0x80 && IsLeadByte(b, codePage)) {
    n = 2;
  }
  // Clamped so that a truncated character at the end never reads past the text.
  return std::min(n, text.size() - i);
}

int Advance(TFontMetrics& m, const TQRFontSpec& font, std::string_view ch) {
  std::uint32_t key = 0;
  // Up to four bytes are packed big-endian into the key: "AB" becomes 0x4142.
  for (char c : ch) key = key << 8 | static_cast<unsigned char>(c);
  auto it = m.advance.find(key);
  if (it != m.advance.end()) return it->second;
  int w =
      static_cast<int>(std::lround(MeasurePageText(PageFontOf(font), ch).Width * kTwipsPerPoint));
  m.advance.emplace(key, w);
  return w;
}

}  // namespace

int TQRCanvas::TextWidth(const TQRFontSpec& font, std::string_view ansiText) {
  TFontMetrics& m = MetricsOf(font);
  int cp = EffectiveCodePage(font);
  int width = 0;
  for (std::size_t i = 0; i < ansiText.size();) {
    std::size_t n = CharLength(ansiText, i, cp);
    width += Advance(m, font, ansiText.substr(i, n));
    i += n;
  }
  return width;
}

int TQRCanvas::LineHeight(const TQRFontSpec& font) {
  return MetricsOf(font).lineHeight;
}

std::vector<std::string> TQRCanvas::WrapText(const TQRFontSpec& font, std::string_view text,
                                             int width) {
  TFontMetrics& m = MetricsOf(font);
  int cp = EffectiveCodePage(font);
  std::vector<std::string> lines;
  std::size_t start = 0;                         // of the line being filled
  std::size_t breakAt = std::string_view::npos;  // last place the line may end
  int lineWidth = 0;
  int widthAtBreak = 0;
  // Ends the current line at end, trims its trailing blanks, and starts the next line at next.
  // breakAt resets because it belonged to the old line.
  auto endLine = [&](std::size_t end, std::size_t next) {
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.emplace_back(line);
    start = next;
    breakAt = std::string_view::npos;
  };
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\r' || text[i] == '\n') {
      // CR LF counts as one line end, and so does a lone CR or LF.
      std::size_t next =
          i + (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1);
      endLine(i, next);
      lineWidth = 0;
      i = next;
      continue;
    }
    std::size_t n = CharLength(text, i, cp);
    bool wide = n > 1;
    if (wide && i > start) breakAt = i, widthAtBreak = lineWidth;  // before a Chinese character
    int w = Advance(m, font, text.substr(i, n));
    // A character overflows only if the line already holds something. A blank that overflows stays
    // on the line and is trimmed later, so no line starts with that blank.
    if (lineWidth + w > width && i > start && text[i] != ' ') {
      // Breaks at the last break point and carries the width past it into the new line. At width
      // 700 with every character 200 twips, "ab cd" reaches 600 after the blank, so c overflows:
      // the lines are "ab" and "cd", and the second starts at 200.
      if (breakAt != std::string_view::npos && breakAt > start) {
        std::size_t at = breakAt;
        lineWidth -= widthAtBreak;
        endLine(at, at);
        // Blanks left at the start of the new line are skipped, and their widths are taken off.
        while (start < i && text[start] == ' ') {
          lineWidth -= Advance(m, font, " ");
          ++start;
        }
      } else {
        // With no break point, the word is cut before the character that overflows.
        endLine(i, i);
        lineWidth = 0;
      }
    }
    lineWidth += w;
    i += n;
    // The place after a blank or a multibyte character is a break point.
    if (text[i - n] == ' ' || wide) breakAt = i, widthAtBreak = lineWidth;
  }
  // The last line is added unless the text ended with a line end. An empty text yields one empty
  // line.
  if (start < text.size() || lines.empty()) endLine(text.size(), text.size());
  return lines;
}

}  // namespace nv
