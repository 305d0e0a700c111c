/*
 * Writes a PDF file as it goes. TPdfDocument numbers objects, buffers output and records each
 * object's byte offset for the cross-reference table that Close appends. AddPage replays a page
 * through TPdfContent, a paint target that keeps Cairo-like state and a device-space path and
 * writes an operator only when its value changes. Text becomes glyph ids of fonts that FontOf
 * collects and Close embeds. Pixel images are shared by hash, and metafile pictures become form
 * XObjects shared by image and scale. The pages tree, fonts, catalog and info are written only at
 * Close, which must come last.
 */
#include "platform/graphics/PdfDocument.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <hb.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/graphics/Metafile.h"
#include "platform/graphics/PageRaster.h"
#include "platform/graphics/PdfFonts.h"
#include "platform/graphics/PdfSyntax.h"
#include "platform/graphics/Printers.h"

namespace nv {

namespace pdf {

namespace {

// UTF-8 to code points; a broken sequence gives U+FFFD and moves on by one byte.
template <typename F>
void ForEachCodePoint(std::string_view utf8, F f) {
  // Invalid or cut-off sequences make g_utf8_get_char_validated return a value of 0x110000 or
  // more. So "A\xFFB" gives U+0041, U+FFFD, U+0042.
  for (std::size_t i = 0; i < utf8.size();) {
    gunichar c = g_utf8_get_char_validated(utf8.data() + i, static_cast<gssize>(utf8.size() - i));
    if (c >= 0x110000) {
      f(0xFFFDu);
      ++i;
      continue;
    }
    f(static_cast<std::uint32_t>(c));
    i = static_cast<std::size_t>(g_utf8_next_char(utf8.data() + i) - utf8.data());
  }
}

void AppendUtf16(std::string& out, std::uint32_t c) {
  // Characters above the basic plane become a surrogate pair: U+1F600 less 0x10000 is 0xF600,
  // which gives D83D then DE00.
  if (c >= 0x10000) {
    c -= 0x10000;
    AppendHex4(out, 0xD800 + (c >> 10));
    AppendHex4(out, 0xDC00 + (c & 0x3FF));
  } else {
    AppendHex4(out, c);
  }
}

}  // namespace

std::string Utf16Hex(std::string_view utf8) {
  std::string hex;
  ForEachCodePoint(utf8, [&](std::uint32_t c) { AppendUtf16(hex, c); });
  return hex;
}

// Printable ASCII becomes a literal string with parentheses and backslashes escaped, so a(b
// becomes (a\(b). Anything else becomes UTF-16 hex behind the FEFF byte-order mark. An empty text
// gives ().
std::string TextString(std::string_view utf8) {
  bool plain = true;
  for (unsigned char c : utf8) plain = plain && c >= 0x20 && c < 0x7F;
  if (!plain) return "<FEFF" + Utf16Hex(utf8) + ">";
  std::string literal = "(";
  for (char c : utf8) {
    if (c == '(' || c == ')' || c == '\\') literal.push_back('\\');
    literal.push_back(c);
  }
  return literal + ")";
}

}  // namespace pdf

namespace {

constexpr double kPointsPerTwip = 1.0 / kTwipsPerPoint;
// Bezier handles of a quarter circle.
constexpr double kArcHandle = 0.55228474983079339840;
// Text whose pen drifts from the shaping by less than this (thousandths of the em) is not
// corrected: a hair at any size, and most glyphs then need no adjustment.
constexpr double kDrift = 0.05;

std::string Ref(int number) {
  return std::to_string(number) + " 0 R";
}

// No rotation or shear, so a rectangle stays a rectangle in device space.
bool Axial(const cairo_matrix_t& m) {
  return m.xy == 0 && m.yx == 0;
}

}  // namespace

// A content stream (a page's or a form's) as a paint target. Device space is PDF points with
// y downwards, as the stream begins by turning the page over; paths are kept in device space
// and written when painted, as Cairo keeps them, so what is drawn matches the Cairo replay.
class TPdfContent final : public TPaintTarget {
 public:
  // base maps the content's user space to device space. A form may not lay kept pictures, so
  // pictures inside a picture replay in place.
  TPdfContent(TPdfDocument& document, const cairo_matrix_t& base, bool form)
      : doc_(document), form_(form) {
    state_.Matrix = base;
  }

  std::string& Ops() { return ops_; }
  // Closes what the replay left open.
  void Finish() {
    while (!saved_.empty()) Restore();
  }
  // Every stream names the one shared font dictionary, so any font may be used. The XObjects are
  // listed per stream, each named /X plus its object number.
  std::string Resources() const {
    std::string r = "<< /Font " + Ref(doc_.fontsObject_);
    if (!xobjects_.empty()) {
      r += " /XObject <<";
      for (int n : xobjects_) r += " /X" + std::to_string(n) + " " + Ref(n);
      r += " >>";
    }
    return r + " >>";
  }

  // No q is written here; KeepState writes one only when a clip needs it.
  void Save() override { saved_.push_back({state_, false, {}}); }
  // PDF's Q puts back what the stream had set at its q, so emitted_ is reset to the copy taken
  // then; otherwise later ops would skip settings that were undone.
  void Restore() override {
    if (saved_.empty()) return;
    TSaved& top = saved_.back();
    state_ = top.State;
    if (top.Emitted) {
      ops_ += "Q\n";
      emitted_ = top.Before;
    }
    saved_.pop_back();
  }
  cairo_matrix_t Matrix() const override { return state_.Matrix; }
  void SetMatrix(const cairo_matrix_t& matrix) override { state_.Matrix = matrix; }

  void MoveTo(double x, double y) override {
    // Points go to device space at once, so later matrix changes do not move the path, as in
    // Cairo.
    cairo_matrix_transform_point(&state_.Matrix, &x, &y);
    path_.push_back({'m', {x, y}});
    current_ = true;
  }
  void LineTo(double x, double y) override {
    // Without a current point, a line starts a sub-path, as Cairo's does.
    if (!current_) return MoveTo(x, y);
    cairo_matrix_transform_point(&state_.Matrix, &x, &y);
    path_.push_back({'l', {x, y}});
  }
  void ClosePath() override {
    if (!current_) return;
    path_.push_back({'h', {}});
  }
  void Rectangle(double x, double y, double width, double height) override {
    const cairo_matrix_t& m = state_.Matrix;
    if (!Axial(m)) {
      MoveTo(x, y);
      LineTo(x + width, y);
      LineTo(x + width, y + height);
      LineTo(x, y + height);
      ClosePath();
      return;
    }
    double dx = x, dy = y;
    cairo_matrix_transform_point(&m, &dx, &dy);
    // Device width and height may be negative under a mirrored matrix; re accepts that.
    path_.push_back({'r', {dx, dy, width * m.xx, height * m.yy}});
    current_ = true;
  }
  void UnitCircle() override {
    // As Cairo draws a whole turn: a new sub-path from angle 0, clockwise on the page, open.
    static const double kPoints[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const cairo_matrix_t& m = state_.Matrix;
    double x = 1, y = 0;
    cairo_matrix_transform_point(&m, &x, &y);
    path_.push_back({'m', {x, y}});
    current_ = true;
    for (int q = 0; q < 4; ++q) {
      const double* a = kPoints[q];
      const double* b = kPoints[(q + 1) % 4];
      // The quarter from (1,0) to (0,1) has handles (1, k) and (k, 1), k being kArcHandle; the
      // others follow by turning the points.
      double c[6] = {a[0] - kArcHandle * a[1],
                     a[1] + kArcHandle * a[0],
                     b[0] + kArcHandle * b[1],
                     b[1] - kArcHandle * b[0],
                     b[0],
                     b[1]};
      for (int i = 0; i < 6; i += 2) cairo_matrix_transform_point(&m, &c[i], &c[i + 1]);
      path_.push_back({'c', {c[0], c[1], c[2], c[3], c[4], c[5]}});
    }
  }
  void NewPath() override {
    path_.clear();
    current_ = false;
  }

  void SetColor(TPageColor color) override { state_.Color = color & 0xFFFFFF; }
  void SetLineWidth(double width) override { state_.LineWidth = width; }
  void SetDash(const double* dashes, int count) override {
    state_.Dash.assign(dashes, dashes + count);
  }
  cairo_line_cap_t LineCap() const override { return state_.Cap; }
  void SetLineCap(cairo_line_cap_t cap) override { state_.Cap = cap; }

  void Stroke() override {
    if (path_.empty()) return;
    const cairo_matrix_t& m = state_.Matrix;
    Color(state_.Color, true);
    Cap();
    double scale = std::fabs(m.xx);
    // With equal scales on both axes, the pen is round in device space and the width and dashes
    // can simply be scaled: 20 twips at 0.05 is 1 point.
    if (Axial(m) && std::fabs(std::fabs(m.yy) - scale) < 1e-9 * scale) {
      LineWidth(state_.LineWidth * scale);
      Dash(scale);
      WritePath(nullptr);
      ops_ += "S\n";
    } else {
      // The pen follows user space, which is not square here: stroked there.
      cairo_matrix_t inverse = m;
      // A matrix that cannot be inverted drops the path without drawing.
      if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return NewPath();
      ops_ += "q ";
      AppendMatrix(m);
      ops_ += " cm\n";
      WritePath(&inverse);
      pdf::AppendNumber(ops_, state_.LineWidth, 4);
      ops_ += " w ";
      WriteDash(1);
      ops_ += " S Q\n";
    }
    NewPath();
  }
  void Fill(bool preserve) override {
    if (path_.empty()) return;
    Color(state_.Color, false);
    WritePath(nullptr);
    // f fills by the nonzero winding rule, Cairo's default.
    ops_ += "f\n";
    if (!preserve) NewPath();
  }
  void Clip() override {
    // The clip gets a q at the innermost Save level so that its Restore can lift the clip with Q.
    // A clip made with no Save open lasts to the end of the stream.
    KeepState();
    WritePath(nullptr);
    // An empty path clips everything away, as in Cairo.
    if (path_.empty()) ops_ += "0 0 m h ";
    ops_ += "W n\n";
    NewPath();
  }

  void Text(TTextPainter& painter, const TPageFont& font, std::string_view, double x,
            double y) override;
  void Pixels(const TPaintPixels& pixels, double x, double y, bool sharp) override {
    if (pixels.Width <= 0 || pixels.Height <= 0) return;
    int image = doc_.Image(pixels.Pixels, pixels.Width, pixels.Height, !sharp);
    cairo_matrix_t place;
    // PDF puts an image's first row at the top of its unit square. Mapping unit y 1 to user y and
    // 0 to y + height puts that row at y, since device y runs down.
    cairo_matrix_init(&place, pixels.Width, 0, 0, -pixels.Height, x, y + pixels.Height);
    cairo_matrix_multiply(&place, &place, &state_.Matrix);
    Place(place, image);
  }
  bool KeptPicture(const std::shared_ptr<const TPageImage>& image,
                   const TPageRect& bounds) override {
    const cairo_matrix_t& m = state_.Matrix;
    // Only page streams lay forms, and only at positive axis-aligned scales, because the form is
    // drawn in device units with no turn.
    if (form_ || !Axial(m) || m.xx <= 0 || m.yy <= 0) return false;
    // The form is drawn with the current cap, but the cap is not part of the key that Form looks
    // up.
    int form = doc_.Form(image, bounds, m.xx, m.yy, state_.Cap);
    double x = bounds.Left, y = bounds.Top;
    cairo_matrix_transform_point(&m, &x, &y);
    cairo_matrix_t place;
    cairo_matrix_init_translate(&place, x, y);
    Place(place, form);
    return true;
  }

 private:
  struct TState {
    cairo_matrix_t Matrix;
    TPageColor Color = 0;
    double LineWidth = 2;  // Cairo's default
    std::vector<double> Dash;
    cairo_line_cap_t Cap = CAIRO_LINE_CAP_BUTT;
  };
  // What the stream has set; unknown at first, as a form inherits whatever its page has.
  struct TEmitted {
    std::int64_t Fill = -1, Stroke = -1;
    double LineWidth = -1;
    std::vector<double> Dash{-1};
    int Cap = -1;
    const TPdfFont* Font = nullptr;
    double FontSize = -1;
    int Render = -1;
  };
  struct TSaved {
    TState State;
    bool Emitted;     // the stream saved its state here: a clip was set at this level
    TEmitted Before;  // what the stream had set when it saved
  };
  struct TSegment {
    char Op;
    double P[6];
  };

  // Only the first clip at a level writes q, and it saves emitted_ for the matching Q.
  void KeepState() {
    if (saved_.empty() || saved_.back().Emitted) return;
    saved_.back().Emitted = true;
    saved_.back().Before = emitted_;
    ops_ += "q\n";
  }
  void Number(double v, int decimals = 3) {
    pdf::AppendNumber(ops_, v, decimals);
    ops_.push_back(' ');
  }
  void AppendMatrix(const cairo_matrix_t& m) {
    // cm takes a b c d e f, which in Cairo's names are xx, yx, xy, yy, x0, y0.
    Number(m.xx, 5);
    Number(m.yx, 5);
    Number(m.xy, 5);
    Number(m.yy, 5);
    Number(m.x0);
    pdf::AppendNumber(ops_, m.y0, 3);
  }
  void Color(TPageColor color, bool stroke) {
    std::int64_t& current = stroke ? emitted_.Stroke : emitted_.Fill;
    // The starting -1 never equals a masked 24-bit colour, so the first colour is always written.
    if (current == color) return;
    current = color;
    Number((color & 0xFF) / 255.0, 4);
    Number(((color >> 8) & 0xFF) / 255.0, 4);
    Number(((color >> 16) & 0xFF) / 255.0, 4);
    ops_ += stroke ? "RG\n" : "rg\n";
  }
  void LineWidth(double width) {
    if (std::fabs(emitted_.LineWidth - width) < 1e-6) return;
    emitted_.LineWidth = width;
    Number(width, 4);
    ops_ += "w\n";
  }
  void Cap() {
    if (emitted_.Cap == state_.Cap) return;
    emitted_.Cap = state_.Cap;
    // Cairo's butt, round and square caps are PDF's 0, 1 and 2.
    int cap = state_.Cap == CAIRO_LINE_CAP_ROUND ? 1 : state_.Cap == CAIRO_LINE_CAP_SQUARE ? 2 : 0;
    pdf::AppendInteger(ops_, cap);
    ops_ += " J\n";
  }
  void WriteDash(double scale) {
    // With no dashes this writes [] 0 d, a solid line.
    ops_ += "[";
    for (std::size_t i = 0; i < state_.Dash.size(); ++i) {
      if (i) ops_.push_back(' ');
      pdf::AppendNumber(ops_, state_.Dash[i] * scale, 4);
    }
    ops_ += "] 0 d";
  }
  void Dash(double scale) {
    std::vector<double> dash = state_.Dash;
    for (double& d : dash) d *= scale;
    if (dash == emitted_.Dash) return;
    emitted_.Dash = dash;
    WriteDash(scale);
    ops_ += "\n";
  }
  // The path in device space, or taken back into user space by `inverse`.
  void WritePath(const cairo_matrix_t* inverse) {
    // With inverse, each device point is taken back to user space and drawn under a cm of the same
    // matrix, so it lands where it was.
    for (const TSegment& s : path_) {
      double p[6];
      std::memcpy(p, s.P, sizeof p);
      // A curve carries three points, close none, and move or line one.
      int points = s.Op == 'c' ? 3 : s.Op == 'h' ? 0 : 1;
      if (s.Op == 'r') {
        if (inverse) {
          // a rectangle of device space is a parallelogram of user space
          double c[8] = {p[0],        p[1],        p[0] + p[2], p[1],
                         p[0] + p[2], p[1] + p[3], p[0],        p[1] + p[3]};
          for (int i = 0; i < 8; i += 2) cairo_matrix_transform_point(inverse, &c[i], &c[i + 1]);
          for (int i = 0; i < 8; i += 2) {
            Number(c[i]);
            Number(c[i + 1]);
            ops_ += i == 0 ? "m " : "l ";
          }
          ops_ += "h\n";
          continue;
        }
        for (int i = 0; i < 4; ++i) Number(p[i]);
        ops_ += "re\n";
        continue;
      }
      for (int i = 0; i < points; ++i) {
        if (inverse) cairo_matrix_transform_point(inverse, &p[2 * i], &p[2 * i + 1]);
        Number(p[2 * i]);
        Number(p[2 * i + 1]);
      }
      ops_.push_back(s.Op);
      ops_.push_back('\n');
    }
  }
  void Place(const cairo_matrix_t& m, int xobject) {
    ops_ += "q ";
    AppendMatrix(m);
    ops_ += " cm /X";
    pdf::AppendInteger(ops_, xobject);
    ops_ += " Do Q\n";
    // Each XObject is listed once per stream in its resources, however often it is drawn.
    for (int n : xobjects_) {
      if (n == xobject) return;
    }
    xobjects_.push_back(xobject);
  }
  void GlyphRun(PangoLayoutRun* run, const char* text, double x, double baseline, double size);
  void MissingBox(double x, double baseline, double width, double size);

  TPdfDocument& doc_;
  bool form_;
  std::string ops_;
  TState state_;
  TEmitted emitted_;
  std::vector<TSaved> saved_;
  std::vector<TSegment> path_;
  bool current_ = false;
  std::vector<int> xobjects_;
};

void TPdfContent::Text(TTextPainter& painter, const TPageFont& font, std::string_view utf8,
                       double x, double y) {
  // The layout belongs to the painter's shared cache and stays valid only until the next text is
  // shaped, so nothing here shapes again before the loop ends. User space is points here, as
  // TReplay scales it.
  PangoLayout* layout = painter.Layout(font, utf8);
  const char* text = pango_layout_get_text(layout);
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    if (!run) continue;
    PangoRectangle logical;
    pango_layout_iter_get_run_extents(iter, nullptr, &logical);
    double left = x + logical.x / double(PANGO_SCALE);
    double baseline = y + pango_layout_iter_get_baseline(iter) / double(PANGO_SCALE);
    GlyphRun(run, text, left, baseline, font.Size);
    if (font.Style & (FontStyleBit(fsUnderline) | FontStyleBit(fsStrikeOut))) {
      // Drawn as the screen draws them: bars from the face's metrics, the run's width.
      PangoFontMetrics* metrics = pango_font_get_metrics(run->item->analysis.font, nullptr);
      // Pango's positions are heights above the baseline in Pango units, so subtracting them puts
      // an underline with a negative position below the line. Fill consumes each bar's path.
      auto bar = [&](int position, int thickness) {
        Rectangle(left, baseline - position / double(PANGO_SCALE),
                  logical.width / double(PANGO_SCALE), thickness / double(PANGO_SCALE));
        Fill(false);
      };
      if (font.Style & FontStyleBit(fsUnderline)) {
        bar(pango_font_metrics_get_underline_position(metrics),
            pango_font_metrics_get_underline_thickness(metrics));
      }
      if (font.Style & FontStyleBit(fsStrikeOut)) {
        bar(pango_font_metrics_get_strikethrough_position(metrics),
            pango_font_metrics_get_strikethrough_thickness(metrics));
      }
      pango_font_metrics_unref(metrics);
    }
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
}

// Writes one run as a TJ array of glyph ids. pen follows where a reader advances with the embedded
// font's widths, and shaped follows Pango. When they differ by more than kDrift, a TJ number moves
// the pen, so glyphs stand where Pango put them.
void TPdfContent::GlyphRun(PangoLayoutRun* run, const char* text, double x, double baseline,
                           double size) {
  const PangoGlyphString* glyphs = run->glyphs;
  if (glyphs->num_glyphs == 0 || size <= 0) return;
  TPdfDocument::TFontUse use = doc_.FontOf(run->item->analysis.font);
  // Such runs draw nothing, and neither do their missing boxes.
  if (!use.Font) return;  // a face without outlines to embed; CanWrite turns such pages away
  const cairo_matrix_t& m = state_.Matrix;
  Color(state_.Color, false);
  int render = 0;
  // Fonts that fontconfig asks to embolden use render mode 2, fill and then stroke.
  if (use.Embolden) {
    // The screen thickens such outlines by a 24th of the em in all; a stroke that wide does.
    render = 2;
    Color(state_.Color, true);
    LineWidth(size * std::hypot(m.xx, m.yx) / 24);
  }
  ops_ += "BT\n";
  if (emitted_.Font != use.Font || emitted_.FontSize != size) {
    emitted_.Font = use.Font;
    emitted_.FontSize = size;
    ops_ += "/F";
    pdf::AppendInteger(ops_, use.Font->Index());
    ops_.push_back(' ');
    Number(size, 4);
    ops_ += "Tf\n";
  }
  if (emitted_.Render != render) {
    emitted_.Render = render;
    pdf::AppendInteger(ops_, render);
    ops_ += " Tr\n";
  }
  double ox = x, oy = baseline;
  cairo_matrix_transform_point(&m, &ox, &oy);
  Number(m.xx, 5);
  Number(m.yx, 5);
  // The y terms are negated because text space runs upwards while the stream's device space runs
  // down. The origin is the device point of the run's baseline start.
  Number(-m.xy, 5);
  Number(-m.yy, 5);
  Number(ox);
  Number(oy);
  ops_ += "Tm\n[<";
  // Pango units to thousandths of an em: at 10 points, a 6-point advance of 6 × PANGO_SCALE gives
  // 600.
  const double toEm = 1000.0 / (PANGO_SCALE * size);
  double pen = 0, shaped = 0;  // where the reader's pen is, and where the shaping put it (em/1000)
  std::vector<std::pair<double, double>> missing;  // x and width of glyphs without a glyph
  for (int i = 0; i < glyphs->num_glyphs; ++i) {
    const PangoGlyphInfo& g = glyphs->glyphs[i];
    double advance = g.geometry.width * toEm;
    // Empty and unknown glyphs write nothing, and the pen is not moved, so the next glyph's drift
    // makes up the gap. Unknown glyphs are kept to be drawn as boxes.
    if (g.glyph == PANGO_GLYPH_EMPTY || (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG)) {
      if (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) missing.emplace_back(shaped, advance);
      shaped += advance;
      continue;
    }
    double at = shaped + g.geometry.x_offset * toEm;
    // A TJ number moves left by that many thousandths: pen at 500 and glyph at 520 gives -20,
    // which moves 20 to the right.
    double shift = pen - at;
    bool rise = g.geometry.y_offset != 0;
    if (std::fabs(shift) > kDrift || rise) {
      ops_ += ">";
      if (std::fabs(shift) > kDrift) Number(shift, 2);
      pen = at;
      if (rise) {
        // a mark set above or below its base: raised for this glyph alone
        ops_ += "] TJ ";
        // Pango's y offset grows downwards, while Ts raises text, hence the sign. The raised glyph
        // gets a TJ of its own, and the rise is reset to 0 after it.
        Number(-g.geometry.y_offset / double(PANGO_SCALE), 3);
        ops_ += "Ts [<";
        pdf::AppendHex4(ops_, g.glyph);
        ops_ += ">] TJ 0 Ts [";
      }
      ops_ += "<";
    }
    if (!rise) pdf::AppendHex4(ops_, g.glyph);
    pen += use.Font->Width(g.glyph);
    shaped += advance;
    // The first use of a glyph records the text it came from: its cluster, up to the next larger
    // cluster start or the end of the item. With clusters 0 and 1 in "ab", glyph 0 stands for "a"
    // and glyph 1 for "b".
    if (!use.Font->IsUsed(g.glyph)) {
      // The characters the glyph stands for: its cluster, up to the next cluster.
      int start = glyphs->log_clusters[i], end = run->item->length;
      for (int j = 0; j < glyphs->num_glyphs; ++j) {
        int c = glyphs->log_clusters[j];
        if (c > start && c < end) end = c;
      }
      use.Font->Use(g.glyph, std::string_view(text + run->item->offset + start,
                                              static_cast<std::size_t>(end - start)));
    }
  }
  ops_ += ">] TJ\nET\n";
  // The boxes go after ET, in user points, at the shaped positions in thousandths of an em times
  // size.
  for (auto [at, width] : missing)
    MissingBox(x + at * size / 1000, baseline, width * size / 1000, size);
}

// A character without a glyph shows as an empty box, as on the screen.
void TPdfContent::MissingBox(double x, double baseline, double width, double size) {
  // The box takes 0.8 of the advance, from 0.75 em above the baseline to 0.1 below, stroked solid
  // at a 20th of the size. The replay's pen is put back afterwards.
  double saved = state_.LineWidth;
  std::vector<double> dash = state_.Dash;
  state_.LineWidth = size / 20;
  state_.Dash.clear();
  Rectangle(x + width * 0.1, baseline - size * 0.75, width * 0.8, size * 0.85);
  Stroke();
  state_.LineWidth = saved;
  state_.Dash = dash;
}

TPdfDocument::TPdfDocument(const std::string& path, const std::string& titleUtf8)
    : path_(path), title_(titleUtf8), file_(std::fopen(path.c_str(), "wb")) {
  if (!file_) {
    // errno still holds fopen's reason here.
    throw EPrinterError("PDF: cannot write \"" + path + "\": " + std::strerror(errno));
  }
  zip_ = std::make_unique<z_stream>();
  std::memset(zip_.get(), 0, sizeof(z_stream));
  // The fastest level: a page's stream is small and most of its bytes are glyph ids.
  deflateInit(zip_.get(), Z_BEST_SPEED);
  // Entry 0 stands for object 0, the free head of the cross-reference table. The pages and fonts
  // objects are numbered now so that page dictionaries can refer to them before Close writes them.
  offsets_.push_back(0);
  Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  pagesObject_ = NewObject();
  fontsObject_ = NewObject();
}

TPdfDocument::~TPdfDocument() {
  if (file_) std::fclose(file_);
  deflateEnd(zip_.get());
  // Releases the references FontOf took.
  for (auto& [font, use] : fontOfPango_) g_object_unref(font);
}

int TPdfDocument::NewObject() {
  offsets_.push_back(0);
  return static_cast<int>(offsets_.size() - 1);
}

void TPdfDocument::BeginObject(int number) {
  // The offset counts bytes already written plus those still buffered.
  offsets_[number] = written_ + buffer_.size();
  pdf::AppendInteger(buffer_, number);
  buffer_ += " 0 obj\n";
}

void TPdfDocument::WriteObject(int number, const std::string& dictionary) {
  BeginObject(number);
  buffer_ += dictionary;
  buffer_ += "\nendobj\n";
  Flush();
}

void TPdfDocument::WriteStream(int number, const std::string& entries, const std::string& data) {
  // Length is the compressed size. The deflated bytes live in zipped_, which the next Deflate call
  // overwrites, so they are copied into buffer_ first.
  const std::string& zipped = Deflate(data);
  BeginObject(number);
  buffer_ += "<< /Length ";
  pdf::AppendInteger(buffer_, static_cast<std::int64_t>(zipped.size()));
  buffer_ += " /Filter /FlateDecode";
  if (!entries.empty()) buffer_ += " " + entries;
  buffer_ += " >>\nstream\n";
  buffer_ += zipped;
  buffer_ += "\nendstream\nendobj\n";
  Flush();
}

void TPdfDocument::Write(const std::string& bytes) {
  buffer_ += bytes;
  Flush();
}

void TPdfDocument::Flush() {
  // Output waits until 256 KiB are buffered. A short write only sets failed_, which Close reports.
  if (buffer_.size() < (1u << 18)) return;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
  written_ += buffer_.size();
  buffer_.clear();
}

const std::string& TPdfDocument::Deflate(const std::string& data) {
  z_stream& z = *zip_;
  deflateReset(&z);
  // deflateBound makes the output room big enough that one Z_FINISH call compresses everything.
  zipped_.resize(deflateBound(&z, data.size()));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(zipped_.data());
  z.avail_out = static_cast<uInt>(zipped_.size());
  deflate(&z, Z_FINISH);
  zipped_.resize(zipped_.size() - z.avail_out);
  return zipped_;
}

// Cached per PangoFont. Every Pango font of one embeddable HarfBuzz face shares one TPdfFont,
// whose object number is reserved now and written at Close. Without an embeddable face, Font stays
// null and its glyphs are not written.
TPdfDocument::TFontUse TPdfDocument::FontOf(PangoFont* font) {
  if (auto it = fontOfPango_.find(font); it != fontOfPango_.end()) return it->second;
  TFontUse use{nullptr, false};
  if (PANGO_IS_FC_FONT(font)) {
    FcBool embolden = FcFalse;
    FcPatternGetBool(pango_fc_font_get_pattern(PANGO_FC_FONT(font)), FC_EMBOLDEN, 0, &embolden);
    use.Embolden = embolden == FcTrue;
  }
  hb_font_t* hb = pango_font_get_hb_font(font);
  hb_face_t* face = hb ? hb_font_get_face(hb) : nullptr;
  if (face && TPdfFont::Embeddable(face)) {
    TPdfFont*& pdfFont = fontOfFace_[face];
    if (!pdfFont) {
      fonts_.push_back(std::make_unique<TPdfFont>(face, NewObject()));
      pdfFont = fonts_.back().get();
    }
    use.Font = pdfFont;
  }
  g_object_ref(font);  // held, so that no other font comes to the same address
  fontOfPango_.emplace(font, use);
  return use;
}

int TPdfDocument::Image(const std::uint32_t* pixels, int width, int height, bool interpolate) {
  std::size_t count = static_cast<std::size_t>(width) * height;
  // Width, height, the interpolation flag and every pixel are mixed by xor and multiply. An image
  // whose hash matches one already written reuses that object.
  std::uint64_t hash = 14695981039346656037ull;
  auto mix = [&](std::uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
  mix(static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height));
  mix(interpolate);
  for (std::size_t i = 0; i < count; ++i) mix(pixels[i]);
  if (auto it = images_.find(hash); it != images_.end()) return it->second;
  std::string rgb(count * 3, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    // 0x00RRGGBB becomes red, green and blue bytes.
    rgb[3 * i] = static_cast<char>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<char>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<char>(pixels[i]);
  }
  int number = NewObject();
  WriteStream(number,
              "/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                  std::to_string(height) +
                  " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate " +
                  (interpolate ? "true" : "false"),
              rgb);
  images_.emplace(hash, number);
  return number;
}

int TPdfDocument::Form(const std::shared_ptr<const TPageImage>& image, const TPageRect& bounds,
                       double xx, double yy, int lineCap) {
  auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
  for (const TForm& form : forms_) {
    if (form.Image.lock() == image && near(form.Xx, xx) && near(form.Yy, yy) &&
        form.Width == bounds.Width() && form.Height == bounds.Height()) {
      return form.Object;
    }
  }
  // Drawn with the box's corner at the origin, so the one form serves every page.
  cairo_matrix_t base;
  cairo_matrix_init_scale(&base, xx, yy);
  cairo_matrix_translate(&base, -bounds.Left, -bounds.Top);
  TPdfContent content(*this, base, true);
  content.SetLineCap(static_cast<cairo_line_cap_t>(lineCap));
  image->Metafile()->Play(content, painter_, bounds.Left, bounds.Top, bounds.Width(),
                          bounds.Height());
  content.Finish();
  int number = NewObject();
  std::string box;
  for (double v : {-2.0, -2.0, xx * bounds.Width() + 2, yy * bounds.Height() + 2}) {
    pdf::AppendNumber(box, v);
    box.push_back(' ');
  }
  box.pop_back();
  WriteStream(number,
              "/Type /XObject /Subtype /Form /BBox [" + box + "] /Resources " + content.Resources(),
              content.Ops());
  forms_.push_back({image, xx, yy, bounds.Width(), bounds.Height(), number});
  return number;
}

bool TPdfDocument::CanWrite(const TPage& page) {
  // Returns false as soon as any text of the page, or of its metafile pictures, has a run whose
  // face cannot be embedded or a glyph that Pango could not find.
  TTextPainter painter;
  auto writable = [&](const TPageFont& font, const std::string& utf8) {
    PangoLayout* layout = painter.Layout(font, utf8);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    bool ok = true;
    do {
      PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
      if (!run) continue;
      hb_font_t* hb = pango_font_get_hb_font(run->item->analysis.font);
      ok = ok && hb && TPdfFont::Embeddable(hb_font_get_face(hb));
      for (int i = 0; ok && i < run->glyphs->num_glyphs; ++i) {
        ok = !(run->glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG);
      }
    } while (ok && pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return ok;
  };
  for (const TPageRecord& record : page.Records()) {
    if (const auto* text = std::get_if<TPageText>(&record)) {
      if (!writable(page.FontOf(*text), TextUtf8(page, *text))) return false;
    } else if (const auto* picture = std::get_if<TPagePicture>(&record)) {
      if (const TMetafile* emf = picture->Image->Metafile()) {
        for (const auto& t : emf->Texts()) {
          if (!writable(t.Font, t.Utf8)) return false;
        }
      }
    }
  }
  return true;
}

void TPdfDocument::AddPage(const TPage& page) {
  double width = page.Width() * kPointsPerTwip, height = page.Height() * kPointsPerTwip;
  cairo_matrix_t base;
  // Twips to points. The stream starts by flipping the page so that y runs down from the top edge,
  // matching Cairo's page space.
  cairo_matrix_init_scale(&base, kPointsPerTwip, kPointsPerTwip);
  TPdfContent content(*this, base, false);
  std::string& ops = content.Ops();
  ops = "1 0 0 -1 0 ";
  pdf::AppendNumber(ops, height);
  ops += " cm\n";
  // The same square caps that Draw uses on screen.
  content.SetLineCap(CAIRO_LINE_CAP_SQUARE);
  ReplayPage(page, content, painter_);
  content.Finish();
  int contents = NewObject();
  WriteStream(contents, "", ops);
  int number = NewObject();
  std::string dictionary = "<< /Type /Page /Parent " + Ref(pagesObject_) + " /MediaBox [0 0 ";
  pdf::AppendNumber(dictionary, width);
  dictionary.push_back(' ');
  pdf::AppendNumber(dictionary, height);
  dictionary += "] /Contents " + Ref(contents) + " /Resources " + content.Resources() + " >>";
  WriteObject(number, dictionary);
  pages_.push_back(number);
}

// A second call does nothing. Fonts are written first, because their objects get numbers only now,
// then the font dictionary, pages tree, catalog, info and cross-reference table.
void TPdfDocument::Close() {
  if (!file_) return;
  bool cff = false;
  std::string fonts = "<<";
  for (const auto& font : fonts_) {
    int number = font->Index();
    for (const TPdfFont::TObject& o : font->Objects(number, [this] { return NewObject(); })) {
      if (o.IsStream) {
        WriteStream(o.Number, o.Dictionary, o.Stream);
      } else {
        WriteObject(o.Number, o.Dictionary);
      }
    }
    cff = cff || font->IsCff();
    // Each font is named /F plus its object number, the same name GlyphRun uses.
    fonts += " /F" + std::to_string(number) + " " + Ref(number);
  }
  WriteObject(fontsObject_, fonts + " >>");
  std::string kids;
  for (int page : pages_) kids += Ref(page) + " ";
  WriteObject(pagesObject_, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                std::to_string(pages_.size()) + " >>");
  int catalog = NewObject();
  // OpenType font programs came with version 1.6.
  WriteObject(catalog, "<< /Type /Catalog /Pages " + Ref(pagesObject_) +
                           (cff ? " /Version /1.6" : "") + " >>");
  int info = NewObject();
  char date[32];
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The creation date is UTC.
  std::strftime(date, sizeof date, "(D:%Y%m%d%H%M%SZ)", &utc);
  WriteObject(info,
              "<< " + (title_.empty() ? std::string() : "/Title " + pdf::TextString(title_) + " ") +
                  "/CreationDate " + date + " >>");
  std::uint64_t xref = written_ + buffer_.size();
  buffer_ += "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
  char entry[24];
  // Each entry is the 20 bytes PDF requires: a ten-digit offset, generation 00000 and n.
  for (std::size_t i = 1; i < offsets_.size(); ++i) {
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                  static_cast<unsigned long long>(offsets_[i]));
    buffer_ += entry;
  }
  buffer_ += "trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root " + Ref(catalog) +
             " /Info " + Ref(info) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
  buffer_.clear();
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  // The file is already closed when this throws.
  if (failed_) throw EPrinterError("PDF: cannot write \"" + path_ + "\": " + std::strerror(errno));
}

}  // namespace nv
