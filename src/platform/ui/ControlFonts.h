#pragma once
// Control fonts as Pango lays them out: the one place a TFont becomes a Pango font. The form
// picture draws captions with it and layout sizes controls with it, on the same font map (the
// pinned font set of rendered pages), so a caption measured for layout gets the room the
// picture needs for it.
#include <string>
#include <string_view>

#include "platform/graphics/Types.h"
#include "platform/rtti/Font.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace nv {

// The font families a control font name stands for ("宋体" → AR PL UMing, "Tahoma" →
// DejaVu Sans), as a Pango family list with CJK fallbacks.
std::string PictureFontFamilies(const std::string& ansiFontName, int codePage);

// The code page of a control font's texts: its character set's, else the system's (0).
int FontCodePage(const TFont& font);

// A context on the control font map, laying text out alike at every scale; the caller unrefs
// it. Drawing updates it from its cairo context (transformation, surface).
PangoContext* NewControlTextContext();

// A layout of ANSI text in the control font on the context; the caller unrefs it.
PangoLayout* NewControlTextLayout(PangoContext* context, const TFont& font, std::string_view ansi);

// Pixels ANSI text takes in the font, whole pixels rounded up. An empty text has
// no width and the height of the font's line. Measured once per text and font.
TSize ControlTextExtent(const TFont& font, std::string_view ansi);

}  // namespace nv
