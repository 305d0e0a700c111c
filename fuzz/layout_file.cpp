// Local layout files from outside (a client folder anyone may write to): the header checks,
// parsing and reading onto a form must never crash; every failure is a read error. The
// input is tried as a whole file and, so that the body gets past the check sum, as the body
// of a file with a correct header.
#include <string>

#include "platform/designer/Saveloadform.h"
#include "platform/rtti/Font.h"

namespace nv {
namespace {

class TFuzzLabel : public TComponent {
  NV_CLASS(TFuzzLabel, TComponent)
 public:
  using TComponent::TComponent;
  TFont* Font() const { return const_cast<TFont*>(&font_); }
  TComponent* GetParentComponent() const override { return parent_; }
  void SetParentComponent(TComponent* p) override { parent_ = p; }
  std::string Caption;
  int Left = 0;
  int Top = 0;

 private:
  TFont font_;
  TComponent* parent_ = nullptr;
};

class TFuzzLayout : public TComponent {
  NV_CLASS(TFuzzLayout, TComponent)
 public:
  explicit TFuzzLayout(TComponent* owner) : TComponent(owner) {
    auto* label = new TFuzzLabel(this);
    label->SetName("lblTitle");
  }
  void lblTitlePrint(TObject*) {}
};

NV_PUBLISH(TFuzzLabel) {
  b.Prop("Caption", &TFuzzLabel::Caption, &TFuzzLabel::Caption);
  b.Prop("Font", &TFuzzLabel::Font);
  b.Prop("Left", &TFuzzLabel::Left, &TFuzzLabel::Left);
  b.Prop("Top", &TFuzzLabel::Top, &TFuzzLabel::Top);
}
NV_PUBLISH(TFuzzLayout) {
  b.Method("lblTitlePrint", &TFuzzLayout::lblTitlePrint);
}

void TryLoad(std::string_view content) {
  TFuzzLayout form(nullptr);
  try {
    LoadMyFormFromText(form, content, "fuzz");
    LayoutDifference(form);
  } catch (const EReadError&) {
  }
}

}  // namespace
}  // namespace nv

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  using namespace nv;
  static bool registered = [] {
    RegisterClass(TFuzzLabel::StaticClassInfo());
    RegisterClass(TFuzzLayout::StaticClassInfo());
    return true;
  }();
  (void)registered;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  TryLoad(input);
  TryLoad(LayoutFileContent("TFuzzLayout", input));
  return 0;
}
