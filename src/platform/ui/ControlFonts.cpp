#include "platform/ui/ControlFonts.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/core/CodePage.h"
#include "platform/graphics/PageFonts.h"

namespace nv {

std::string PictureFontFamilies(const std::string& ansiFontName, int codePage) {
  std::string name;
  try {
    name = AnsiToUtf8(ansiFontName, codePage);
  } catch (const std::exception&) {
    name = ansiFontName;
  }
  static const std::pair<const char*, const char*> map[] = {
      {"宋体", "AR PL UMing CN"},        {"SimSun", "AR PL UMing CN"},
      {"新宋体", "AR PL UMing CN"},      {"NSimSun", "AR PL UMing CN"},
      {"新細明體", "AR PL UMing TW"},    {"新细明体", "AR PL UMing TW"},
      {"細明體", "AR PL UMing TW"},      {"PMingLiU", "AR PL UMing TW"},
      {"MingLiU", "AR PL UMing TW"},     {"黑体", "WenQuanYi Zen Hei"},
      {"SimHei", "WenQuanYi Zen Hei"},   {"Tahoma", "DejaVu Sans"},
      {"Verdana", "DejaVu Sans"},        {"MS Sans Serif", "Liberation Sans"},
      {"Arial", "Liberation Sans"},      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"}};
  std::string families = name;
  for (const auto& [from, to] : map)
    if (SameText(name, from)) families = to;
  // A face the machine does not have gives way to the default face of the texts' character
  // set, as a Big5 machine shows a GB face name's texts in its Ming face.
  const int resolved = codePage ? codePage : SystemCodePage();
  if (resolved == kCodePageBig5) families += ", AR PL UMing TW";
  if (resolved == kCodePageGB) families += ", AR PL UMing CN";
  return families + ", Liberation Sans, DejaVu Sans, AR PL UMing CN, WenQuanYi Zen Hei";
}

int FontCodePage(const TFont& font) {
  switch (font.Charset()) {
    case GB2312_CHARSET:
      return 936;
    case CHINESEBIG5_CHARSET:
      return 950;
    case ANSI_CHARSET:
      return 1252;
    default:
      return 0;
  }
}

namespace {

// The pinned font set when it loads; a machine without it still lays out with its own fonts.
PangoFontMap* ControlFontMap() {
  static PangoFontMap* map = []() -> PangoFontMap* {
    try {
      return PageFontMap();
    } catch (const std::exception&) {
      return pango_cairo_font_map_get_default();
    }
  }();
  return map;
}

int PixelHeight(const TFont& font) {
  return font.Height() < 0 ? -font.Height() : std::max(1, font.Height() * 96 / 72);
}

std::string ControlTextUtf8(const TFont& font, std::string_view ansi) {
  try {
    return AnsiToUtf8(ansi, FontCodePage(font));
  } catch (const std::exception&) {
    return "?";
  }
}

}  // namespace

PangoContext* NewControlTextContext() {
  PangoContext* context = pango_font_map_create_context(ControlFontMap());
  // unhinted, unrounded advances: a text takes the same room at every scale of a picture, so
  // what layout measured fits a magnified picture too
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  return context;
}

PangoLayout* NewControlTextLayout(PangoContext* context, const TFont& font, std::string_view ansi) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc,
                                    PictureFontFamilies(font.Name(), FontCodePage(font)).c_str());
  pango_font_description_set_absolute_size(desc, PixelHeight(font) * PANGO_SCALE);
  if (font.Style().Contains(fsBold)) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
  if (font.Style().Contains(fsItalic)) pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  std::string utf8 = ControlTextUtf8(font, ansi);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  if (font.Style().Contains(fsUnderline)) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  return layout;
}

TSize ControlTextExtent(const TFont& font, std::string_view ansi) {
  static std::mutex guard;
  static std::unordered_map<std::string, TSize> measured;
  static PangoContext* context = nullptr;
  // a font of the system's character set reads its texts in the code page of the moment
  const int codePage = FontCodePage(font) ? FontCodePage(font) : SystemCodePage();
  std::string key = font.Name() + '\0' + std::to_string(font.Height()) + '\0' +
                    std::to_string(font.Style().Bits()) + '\0' + std::to_string(codePage) + '\0';
  key.append(ansi);
  std::lock_guard lock(guard);
  if (auto found = measured.find(key); found != measured.end()) return found->second;
  if (!context) context = NewControlTextContext();
  PangoLayout* layout = NewControlTextLayout(context, font, ansi);
  TSize extent;
  pango_layout_get_pixel_size(layout, &extent.cx, &extent.cy);
  g_object_unref(layout);
  // texts typed into edits come and go; the captions a window shows stay few
  if (measured.size() >= 8192) measured.clear();
  measured.emplace(std::move(key), extent);
  return extent;
}

}  // namespace nv
