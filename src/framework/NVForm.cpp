/*
 * A base form that prepares its controls when created and loads language packs when shown. On
 * create it clears each published input method name and, when the interface code page is the
 * English one, switches fonts to the English face and charset. It also gives every one-picture
 * button a second, embossed picture for its disabled state. On show it reads the language packs
 * named after the form's class chain, base class first, through LangController. Code pages, coded
 * messages and text conversion go through NvConverter when it is set, and fall back to defaults
 * otherwise.
 */
#include "framework/NVForm.h"

#include <algorithm>

#include "controls/NvCtrls.h"
#include "controls/SelectPnl.h"
#include "platform/graphics/Graphics.h"
#include "platform/os/FileUtils.h"
#include "platform/rtti/TypInfo.h"
#include "platform/ui/Buttons.h"
#include "runtime/LangCommon.h"

NV_FORM_TEXT_DECLARE(NVForm)

namespace nv {

namespace {

constexpr const char* kEnglishCodePage = "437";
constexpr const char* kEnglishFontName = "Tahoma";
constexpr const char* kEnglishFontCharset = "134";
// A pixel this dark keeps its outline in the disabled picture.
constexpr int kDarkPixelSum = 384;

bool IsTransparentAt(const TBitmap& picture, int x, int y, TColor transparent) {
  // at the picture's edge the pixel itself stands in for its missing neighbour
  x = std::clamp(x, 0, picture.Width() - 1);
  y = std::clamp(y, 0, picture.Height() - 1);
  return picture.Pixel(x, y) == transparent;
}

bool IsMarked(const TBitmap& picture, int x, int y, TColor transparent) {
  TColor c = picture.Pixel(x, y);
  if (c == transparent) return false;
  // The three channel bytes sum to between 0 and 765. For example, grey 100,100,100 sums to 300,
  // below 384, so it is marked; white sums to 765 and is marked only if it touches transparency.
  int sum = (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF);
  // A pixel is marked when it is dark or borders a transparent pixel, which keeps both dark detail
  // and the outline.
  return sum < kDarkPixelSum || IsTransparentAt(picture, x - 1, y, transparent) ||
         IsTransparentAt(picture, x + 1, y, transparent) ||
         IsTransparentAt(picture, x, y - 1, transparent) ||
         IsTransparentAt(picture, x, y + 1, transparent);
}

// The embossed image: highlight one pixel right and down, then shadow, through the mask.
void PaintDisabled(const std::vector<bool>& mask, int width, int height, TBitmap& image) {
  const TColor face = ColorToRGB(clBtnFace);
  const TColor highlight = ColorToRGB(clBtnHighlight);
  const TColor shadow = ColorToRGB(clBtnShadow);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.SetPixel(x, y, face);
  // The highlight is drawn before the shadow so that the shadow overwrites it. The highlight then
  // shows only where the shifted copy falls outside the mask.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (mask[y * width + x]) image.SetPixel(x + 1, y + 1, highlight);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (mask[y * width + x]) image.SetPixel(x, y, shadow);
}

// The one-picture buttons of a component: itself when it is a speed or bitmap button, the
// button of a labelled lookup edit or combo box, and the list, delete and clear buttons of a
// selection panel.
template <class F>
void ForEachPictureButton(TComponent& component, F&& f) {
  // Each callback gets the glyph plus a getter and a setter for its picture count. Edit, combo and
  // panel cases recurse into their own buttons.
  if (auto* speed = dynamic_cast<TSpeedButton*>(&component)) {
    f(
        speed->Glyph(), [speed] { return speed->NumGlyphs(); },
        [speed](int n) { speed->SetNumGlyphs(n); });
  } else if (auto* bit = dynamic_cast<TBitBtn*>(&component)) {
    f(
        bit->Glyph(), [bit] { return bit->NumGlyphs(); }, [bit](int n) { bit->SetNumGlyphs(n); });
  } else if (auto* edit = dynamic_cast<TNvBtnDBEdit*>(&component)) {
    if (edit->Button() != nullptr) ForEachPictureButton(*edit->Button(), f);
  } else if (auto* combo = dynamic_cast<TNvBtnDBCombo*>(&component)) {
    if (combo->Button() != nullptr) ForEachPictureButton(*combo->Button(), f);
  } else if (auto* panel = dynamic_cast<TSelectPanel*>(&component)) {
    for (TSpeedButton* b :
         {static_cast<TSpeedButton*>(panel->btnList), static_cast<TSpeedButton*>(panel->btnDelete),
          static_cast<TSpeedButton*>(panel->btnClear)}) {
      if (b != nullptr) ForEachPictureButton(*b, f);
    }
  }
}

void AddDisabledPictureTo(TGlyph* glyph, int numGlyphs, const std::function<void(int)>& setNum) {
  // A glyph is updated, and Changed is called, only when a disabled picture was really added.
  if (glyph == nullptr || glyph->Empty()) return;
  int n = numGlyphs;
  if (AddDisabledPicture(glyph->Bitmap(), n)) {
    setNum(n);
    glyph->Changed();
  }
}

}  // namespace

bool AddDisabledPicture(TBitmap& picture, int& numGlyphs) {
  // Only a single-picture glyph is converted. A glyph that already has two or more pictures is
  // left as it is, so a second call does nothing.
  if (numGlyphs != 1 || picture.Empty()) return false;
  const int w = picture.Width();
  const int h = picture.Height();
  // The colour is reduced to RGB so that it compares with the values Pixel returns.
  const TColor transparent = ColorToRGB(picture.TransparentColor());
  std::vector<bool> mask(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask[y * w + x] = IsMarked(picture, x, y, transparent);
  TBitmap disabled(w, h, pf24bit);
  PaintDisabled(mask, w, h, disabled);

  // A copy is taken before the picture is widened, because the original pixels are drawn back from
  // it.
  TBitmap original(w, h, pf24bit);
  original.Canvas().Draw(0, 0, picture);
  picture.SetPixelFormat(pf24bit);
  // For example, a 16x16 glyph becomes 32x16, with the normal picture at x 0 to 15 and the
  // disabled one at x 16 to 31.
  picture.SetWidth(2 * w);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 2 * w; ++x) picture.SetPixel(x, y, transparent);
  picture.Canvas().Draw(0, 0, original);
  picture.Canvas().Draw(w, 0, disabled);
  numGlyphs = 2;
  return true;
}

TNVForm::TNVForm(TComponent* owner) : TForm(owner) {}

void TNVForm::FormCreate(TObject* sender) {
  translated_ = false;
  // FormShow applies the language packs only while this flag stays true.
  languageOnShow_ = true;
  // The form's own font too: pages that take it (the system page) stay in the English face.
  PrepareControl(*this);
  const std::vector<TComponent*> owned = Components();
  for (TComponent* component : owned) PrepareControl(*component);
}

void TNVForm::PrepareControl(TComponent& component) {
  // no input method chosen at design time is forced on the user
  if (IsPublishedProp(component, "ImeName")) SetStrProp(component, "ImeName", "");
  // The font is changed only in the English interface code page; other code pages keep the
  // designed font.
  if (InterfaceCodePage() == kEnglishCodePage && IsPublishedProp(component, "Font")) {
    SetPropValueIncludeSub(component, "Font.Charset", kEnglishFontCharset);
    SetPropValueIncludeSub(component, "Font.Name", kEnglishFontName);
  }
  ForEachPictureButton(component, [](TGlyph* glyph, auto numGlyphs, auto setNum) {
    AddDisabledPictureTo(glyph, numGlyphs(), setNum);
  });
}

void TNVForm::FormShow(TObject* sender) {
  if (languageOnShow_) ApplyLanguage(true);
}

std::vector<std::string> TNVForm::PackNames(const TComponent& component, bool withAncestors,
                                            const TClassInfo& stopClass) {
  std::vector<std::string> names;
  // With ancestors, the walk goes from the component's class upward and stops before stopClass or
  // TForm. The list is then reversed so that base packs come first. For example, with TMyForm
  // derived from TNVForm and stop class TForm, the result is TNVForm, TMyForm; with stop class
  // TNVForm it is only TMyForm.
  const TClassInfo* info = &component.ClassInfo();
  if (!withAncestors) return {info->ClassName()};
  for (; info != nullptr && info != &stopClass && info != &TForm::StaticClassInfo();
       info = info->ClassParent()) {
    names.push_back(info->ClassName());
  }
  std::reverse(names.begin(), names.end());
  return names;
}

void TNVForm::ApplyPacks(TComponent& component, const std::vector<std::string>& names) {
  if (LangController == nullptr) return;
  // Packs are read in order onto the same component. A pack without a file is skipped.
  for (const std::string& name : names) {
    LangController->SetLangPackageName(name);
    if (!FileExists(LangController->FileName())) continue;
    try {
      LangController->SetActive(true);
      LangController->GetLangReader().ReadComponent(component);
    } catch (const std::exception&) {
      // a damaged pack leaves the texts of the packs before it; the form still shows
    }
  }
}

void TNVForm::ApplyLanguagePacks(TComponent& component, bool withAncestors) {
  ApplyPacks(component, PackNames(component, withAncestors, TForm::StaticClassInfo()));
}

void TNVForm::ApplyDerivedLanguagePacks(TComponent& component, bool withAncestors) {
  ApplyPacks(component, PackNames(component, withAncestors, TNVForm::StaticClassInfo()));
}

void TNVForm::ApplyLanguage(bool withAncestors) {
  ApplyLanguagePacks(*this, withAncestors);
}

void TNVForm::TranslateOnce() {
  if (translated_) return;
  // The flag is set even without a converter, so translation is never attempted later in the
  // form's life.
  if (NvConverter != nullptr) NvConverter->DoTranslate(*this, "", true);
  translated_ = true;
}

TModalResult TNVForm::ShowCodeMessage(const std::string& text, TMsgDlgType type,
                                      TMsgDlgButtons buttons) {
  // Without a converter, a plain dialog titled with the form's caption is shown.
  if (NvConverter == nullptr) return MessageDlgCaption(Caption(), text, type, buttons);
  return NvConverter->NvCodeMessageDlg(text, type, buttons);
}

std::string TNVForm::DataCodePage() const {
  // Both code pages default to "936" when there is no converter.
  return NvConverter != nullptr ? NvConverter->DBCodePage() : "936";
}

std::string TNVForm::InterfaceCodePage() const {
  return NvConverter != nullptr ? NvConverter->UICodePage() : "936";
}

int TNVForm::UIFontKind() const {
  return NvConverter != nullptr ? NvConverter->UIConvertKind() : 0;
}

void TNVForm::LangText(std::string_view section, std::string_view key, std::string& result,
                       bool convert, std::string_view defaultText) const {
  std::string fallback(defaultText);
  // The default text is converted only when asked and a converter exists. The message lookup gets
  // the converted fallback.
  if (convert && NvConverter != nullptr)
    fallback = VarToStr(NvConverter->ConvertUIString(Variant(fallback)));
  // With no language controller, the client design type is used.
  TDesignType type = LangController != nullptr ? LangController->DesignType() : dtClient;
  result = GetMessage(type, section, key, fallback);
}

std::string TNVForm::LangText(std::string_view section, std::string_view key,
                              std::string_view defaultText) const {
  std::string result;
  // This overload always asks for the default to be converted.
  LangText(section, key, result, true, defaultText);
  return result;
}

// Publishing the fields and handlers by name lets the form's stored text bind them at load time.
NV_PUBLISH(TNVForm) {
  b.FormText(NV_FORM_TEXT(NVForm));
  b.Field("NvConverter", &TNVForm::NvConverter);
  b.Field("LangController", &TNVForm::LangController);
  b.Method("FormCreate", &TNVForm::FormCreate);
  b.Method("FormShow", &TNVForm::FormShow);
}

}  // namespace nv
