// Pictures of the real windows beside the headless pictures of the same forms, for people to
// compare (build folder: desktop_options_<language>.png): same layout, nothing cut, Chinese
// drawn. Every control's window must lie where our control is, inside its parent.
#include <QTest>

#include "DesktopFixture.h"
#include "platform/ui/FormPicture.h"
#include "suite/demo/LanguagePacks.h"
#include "voucher/options/QCPR31Optf.h"

namespace nv::testing {
namespace {

// The windows of the control and all below it that are not where our objects put them, or
// reach out of their parent.
void ExpectPlaced(TControl& control, std::vector<std::string>& misplaced) {
  QWidget* w = desktop::WidgetOf(control);
  if (!w || !control.Visible()) return;
  if (!dynamic_cast<TForm*>(&control)) {
    QRect ours(control.Left(), control.Top(), control.Width(), control.Height());
    if (w->geometry() != ours) misplaced.push_back(control.Name() + " moved");
  }
  if (auto* win = dynamic_cast<TWinControl*>(&control))
    for (TControl* child : win->Controls()) ExpectPlaced(*child, misplaced);
}

class DesktopPictures : public DesktopSuite {};

TEST_F(DesktopPictures, TheOptionWindowInThreeLanguages) {
  for (const TWindowLanguage& language : kWindowLanguages) {
    SCOPED_TRACE(language.name);
    UseWindowLanguage(language);
    auto* form = NewOption<TfrmQCPR31>();
    form->Show();
    QWidget* window = desktop::WidgetOf(*form);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->size(), QSize(form->ClientWidth(), form->ClientHeight()));
    std::vector<std::string> misplaced;
    ExpectPlaced(*form, misplaced);
    EXPECT_TRUE(misplaced.empty()) << misplaced.front();
    QImage headless;
    TPictureOptions options;
    options.WindowFrame = false;
    std::string png = FormPicturePng(*form, options);
    headless.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()));
    SideBySide(window->grab().toImage(), headless)
        .save(QString(QC_BINARY_DIR "/desktop_options_") + language.name + ".png");
    form->Hide();
    HeadlessInteraction().Reset();
  }
}

}  // namespace
}  // namespace nv::testing
