#pragma once
// Fonts of our PDF pages: every face a document's texts were shaped with becomes one composite
// font (Identity-H, so a code is the glyph id the shaping gave), its program a subset of the
// face holding only the glyphs the document used, written once when the document closes, and
// a character map back to the text so that readers can search and copy it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

typedef struct hb_face_t hb_face_t;
typedef struct hb_font_t hb_font_t;

namespace nv {

class TPdfFont {
 public:
  // Whether the face's outlines can go into a PDF: TrueType or CFF outlines.
  static bool Embeddable(hb_face_t* face);

  TPdfFont(hb_face_t* face, int index);
  ~TPdfFont();
  TPdfFont(const TPdfFont&) = delete;
  TPdfFont& operator=(const TPdfFont&) = delete;

  hb_face_t* Face() const { return face_; }
  int Index() const { return index_; }  // the font's resource name is /F<index>
  // The glyph's advance in thousandths of the em, as the font's widths array says.
  double Width(std::uint32_t glyph);
  bool IsUsed(std::uint32_t glyph) const { return glyph >= isUsed_.size() || isUsed_[glyph]; }
  bool IsCff() const { return cff_; }
  // Marks the glyph used; the first text it stands for is what the character map gives.
  void Use(std::uint32_t glyph, std::string_view utf8);

  // The objects of the font: the Type0 font numbered `fontObject` and those it refers to,
  // numbered by `newObject`. Streams are compressed by the writer.
  struct TObject {
    int Number;
    std::string Dictionary;  // a stream's own entries besides its length and filter
    std::string Stream;
    bool IsStream = false;
  };
  std::vector<TObject> Objects(int fontObject, const std::function<int()>& newObject) const;

 private:
  std::string Subset() const;
  std::string ToUnicode() const;
  std::string Widths() const;
  std::string BaseName() const;

  hb_face_t* face_;
  hb_font_t* font_;  // at the face's own units, for widths
  int index_;
  unsigned upem_;
  bool cff_;
  std::vector<float> widths_;                                // by glyph; negative until asked
  std::vector<bool> isUsed_;                                 // by glyph
  std::vector<std::pair<std::uint32_t, std::string>> used_;  // glyph and its text, first use
};

}  // namespace nv
