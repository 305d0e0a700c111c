#pragma once
// The line-clearance voucher's background: our own enhanced metafile with the captions of
// every field in two columns, the page caption with its slash, and the rulings. It covers the
// head band from the top-left corner of the printable area (Letter, 10 mm margins), so its
// coordinates are the band's layout pixels and every caption ends just left of its field.
// The standard layout embeds the simplified picture; the demo installation writes both
// pictures where a Chinese interface looks for them (C_DATA\CHS_QCPR31H.emf, CHT_...).
#include <string>
#include <vector>

namespace nv::demo {

enum class TCaptionScript { Simplified, Traditional };

// Layout pixels: the printable width of a Letter page between 10 mm margins, and the height
// of the head band.
constexpr int kLineClearanceBackgroundWidth = 740;
constexpr int kLineClearanceBackgroundHeight = 331;

constexpr int kCaptionGap = 2;

struct TBackgroundCaption {
  int FieldLeft;  // the caption ends kCaptionGap pixels left of this
  int Top;        // the field's top: caption and value share a line
  const char* Simplified;
  const char* Traditional;                               // UTF-8 both, colon included
  int Right() const { return FieldLeft - kCaptionGap; }  // captions are right-aligned here
  const char* Text(TCaptionScript script) const {
    return script == TCaptionScript::Simplified ? Simplified : Traditional;
  }
};

struct TBackgroundLine {
  int X1, Y1, X2, Y2;
  bool Ruling;  // a light line under a row; otherwise the frame
};

const std::vector<TBackgroundCaption>& LineClearanceCaptions();
const std::vector<TBackgroundLine>& LineClearanceLines();
// Caption text height in layout pixels (9 points), and the face each script is drawn in.
constexpr int kCaptionPixels = 12;
const char* CaptionFace(TCaptionScript script);

// The metafile's bytes.
std::string LineClearanceBackground(TCaptionScript script);
// The simplified picture as the standard layout's form text carries it: the property lines
// of QuickRep1's block ("    Background.Data = {...}") inside the form's root block.
std::string LineClearanceBackgroundFormText();
// The file name under the client folder's C_DATA for a half-page layout: "CHS_QCPR31H.emf".
std::string LineClearanceBackgroundFile(TCaptionScript script);

}  // namespace nv::demo
