#pragma once
// A picture of a form as a person would see it on the desktop: the window frame and caption,
// and every visible control with its frame, caption, text, list rows, tabs, check marks and
// colours. For looking at a form without a desktop (PNG through Cairo and Pango).
#include <cstdint>
#include <string>

#include "platform/ui/ControlFonts.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Pictures.h"

namespace nv {

// A control that paints its own client area (a report preview's sheet): the picture shows
// the image it gives at the control's top-left corner.
class IPictureContent {
 public:
  virtual ~IPictureContent() = default;
  virtual TRawImage PictureContent() = 0;
};

struct TPictureOptions {
  double Scale = 1.0;
  bool WindowFrame = true;  // the caption bar and border around the client area
};

// Writes the picture; raises EInOutError when the file cannot be written.
void SaveFormPicture(TForm& form, const std::string& pngFile, const TPictureOptions& options = {});
// The PNG bytes of the picture.
std::string FormPicturePng(TForm& form, const TPictureOptions& options = {});
// The picture's pixels (ARGB, rows top-down), for checks without decoding a file.
TRawImage FormPictureImage(TForm& form, const TPictureOptions& options = {});

// The colour a TColor stands for as 0xRRGGBB (system colours in the classic scheme).
std::uint32_t ColorToRgb(TColor color);
// Points the machine's fontconfig at the configuration (empty: FONTCONFIG_FILE, else
// data/fonts/fonts.conf below the working folder when present), for a toolkit that reads it;
// only the first call counts, before fonts load. Pictures use the pinned font set.
void UseFontsConf(const std::string& configured);

}  // namespace nv
