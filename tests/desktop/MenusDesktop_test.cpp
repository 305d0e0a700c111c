// A form's main menu in a real window: the menu bar shows our items' captions, states and
// shortcuts above the client area; a click on the bar or in its menus and a shortcut key
// reach our items' clicks; a change our program makes to an item shows at once.
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "DesktopFixture.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace nv::testing {
namespace {

class MenusDesktop : public DesktopSuite {
 protected:
  TMenuItem* Item(TMenuItem& parent, const char* caption) {
    auto* item = new TMenuItem(form_);
    item->SetCaption(caption);
    item->OnClick = [this, item](TObject*) { clicked_ += StripHotkey(item->Caption()) + ";"; };
    parent.Add(item);
    return item;
  }
  TForm* form_ = nullptr;
  std::string clicked_;
};

QStringList Texts(const QList<QAction*>& actions) {
  QStringList texts;
  for (QAction* a : actions) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return texts;
}

TEST_F(MenusDesktop, TheMainMenuIsTheWindowsMenuBar) {
  form_ = nv::Create<TForm>(nullptr);
  options_.push_back(form_);
  form_->SetClientWidth(320);
  form_->SetClientHeight(200);
  auto* edit = new TEdit(form_);
  edit->SetParent(form_);
  edit->SetBounds(8, 8, 120, 21);
  auto* menu = new TMainMenu(form_);
  TMenuItem* file = Item(*menu->Items(), "&File");
  TMenuItem* open = Item(*file, "&Open");
  open->SetShortCutKey(ShortCut('O', TShiftState{ssCtrl}));
  Item(*file, "-");
  Item(*file, "&Wrap")->SetChecked(true);
  Item(*file, "&Close")->SetEnabled(false);
  Item(*file, "Hidden")->SetVisible(false);
  TMenuItem* about = Item(*menu->Items(), "&About");  // a top item without a menu
  form_->SetMenu(menu);
  form_->Show();

  QWidget* window = Shown(form_);
  auto* bar = window->findChild<QMenuBar*>();
  ASSERT_TRUE(bar);
  EXPECT_EQ(Texts(bar->actions()), QStringList({"&File", "&About"}));
  // the client area is below the bar, as large as the form's
  EXPECT_EQ(window->size(), QSize(320, 200 + bar->height()));
  EXPECT_EQ(bar->width(), 320);
  EXPECT_EQ(Shown(edit)->geometry(), QRect(8, 8 + bar->height(), 120, 21));

  // File opens on a click, after its own click; its menu shows our items as they are
  QAction* fileAction = bar->actions()[0];
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileAction).center());
  auto* fileMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(fileMenu);
  EXPECT_EQ(Texts(fileMenu->actions()), QStringList({"&Open\tCtrl+O", "-", "&Wrap", "&Close"}));
  EXPECT_TRUE(fileMenu->actions()[2]->isChecked());
  EXPECT_FALSE(fileMenu->actions()[3]->isEnabled());
  QTest::mouseClick(fileMenu, Qt::LeftButton, {},
                    fileMenu->actionGeometry(fileMenu->actions()[0]).center());
  EXPECT_EQ(clicked_, "File;Open;");
  EXPECT_FALSE(fileMenu->isVisible());

  // the shortcut in the edit goes through our key path to the item
  QTest::keyClick(Shown(edit), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(clicked_, "File;Open;Open;");

  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[1]).center());
  EXPECT_EQ(clicked_, "File;Open;Open;About;");

  // our program renames and disables an item and widens the form: the bar follows
  about->SetCaption("&Info");
  about->SetEnabled(false);
  form_->SetClientWidth(400);
  ASSERT_TRUE(WaitUntil([&] {
    return bar->actions().size() == 2 && bar->actions()[1]->text() == "&Info" &&
           !bar->actions()[1]->isEnabled() && bar->width() == 400;
  }));
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[1]).center());
  EXPECT_EQ(clicked_, "File;Open;Open;About;") << "a disabled item takes no click";
}

}  // namespace
}  // namespace nv::testing
