#include "platform/ui/ControlFonts.h"

#include <gtest/gtest.h>

#include "platform/core/CodePage.h"
#include "platform/ui/FormPicture.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace nv {
namespace {

std::string Big5(std::string_view utf8) {
  return Utf8ToAnsi(utf8, kCodePageBig5);
}

TEST(ControlFonts, FaceNamesMapToInstalledFamilies) {
  struct Case {
    const char* name;
    std::string face;
    int codePage;
    const char* families;  // how the list starts
  } cases[] = {
      {"simplified Ming", SysText("宋体"), kCodePageGB, "AR PL UMing CN, AR PL UMing CN, "},
      {"traditional Ming", Big5("新細明體"), kCodePageBig5, "AR PL UMing TW, AR PL UMing TW, "},
      {"Latin face, Chinese texts", "Tahoma", kCodePageGB, "DejaVu Sans, AR PL UMing CN, "},
      {"Latin face, Western texts", "Tahoma", 1252, "DejaVu Sans, Liberation Sans, "},
      {"unknown face", "Unknown Face", 1252, "Unknown Face, Liberation Sans, "},
      // a Big5 machine shows a face it does not have in its own Ming face
      {"GB face name, Big5 texts", SysText("宋体"), kCodePageBig5,
       "\xE5\x86\xBC\xE6\x9E\x81, AR PL UMing TW, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PictureFontFamilies(c.face, c.codePage).rfind(c.families, 0), 0u)
        << PictureFontFamilies(c.face, c.codePage);
  }
}

TEST(ControlFonts, EveryPartOfTheFontAndTheCodePageIsMeasured) {
  TFont base;
  base.SetName("Tahoma");
  base.SetHeight(-11);
  const std::string text = "Scheme \xC6\xF0";  // GB: "Scheme 起"
  const TSize measured = ControlTextExtent(base, text);
  EXPECT_GT(measured.cx, 0);
  struct Case {
    const char* name;
    void (*change)(TFont&);
  } cases[] = {
      {"height", [](TFont& f) { f.SetHeight(-22); }},
      {"bold", [](TFont& f) { f.SetStyle(TFontStyles{fsBold}); }},
      {"face", [](TFont& f) { f.SetName("Courier New"); }},
      {"character set", [](TFont& f) { f.SetCharset(ANSI_CHARSET); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFont font;
    font.Assign(base);
    c.change(font);
    EXPECT_NE(ControlTextExtent(font, text), measured);
    EXPECT_EQ(ControlTextExtent(base, text), measured);
  }
  // the system's character set reads the bytes in the code page of the moment
  SetSystemCodePage(1252);
  EXPECT_NE(ControlTextExtent(base, text), measured);
  SetSystemCodePage(0);
  EXPECT_EQ(ControlTextExtent(base, text), measured);

  EXPECT_EQ(ControlTextExtent(base, "").cx, 0);
  EXPECT_EQ(ControlTextExtent(base, "").cy, ControlTextExtent(base, "Ag").cy)
      << "an empty text is one line of the font";
}

// Ink of a picture drawn black on white: the columns and rows that hold a dark pixel.
TRect InkOf(const TRawImage& raw) {
  TRect ink{raw.Width, raw.Height, 0, 0};
  for (int y = 0; y < raw.Height; ++y)
    for (int x = 0; x < raw.Width; ++x) {
      std::uint32_t rgb = raw.Argb[static_cast<std::size_t>(y * raw.Width + x)] & 0xFFFFFF;
      if (rgb == 0xFFFFFF) continue;
      ink = Rect(std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1),
                 std::max(ink.Bottom, y + 1));
    }
  return ink;
}

// What layout measures is the room the picture draws the caption in, at every scale: the
// auto-sized label shows as much of its caption as a far wider one, and no more room is left
// than the last letter's side bearing.
TEST(ControlFonts, AutoSizedLabelHoldsTheCaptionThePictureDraws) {
  struct Case {
    const char* name;
    const char* face;
    TFontCharset charset;
    int height;
    TFontStyles style;
    const char* caption;  // UTF-8
  } cases[] = {
      {"Latin face", "Tahoma", GB2312_CHARSET, -13, {}, "Audit Status"},
      {"Latin face, bold", "Tahoma", GB2312_CHARSET, -12, {fsBold}, "Scheme Created"},
      {"Ming face", "宋体", GB2312_CHARSET, -12, {}, "选择清场记录单别"},
      {"Ming face, Latin letters", "宋体", GB2312_CHARSET, -10, {}, "ViewIcon Delete(&D)"},
      {"Latin face, Chinese fallback", "MS Sans Serif", DEFAULT_CHARSET, -11, {}, "起 From"},
  };
  for (const Case& c : cases) {
    for (double scale : {1.0, 2.5}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
      auto* form = nv::Create<TForm>(nullptr);
      form->SetColor(clWhite);
      form->SetClientWidth(400);
      form->SetClientHeight(40);
      auto* label = new TLabel(form);
      label->SetParent(form);
      label->SetColor(clWhite);
      label->Font()->SetName(SysText(c.face));
      label->Font()->SetCharset(c.charset);
      label->Font()->SetHeight(c.height);
      label->Font()->SetStyle(c.style);
      label->Font()->SetColor(clBlack);
      label->SetBounds(10, 10, 0, 0);
      label->SetCaption(SysText(c.caption));
      TPictureOptions options;
      options.Scale = scale;
      options.WindowFrame = false;
      const TRect room = label->BoundsRect();
      const TRect drawn = InkOf(FormPictureImage(*form, options));
      label->SetAutoSize(false);
      label->SetWidth(label->Width() + 100);
      const TRect whole = InkOf(FormPictureImage(*form, options));
      EXPECT_EQ(drawn, whole) << "the caption is cut";
      EXPECT_LE(whole.Right, static_cast<int>(room.Right * scale));
      EXPECT_GE(whole.Right, static_cast<int>((room.Right - 3) * scale)) << "room to spare";
      form->Free();
    }
  }
}

}  // namespace
}  // namespace nv
