/*
 * Collects, for one embeddable face, the glyphs that drawn text uses and their horizontal
 * advances, then turns them into the PDF objects of a composite font. Use records each glyph once,
 * with the text it shows, and Width fills a lazily computed cache of advances. When the document
 * closes, Objects builds five objects: the Type0 font, the CID font with its widths array, the
 * descriptor, the subsetted font program and the ToUnicode map. Its subset tag, widths and text
 * map all come from the glyphs recorded so far, so every page must be added before Objects is
 * called.
 */
#include "platform/graphics/PdfFonts.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>

#include "platform/graphics/PdfSyntax.h"

namespace nv {

namespace {

constexpr hb_tag_t kGlyf = HB_TAG('g', 'l', 'y', 'f');
constexpr hb_tag_t kCff = HB_TAG('C', 'F', 'F', ' ');

// An absent table comes back as an empty blob, so a length of zero means the face lacks it.
bool HasTable(hb_face_t* face, hb_tag_t tag) {
  hb_blob_t* blob = hb_face_reference_table(face, tag);
  bool has = hb_blob_get_length(blob) > 0;
  hb_blob_destroy(blob);
  return has;
}

// The face's bounding box from its header table, in its own units.
void FontBox(hb_face_t* face, int box[4]) {
  hb_blob_t* blob = hb_face_reference_table(face, HB_TAG('h', 'e', 'a', 'd'));
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  for (int i = 0; i < 4; ++i) {
    box[i] = 0;
    // The head table holds xMin, yMin, xMax and yMax as big-endian 16-bit values from byte 36. A
    // table too short for one of them leaves that value at 0.
    if (length >= 36u + 2 * (i + 1)) {
      auto hi = static_cast<unsigned char>(data[36 + 2 * i]),
           lo = static_cast<unsigned char>(data[37 + 2 * i]);
      // The signed cast keeps negative extents. For example, bytes FF 38 give -200.
      box[i] = static_cast<std::int16_t>(hi << 8 | lo);
    }
  }
  hb_blob_destroy(blob);
}

}  // namespace

bool TPdfFont::Embeddable(hb_face_t* face) {
  return HasTable(face, kGlyf) || HasTable(face, kCff);
}

TPdfFont::TPdfFont(hb_face_t* face, int index)
    : face_(hb_face_reference(face)),
      font_(hb_font_create(face)),
      index_(index),
      upem_(hb_face_get_upem(face)),
      cff_(!HasTable(face, kGlyf)) {
  unsigned glyphs = hb_face_get_glyph_count(face);
  // -1 marks a width not yet computed.
  widths_.assign(glyphs, -1);
  isUsed_.assign(glyphs, false);
}

TPdfFont::~TPdfFont() {
  hb_font_destroy(font_);
  hb_face_destroy(face_);
}

double TPdfFont::Width(std::uint32_t glyph) {
  if (glyph >= widths_.size()) return 0;
  float& width = widths_[glyph];
  if (width < 0) {
    // Kept to a hundredth, as the widths array is written.
    double w = hb_font_get_glyph_h_advance(font_, glyph) * 1000.0 / upem_;
    width = static_cast<float>(std::round(w * 100) / 100);
  }
  return width;
}

void TPdfFont::Use(std::uint32_t glyph, std::string_view utf8) {
  // Out-of-range and repeated glyphs are ignored. Only the first text given for a glyph reaches
  // ToUnicode.
  if (glyph >= isUsed_.size() || isUsed_[glyph]) return;
  isUsed_[glyph] = true;
  used_.emplace_back(glyph, std::string(utf8));
}

std::string TPdfFont::BaseName() const {
  char name[128];
  unsigned size = sizeof name;
  hb_ot_name_get_utf8(face_, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
  std::string base;
  // The loop stops at the reported length or at a NUL, whichever comes first.
  for (unsigned i = 0; i < size && name[i]; ++i) {
    char c = name[i];
    // Only printable ASCII other than the PDF delimiters and '#' is kept, so the name needs no
    // escaping.
    if (c > ' ' && c < 127 && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos)
      base.push_back(c);
  }
  if (base.empty()) base = "Font" + std::to_string(index_);
  // A subset is named by a tag of six capitals that differs with its glyphs.
  std::uint32_t hash = 2166136261u;
  // The hash runs over the glyph ids in the order they were first used. The same set of glyphs
  // reached in another order can therefore get another tag.
  for (const auto& [glyph, text] : used_) hash = (hash ^ glyph) * 16777619u;
  hash ^= static_cast<std::uint32_t>(index_);
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    // The tag is made of six base-26 digits, each written as a capital letter.
    tag.push_back(static_cast<char>('A' + hash % 26));
    hash /= 26;
  }
  return tag + "+" + base;
}

std::string TPdfFont::Subset() const {
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  hb_set_t* glyphs = hb_subset_input_glyph_set(input);
  for (const auto& [glyph, text] : used_) hb_set_add(glyphs, glyph);
  // Codes are glyph ids, so the ids stay; layout and naming tables serve no reader.
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
  hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t tag :
       {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
        HB_TAG('k', 'e', 'r', 'n'), HB_TAG('m', 'o', 'r', 'x'), HB_TAG('B', 'A', 'S', 'E'),
        HB_TAG('J', 'S', 'T', 'F'), HB_TAG('V', 'O', 'R', 'G')}) {
    hb_set_add(drop, tag);
  }
  hb_face_t* subset = hb_subset_or_fail(face_, input);
  hb_subset_input_destroy(input);
  std::string bytes;
  // A face the subsetter refuses goes whole: the glyph ids are the same either way.
  hb_blob_t* blob = subset ? hb_face_reference_blob(subset) : hb_face_reference_blob(face_);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  bytes.assign(data, length);
  hb_blob_destroy(blob);
  if (subset) hb_face_destroy(subset);
  return bytes;
}

std::string TPdfFont::ToUnicode() const {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<std::uint32_t, std::string>> entries;
  for (const auto& [glyph, text] : used_) {
    // Glyphs used with no text get no mapping.
    if (!text.empty()) entries.emplace_back(glyph, pdf::Utf16Hex(text));
  }
  std::sort(entries.begin(), entries.end());
  // The entries are written in blocks of at most 100. For example, 250 entries give blocks of 100,
  // 100 and 50.
  for (std::size_t at = 0; at < entries.size(); at += 100) {
    std::size_t n = std::min<std::size_t>(100, entries.size() - at);
    pdf::AppendInteger(map, static_cast<std::int64_t>(n));
    map += " beginbfchar\n";
    for (std::size_t i = at; i < at + n; ++i) {
      map.push_back('<');
      pdf::AppendHex4(map, entries[i].first);
      map += "> <" + entries[i].second + ">\n";
    }
    map += "endbfchar\n";
  }
  map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return map;
}

std::string TPdfFont::Widths() const {
  std::vector<std::uint32_t> glyphs;
  for (const auto& [glyph, text] : used_) glyphs.push_back(glyph);
  std::sort(glyphs.begin(), glyphs.end());
  std::string w = "[";
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    // Consecutive ids share one array. For example, glyphs 3, 4, 5 and 9 give [3 [w3 w4 w5] 9
    // [w9]].
    bool run = i > 0 && glyphs[i] == glyphs[i - 1] + 1;
    if (!run) {
      if (i > 0) w += "] ";
      pdf::AppendInteger(w, glyphs[i]);
      w += " [";
    } else {
      w.push_back(' ');
    }
    // A used glyph whose Width was never asked is written as 0.
    pdf::AppendNumber(w, widths_[glyphs[i]] < 0 ? 0 : widths_[glyphs[i]], 2);
  }
  if (!glyphs.empty()) w += "]";
  w += "]";
  return w;
}

std::vector<TPdfFont::TObject> TPdfFont::Objects(int fontObject,
                                                 const std::function<int()>& newObject) const {
  // The four other objects are numbered here, while the font dictionary keeps the number the
  // caller passes.
  int cidFont = newObject(), descriptor = newObject(), program = newObject(),
      toUnicode = newObject();
  std::string base = "/" + BaseName();
  auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
  // Face units are scaled to 1000. For example, 1638 in a 2048-unit face gives 800.
  auto scaled = [&](int v) {
    return std::to_string(static_cast<long>(std::lround(v * 1000.0 / upem_)));
  };
  hb_font_extents_t extents{};
  hb_font_get_h_extents(font_, &extents);
  int box[4];
  FontBox(face_, box);
  std::vector<TObject> objects;
  objects.push_back({fontObject,
                     "<< /Type /Font /Subtype /Type0 /BaseFont " + base +
                         " /Encoding /Identity-H /DescendantFonts [" + ref(cidFont) +
                         "] /ToUnicode " + ref(toUnicode) + " >>",
                     {}});
  objects.push_back(
      {cidFont,
       "<< /Type /Font /Subtype " + std::string(cff_ ? "/CIDFontType0" : "/CIDFontType2") +
           " /BaseFont " + base +
           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
           " /FontDescriptor " +
           ref(descriptor) + " /W " + Widths() + (cff_ ? "" : " /CIDToGIDMap /Identity") + " >>",
       {}});
  objects.push_back({descriptor,
                     "<< /Type /FontDescriptor /FontName " + base + " /Flags 4 /FontBBox [" +
                         scaled(box[0]) + " " + scaled(box[1]) + " " + scaled(box[2]) + " " +
                         scaled(box[3]) + "] /ItalicAngle 0 /Ascent " + scaled(extents.ascender) +
                         " /Descent " + scaled(extents.descender) + " /CapHeight " +
                         scaled(extents.ascender) + " /StemV 80 " +
                         (cff_ ? "/FontFile3 " : "/FontFile2 ") + ref(program) + " >>",
                     {}});
  std::string subset = Subset();
  objects.push_back({program,
                     cff_ ? "/Subtype /OpenType" : "/Length1 " + std::to_string(subset.size()),
                     std::move(subset), true});
  // ToUnicode is a stream with no dictionary entries of its own.
  objects.push_back({toUnicode, "", ToUnicode(), true});
  return objects;
}

}  // namespace nv
