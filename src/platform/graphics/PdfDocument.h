#pragma once
// Our own vector PDF of rendered pages, written as the pages come: the page replay draws on a
// content stream (text operators from the shaping the layout already did, rulings, fills,
// bitmaps as compressed images), a background picture becomes one form every page refers to,
// and the fonts are written once, as subsets, when the document closes. Streams are
// compressed; the file ends with its cross-reference table.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Page.h"
#include "platform/graphics/PageFonts.h"

typedef struct hb_face_t hb_face_t;
typedef struct _PangoFont PangoFont;
typedef struct z_stream_s z_stream;

namespace nv {

class TPdfFont;
class TPdfContent;

class TPdfDocument {
 public:
  // Opens the file; a file that cannot be written raises EPrinterError.
  TPdfDocument(const std::string& path, const std::string& titleUtf8);
  ~TPdfDocument();
  TPdfDocument(const TPdfDocument&) = delete;
  TPdfDocument& operator=(const TPdfDocument&) = delete;

  // Whether every record of the page can be written as it is drawn on screen: each text's
  // faces have outlines a PDF can embed, and no character lacks a glyph (the screen draws
  // those as boxes with their code).
  static bool CanWrite(const TPage& page);

  void AddPage(const TPage& page);
  // Writes the fonts, the page tree and the cross-reference table; a write failure raises.
  void Close();
  int PageCount() const { return static_cast<int>(pages_.size()); }

 private:
  friend class TPdfContent;
  struct TFontUse {
    TPdfFont* Font;
    bool Embolden;  // the face has no bold cut: the outlines are stroked as well as filled
  };
  struct TForm {
    std::weak_ptr<const TPageImage> Image;
    double Xx, Yy;
    int Width, Height;
    int Object;
  };

  int NewObject();
  void BeginObject(int number);
  void WriteObject(int number, const std::string& dictionary);
  // A stream object; `entries` are its dictionary's entries besides length and filter.
  void WriteStream(int number, const std::string& entries, const std::string& data);
  void Write(const std::string& bytes);
  void Flush();
  const std::string& Deflate(const std::string& data);

  TFontUse FontOf(PangoFont* font);
  int Image(const std::uint32_t* pixels, int width, int height, bool interpolate);
  int Form(const std::shared_ptr<const TPageImage>& image, const TPageRect& bounds, double xx,
           double yy, int lineCap);

  std::string path_;
  std::string title_;
  std::FILE* file_;
  bool failed_ = false;
  std::string buffer_;
  std::uint64_t written_ = 0;
  std::vector<std::uint64_t> offsets_;  // by object number; 0 for object 0
  int pagesObject_;
  int fontsObject_;
  std::vector<int> pages_;
  std::unique_ptr<z_stream> zip_;
  std::string zipped_;
  std::vector<std::unique_ptr<TPdfFont>> fonts_;
  std::unordered_map<hb_face_t*, TPdfFont*> fontOfFace_;
  std::unordered_map<PangoFont*, TFontUse> fontOfPango_;
  std::unordered_map<std::uint64_t, int> images_;  // by content and interpolation
  std::vector<TForm> forms_;
  TTextPainter painter_;
};

}  // namespace nv
