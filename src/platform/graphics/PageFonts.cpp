/*
 * Loads one fontconfig configuration per process and builds a Pango font map over it, then shapes
 * single lines of page text into Pango layouts kept in a per-thread cache keyed by font, size and
 * UTF-8 text. TTextPainter measures, draws and inspects those cached layouts. FindMissingGlyphs
 * walks a page's text records and the texts inside metafile pictures, reporting each character
 * whose glyph no installed font supplies; MissingGlyphMessage turns one report into a line. The
 * configuration file must be chosen before the first font lookup, since config and font map are
 * built only once.
 */
#include "platform/graphics/PageFonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

#include "platform/core/CodePage.h"
#include "platform/graphics/Metafile.h"

#ifndef NV_SOURCE_FONTS_CONF
// A relative path, resolved against the working directory.
#define NV_SOURCE_FONTS_CONF "data/fonts/fonts.conf"
#endif

namespace nv {

namespace {

// A function-local static exists before first use, whatever the order in which files are
// initialised.
std::string& ConfigFileSetting() {
  static std::string path;
  return path;
}

FcConfig* PageFcConfig() {
  // Built on the first call only. If loading throws, the static stays uninitialised and a later
  // call tries again; a missing file, a parse error or a failed font build all destroy the config
  // and raise EFOpenError.
  static FcConfig* config = [] {
    std::string path = PageFontConfigFile();
    FcConfig* c = FcConfigCreate();
    if (!std::filesystem::exists(path) ||
        !FcConfigParseAndLoad(c, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) ||
        !FcConfigBuildFonts(c)) {
      FcConfigDestroy(c);
      throw EFOpenError("fonts: cannot load the font configuration \"" + path + "\"");
    }
    return c;
  }();
  return config;
}

PangoFontDescription* DescriptionOf(const TPageFont& font, double size) {
  PangoFontDescription* desc = pango_font_description_new();
  std::string family = AnsiToUtf8(font.Name);
  // An empty face name falls back to Sans; underline and strikeout are not part of a description
  // and are added as layout attributes in Shape.
  pango_font_description_set_family(desc, family.empty() ? "Sans" : family.c_str());
  pango_font_description_set_weight(
      desc, font.Style & FontStyleBit(fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(
      desc, font.Style & FontStyleBit(fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // The result is owned by the caller: size 9 becomes 9 * PANGO_SCALE Pango units.
  pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
  return desc;
}

char32_t DecodeUtf8At(std::string_view text, std::size_t at) {
  gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
  // Invalid or truncated sequences come back at or above 0x110000 and are reported as ?.
  return c < 0x110000 ? static_cast<char32_t>(c) : U'?';
}

}  // namespace

void SetPageFontConfigFile(const std::string& path) {
  ConfigFileSetting() = path;
}

std::string PageFontConfigFile() {
  // Precedence: the explicit setting, then a non-empty NV_FONTS_CONF, then the compiled default.
  if (!ConfigFileSetting().empty()) return ConfigFileSetting();
  if (const char* env = std::getenv("NV_FONTS_CONF"); env && *env) return env;
  return NV_SOURCE_FONTS_CONF;
}

PangoFontMap* PageFontMap() {
  static PangoFontMap* map = [] {
    FcConfig* config = PageFcConfig();
    PangoFontMap* m = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m), config);
    return m;
  }();
  return map;
}

std::string ResolvedFamily(std::string_view faceUtf8) {
  FcConfig* config = PageFcConfig();
  std::string face(faceUtf8);
  // Starts from an empty pattern; substitution rules and defaults are applied before matching, so
  // the answer is the family fontconfig would really use. Returns an empty string when nothing
  // matches.
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::string family;
  FcChar8* name = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
    family = reinterpret_cast<const char*>(name);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
}

std::string MissingGlyphMessage(int pageNumber, const TMissingGlyph& missing) {
  char code[16];
  // At least four hex digits: 0x4E2D gives U+4E2D, 0x1F600 gives U+1F600.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(missing.Character));
  return "page " + std::to_string(pageNumber) + ": text \"" + missing.Text + "\" (font " +
         missing.Font + "): no installed font draws " + code;
}

namespace {

// Shaped single lines by font, size and text. Two generations: when the young one is full the
// old one goes, so texts in use stay while a long run's one-off numbers do not pile up.
class TShapedLines {
 public:
  // Each TLine holds one reference to its layout, released by Clear.
  struct TLine {
    PangoLayout* Layout;
    TTextExtent Extent;
  };

  TShapedLines() : context_(pango_font_map_create_context(PageFontMap())) {
    pango_cairo_context_set_resolution(context_, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    // Hinting and glyph-position rounding are off, so extents are not snapped to a device pixel
    // grid.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context_, FALSE);
  }
  ~TShapedLines() {
    Clear(young_);
    Clear(old_);
    if (desc_) pango_font_description_free(desc_);
    g_object_unref(context_);
  }
  TShapedLines(const TShapedLines&) = delete;
  TShapedLines& operator=(const TShapedLines&) = delete;

  // Returns a reference into young_ that stays valid until later rollovers free it, so callers use
  // it at once. A size of zero or less means the font's own size.
  const TLine& Get(const TPageFont& font, std::string_view utf8, double size) {
    if (size <= 0) size = font.Size;
    // key_ is reused so a lookup does not allocate a fresh key each time.
    key_.clear();
    AppendKey(font, size, utf8);
    if (auto it = young_.find(key_); it != young_.end()) return it->second;
    if (auto it = old_.find(key_); it != old_.end()) {
      // Extracted before Insert may clear old_, so the layout survives a rollover and is not
      // shaped again.
      auto node = old_.extract(it);
      return Insert(std::move(node.key()), node.mapped());
    }
    return Insert(key_, Shape(font, utf8, size));
  }

 private:
  // Per generation, so a thread keeps at most 4096 layouts.
  static constexpr std::size_t kGeneration = 2048;
  using TMap = std::unordered_map<std::string, TLine>;

  static void Clear(TMap& map) {
    for (auto& [key, line] : map) g_object_unref(line.Layout);
    map.clear();
  }

  void AppendKey(const TPageFont& font, double size, std::string_view utf8) {
    // NUL separators keep name, numbers and text from running into each other; %.17g keeps
    // distinct sizes distinct. Arial at 9 pt, style 1, charset 0 gives "Arial", NUL, "9/1/0", NUL,
    // then the text.
    key_.append(font.Name).push_back('\0');
    char numbers[64];
    int n = std::snprintf(numbers, sizeof numbers, "%.17g/%u/%d", size, font.Style, font.Charset);
    key_.append(numbers, static_cast<std::size_t>(n)).push_back('\0');
    key_.append(utf8);
  }

  const TLine& Insert(std::string key, TLine line) {
    // When young_ is full, old_ is freed and young_ becomes old_, so an entry used at least once
    // per generation keeps moving forward.
    if (young_.size() >= kGeneration) {
      Clear(old_);
      old_.swap(young_);
    }
    return young_.emplace(std::move(key), line).first->second;
  }

  TLine Shape(const TPageFont& font, std::string_view utf8, double size) {
    PangoLayout* layout = pango_layout_new(context_);
    // Line breaks in the text do not start new paragraphs.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    pango_layout_set_font_description(layout, DescriptionFor(font, size));
    if (font.Style & (FontStyleBit(fsUnderline) | FontStyleBit(fsStrikeOut))) {
      PangoAttrList* attrs = pango_attr_list_new();
      if (font.Style & FontStyleBit(fsUnderline))
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
      if (font.Style & FontStyleBit(fsStrikeOut))
        pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
      pango_layout_set_attributes(layout, attrs);
      pango_attr_list_unref(attrs);
    }
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    TTextExtent extent;
    extent.Width = logical.width / double(PANGO_SCALE);
    extent.Height = logical.height / double(PANGO_SCALE);
    // Ascent is the baseline's distance from the layout's top, in the same units as Width and
    // Height.
    extent.Ascent = pango_layout_get_baseline(layout) / double(PANGO_SCALE);
    return {layout, extent};
  }

  // Texts of a page mostly share a font: its description is made once.
  const PangoFontDescription* DescriptionFor(const TPageFont& font, double size) {
    // Rebuilt only when font or size differs from the previous call.
    if (!desc_ || !(font == descFont_) || size != descSize_) {
      if (desc_) pango_font_description_free(desc_);
      desc_ = DescriptionOf(font, size);
      descFont_ = font;
      descSize_ = size;
    }
    return desc_;
  }

  PangoContext* context_;
  TMap young_, old_;
  std::string key_;
  PangoFontDescription* desc_ = nullptr;
  TPageFont descFont_;
  double descSize_ = 0;
};

TShapedLines& ShapedLines() {
  // One cache and context per thread, so threads never share Pango objects and need no locking.
  thread_local TShapedLines lines;
  return lines;
}

}  // namespace

TTextExtent TTextPainter::Measure(const TPageFont& font, std::string_view utf8, double size) {
  return ShapedLines().Get(font, utf8, size).Extent;
}

void TTextPainter::Draw(cairo_t* cr, const TPageFont& font, std::string_view utf8, double x,
                        double y, double size) {
  PangoLayout* layout = ShapedLines().Get(font, utf8, size).Layout;
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
}

PangoLayout* TTextPainter::Layout(const TPageFont& font, std::string_view utf8, double size) {
  return ShapedLines().Get(font, utf8, size).Layout;
}

std::vector<char32_t> TTextPainter::MissingCharacters(const TPageFont& font,
                                                      std::string_view utf8) {
  std::vector<char32_t> missing;
  PangoLayout* layout = ShapedLines().Get(font, utf8, 0).Layout;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
    // continue jumps to the next-run test; the null run at a line end is skipped.
    if (!run) continue;
    const PangoGlyphString* glyphs = run->glyphs;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      if (!(glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG)) continue;
      // log_clusters is a byte offset within the item; adding the item's offset gives the offset
      // into utf8.
      std::size_t at = static_cast<std::size_t>(run->item->offset + glyphs->log_clusters[i]);
      char32_t c = DecodeUtf8At(utf8, at);
      // Line ends and other controls have no glyph of their own; they are no loss.
      if (c >= 0x20) missing.push_back(c);
    }
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  return missing;
}

std::string TextUtf8(const TPage& page, const TPageText& text) {
  return AnsiToUtf8(text.Text, CodePageOfCharset(page.FontOf(text).Charset));
}

namespace {
TTextPainter& SharedPainter() {
  static TTextPainter painter;
  return painter;
}
}  // namespace

TTextExtent MeasurePageText(const TPageFont& font, std::string_view ansiText) {
  // Converts with the font's charset code page and measures at the font's own size.
  return SharedPainter().Measure(font, AnsiToUtf8(ansiText, CodePageOfCharset(font.Charset)));
}

std::vector<TMissingGlyph> FindMissingGlyphs(const TPage& page) {
  std::vector<TMissingGlyph> found;
  TTextPainter& painter = SharedPainter();
  auto check = [&](std::size_t record, const TPageFont& font, const std::string& utf8) {
    for (char32_t c : painter.MissingCharacters(font, utf8)) {
      // One entry per missing character, each repeating the record index, text and face name.
      found.push_back({record, utf8, c, AnsiToUtf8(font.Name)});
    }
  };
  const auto& records = page.Records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (const auto* text = std::get_if<TPageText>(&records[i])) {
      check(i, page.FontOf(*text), TextUtf8(page, *text));
    } else if (const auto* picture = std::get_if<TPagePicture>(&records[i])) {
      if (const TMetafile* emf = picture->Image->Metafile()) {
        // Metafile texts are reported under the picture's record index.
        for (const auto& t : emf->Texts()) check(i, t.Font, t.Utf8);
      }
    }
  }
  return found;
}

}  // namespace nv
