/*
 * Gives each platform control a Qt widget that mirrors it, and routes the user's actions on those
 * widgets back through the control. TQtPeer objects, made by the factory InstallPeers sets, hear
 * of their control's changes and destruction. A peer creates its widget through the first matching
 * entry of Kinds and copies the control's state into it in Sync. The shared TRegistry maps
 * controls to peers and widgets to controls, and queues controls to realize and to resync.
 * SyncPending drains both queues on the next event-loop turn, then refreshes visible menu bars and
 * the focus.
 */
#include "platform/desktop/QtPeers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/desktop/QtInput.h"
#include "platform/desktop/QtText.h"
#include "platform/report/QRPreview.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/FormPicture.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Input.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Spin.h"
#include "platform/ui/StdCtrls.h"

namespace nv::desktop {

namespace {

class TQtPeer;

struct TRegistry {
  // Peers by control; an entry exists from the peer's construction until Destroyed.
  std::unordered_map<const TControl*, TQtPeer*> peers;
  // Widgets to their controls; ControlOf walks a widget's parents through this map.
  std::unordered_map<const QObject*, TControl*> controls;
  // Controls whose parent already has a widget but which have none yet; SyncPending realizes them.
  std::vector<const TControl*> pending;
  std::set<const TControl*> dirty;  // changed since their widgets were last copied
  // Set while a zero-delay timer is queued, so many changes share one flush.
  bool flushScheduled = false;
  int syncing = 0;  // copying our state to widgets: their signals are not the user's
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

TQtPeer* PeerOf(const TControl& control) {
  auto it = Registry().peers.find(&control);
  return it == Registry().peers.end() ? nullptr : it->second;
}

bool Syncing() {
  return Registry().syncing > 0;
}

// What the user did to a widget, done to its control through the headless input path; the
// control may be gone afterwards, so it is looked up again by its widget.
void UserAction(QWidget* widget, const std::function<void(TControl&)>& action) {
  // Signals emitted while our state is being copied into widgets are ignored; otherwise every
  // setValue or setCurrentIndex would come back as a user change.
  if (Syncing()) return;
  TControl* control = ControlOf(widget);
  if (!control) return;
  // The action runs on the control found now and may free it, which is why the control is looked
  // up again afterwards.
  Guarded([&] { action(*control); });
  // the widget may have changed itself where our control did not: copied back regardless
  if (TControl* still = ControlOf(widget)) Resync(*still);
  SyncPending();
}

// -- widget kinds: one entry per kind of control, the most derived class first -------------

class IWidgetKind {
 public:
  virtual ~IWidgetKind() = default;
  // Matches decides which kind a control gets, Create makes its widget under the parent, and Sync
  // copies the control's current state into that widget. Sync only ever receives a widget this
  // kind created, since Realize stores both together.
  virtual bool Matches(TControl& control) const = 0;
  virtual QWidget* Create(TControl& control, QWidget* parent) const = 0;
  virtual void Sync(TControl& control, QWidget& widget) const = 0;
};

template <class C, class W>
class TWidgetKind : public IWidgetKind {
 public:
  using TCreate = std::function<W*(C&, QWidget*)>;
  using TSync = std::function<void(C&, W&)>;
  TWidgetKind(TCreate create, TSync sync) : create_(std::move(create)), sync_(std::move(sync)) {}
  // The catch-all TControl kind matches without a cast; other kinds match by dynamic_cast, so a
  // derived control also matches its base's kind, and the order of Kinds decides.
  bool Matches(TControl& control) const override {
    if constexpr (std::is_same_v<C, TControl>)
      return true;
    else
      return dynamic_cast<C*>(&control) != nullptr;
  }
  QWidget* Create(TControl& control, QWidget* parent) const override {
    return create_(dynamic_cast<C&>(control), parent);
  }
  void Sync(TControl& control, QWidget& widget) const override {
    // A static_cast suffices for the widget because this kind's Create made it.
    sync_(dynamic_cast<C&>(control), static_cast<W&>(widget));
  }

 private:
  TCreate create_;
  TSync sync_;
};

template <class C, class W>
std::unique_ptr<IWidgetKind> Kind(typename TWidgetKind<C, W>::TCreate create,
                                  typename TWidgetKind<C, W>::TSync sync) {
  return std::make_unique<TWidgetKind<C, W>>(std::move(create), std::move(sync));
}

// A plain widget of that class with the parent.
template <class W>
W* Plain(QWidget* parent) {
  auto* w = new W(parent);
  w->setFocusPolicy(Qt::ClickFocus);  // Tab is ours: the form's tab order moves the focus
  w->setContextMenuPolicy(Qt::NoContextMenu);
  return w;
}

QString TextOf(const TControl& c) {
  return Caption(c.Text(), *c.Font());
}

QIcon GlyphIcon(const TGlyph* glyph, int numGlyphs) {
  if (!glyph || glyph->Empty()) return {};
  // each is the width of one glyph: a 64-pixel bitmap with 4 glyphs gives 16. A count of 0 or less
  // is taken as 1 so the division stays defined.
  int each = glyph->Width() / std::max(1, numGlyphs);
  return QIcon(QPixmap::fromImage(QtImage(RawImage(glyph->Bitmap(), 0, each, true))));
}

Qt::Alignment HorizontalAlignment(TAlignment a) {
  return a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
}

// Byte offsets of a system text as character offsets of the shown text.
int CharOffset(const std::string& ansi, int bytes, int codePage) {
  bytes = std::clamp(bytes, 0, static_cast<int>(ansi.size()));
  return static_cast<int>(UiText(ansi.substr(0, static_cast<std::size_t>(bytes)), codePage).size());
}

// The list is replaced only when its texts differ, so a resync with the same items does not clear
// and refill the box.
void SetItems(QComboBox& box, const TStrings& items, int codePage) {
  QStringList texts;
  for (int i = 0; i < items.Count(); ++i) texts << UiText(items.Get(i), codePage);
  QStringList shown;
  for (int i = 0; i < box.count(); ++i) shown << box.itemText(i);
  if (shown == texts) return;
  box.clear();
  box.addItems(texts);
}

// The menu bar's top items as last shown: rebuilt only when one of them changed.
struct TBarItem {
  const TMenuItem* item;
  std::string caption;
  bool enabled, visible, checked, opens;
  TShortCut shortCut;
  // Defaulted equality compares every field, so a change in any top item's caption, states,
  // submenu presence or shortcut causes a rebuild.
  bool operator==(const TBarItem&) const = default;
};

// The window of a form: closing it asks the form; a sizeable one reports its new size. A form
// with a main menu has its menu bar above the client area.
class TFormWindow : public QWidget {
 public:
  // With WA_DeleteOnClose off, closing never deletes the widget behind the peer.
  TFormWindow() : QWidget(nullptr, Qt::Window) { setAttribute(Qt::WA_DeleteOnClose, false); }
  QMenuBar* bar = nullptr;
  std::vector<TBarItem> barShown;
  // Where the client area starts: below the menu bar.
  int MenuHeight() const { return bar && !bar->isHidden() ? bar->height() : 0; }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();  // our form decides, and hides the window itself
    if (auto* form = dynamic_cast<TForm*>(ControlOf(this))) form->Close();
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    auto* form = dynamic_cast<TForm*>(ControlOf(this));
    // Size changes made while syncing are ours, and only sizeable forms take the user's size. The
    // menu bar is not client area: a 400-pixel-high window with a 22-pixel bar gives ClientHeight
    // 378.
    if (Syncing() || !form || form->BorderStyle() != bsSizeable) return;
    if (form->ClientWidth() != width()) form->SetClientWidth(width());
    if (form->ClientHeight() != height() - MenuHeight())
      form->SetClientHeight(height() - MenuHeight());
  }
};

// A control that paints itself (the preview's sheet): its picture, scrolled and paged by
// the wheel.
class TPictureWidget : public QWidget {
 public:
  explicit TPictureWidget(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::ClickFocus); }

 protected:
  void paintEvent(QPaintEvent*) override {
    auto* content = dynamic_cast<IPictureContent*>(ControlOf(this));
    if (!content) return;
    QPainter painter(this);
    // The picture is drawn unscaled at the top left on every repaint.
    painter.drawImage(0, 0, QtImage(content->PictureContent()));
  }
  void wheelEvent(QWheelEvent* event) override {
    auto* preview = dynamic_cast<TQRPreview*>(ControlOf(this));
    if (!preview) return;
    // One wheel notch (angle delta 120) moves 60 pixels, and deltas below a notch round to 0. For
    // example, a delta of 240 gives dy 120 and scrolls up by 120.
    int dy = event->angleDelta().y() / 120 * 60;
    int before = preview->VertScrollPos();
    preview->ScrollTo(preview->HorzScrollPos(), before - dy);
    // past the sheet's end the wheel turns the page, as the user's keys do
    if (preview->VertScrollPos() == before && dy != 0) {
      // Scrolling down (dy < 0) that could not move goes to the next page, starting at y 0.
      // Scrolling up goes to the previous page and asks for y 1 << 20 instead.
      int page = preview->PageNumber() + (dy < 0 ? 1 : -1);
      if (page >= 1 && page <= preview->PageCount()) {
        preview->SetPageNumber(page);
        preview->ScrollTo(preview->HorzScrollPos(), dy < 0 ? 0 : 1 << 20);
      }
    }
    update();
  }
};

// A page control: the tabs of its visible pages above the pages, which are its children.
class TPageWidget : public QWidget {
 public:
  explicit TPageWidget(QWidget* parent) : QWidget(parent), tabs(new QTabBar(this)) {
    // The tab bar takes no focus, so keys stay with the controls; the pages are separate child
    // widgets placed by their own geometry.
    tabs->setFocusPolicy(Qt::NoFocus);
    tabs->setDrawBase(false);
    setAutoFillBackground(true);
  }
  QTabBar* tabs;
};

std::vector<TTabSheet*> TabPages(const TPageControl& pc) {
  // Tab bar indexes count only pages with TabVisible, so bar index i is element i of this list,
  // not Pages(i).
  std::vector<TTabSheet*> pages;
  for (int i = 0; i < pc.PageCount(); ++i)
    if (pc.Pages(i)->TabVisible()) pages.push_back(pc.Pages(i));
  return pages;
}

// A group box as the platform draws it: an etched frame through the middle of the caption.
class TGroupWidget : public QWidget {
 public:
  explicit TGroupWidget(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }
  QString title;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Two rectangles one pixel apart, dark then light, draw the etched line. The frame starts half
    // a text line down so the caption's middle sits on it, and the caption's background covers the
    // frame before the text is drawn.
    int half = fontMetrics().height() / 2;
    QRect frame = rect().adjusted(0, half, -1, -1);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(frame.adjusted(1, 1, 0, 0));
    if (title.isEmpty()) return;
    QRect caption(8, 0, fontMetrics().horizontalAdvance(title) + 4, fontMetrics().height());
    p.fillRect(caption, palette().color(QPalette::Window));
    p.setPen(palette().color(isEnabled() ? QPalette::WindowText : QPalette::Dark));
    p.drawText(caption.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
  }
};

// The status bar: one sunken label per panel.
class TStatusWidget : public QWidget {
 public:
  explicit TStatusWidget(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }
  void SetPanels(const std::vector<std::pair<QString, int>>& panels) {
    // All panel labels are recreated on each call. Each panel takes its width plus a 2-pixel gap,
    // and the last takes what is left: widths 100 and 50 in a 300-wide bar give labels at 0 (100
    // wide) and 102 (198 wide).
    qDeleteAll(findChildren<QLabel*>(Qt::FindDirectChildrenOnly));
    int x = 0;
    for (std::size_t i = 0; i < panels.size(); ++i) {
      auto* label = new QLabel(panels[i].first, this);
      label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      int w = i + 1 == panels.size() ? std::max(0, width() - x) : panels[i].second;
      label->setGeometry(x, 2, w, height() - 2);
      label->show();
      x += w + 2;
    }
  }
};

QTreeWidgetItem* TreeItem(TTreeNode& node, int codePage) {
  // Each item stores its node's address under UserRole, which clicks and ExpandAndSelect read
  // back; children are built recursively.
  auto* item = new QTreeWidgetItem(QStringList{UiText(node.Text(), codePage)});
  item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
  for (int i = 0; i < node.Count(); ++i) item->addChild(TreeItem(*node.Item(i), codePage));
  return item;
}

// Runs after all items are in the tree, since Qt only expands an item that belongs to a view.
void ExpandAndSelect(QTreeWidget& tree, QTreeWidgetItem* item, const TTreeView& view) {
  auto* node = reinterpret_cast<TTreeNode*>(item->data(0, Qt::UserRole).value<quintptr>());
  item->setExpanded(node->Expanded());
  if (node == view.Selected()) tree.setCurrentItem(item);
  for (int i = 0; i < item->childCount(); ++i) ExpandAndSelect(tree, item->child(i), view);
}

// The user chose a menu item: its click, as the headless path clicks it.
void ClickMenuItem(TMenuItem& item) {
  Guarded([&] { item.Click(); });
  SyncPending();
}

// The shortcut is shown after a tab, which QMenu draws as a shortcut column, but it is only text:
// Qt never fires it, the form's key path does.
QString MenuText(const TMenuItem& item, int codePage) {
  QString text = UiText(item.Caption(), codePage);
  if (item.ShortCutKey())
    text += u'\t' + QString::fromStdString(ShortCutToText(item.ShortCutKey()));
  return text;
}

void FillWhenOpened(QMenu& menu, TMenuItem& parent, int codePage);

// The visible items below the parent into a menu or menu bar (the menu as the user sees it:
// our items decide; the shortcuts show, our key path runs them).
template <class M>
void AddMenuItems(M& menu, TMenuItem& parent, int codePage) {
  // Items with children become submenus filled on opening, and leaf items become actions whose
  // trigger clicks the item. Only a checked item is made checkable, so an unchecked one shows no
  // check box.
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (!item->Visible()) continue;
    if (item->IsLine()) {
      menu.addSeparator();
      continue;
    }
    if (item->Count() > 0) {
      QMenu* sub = menu.addMenu(MenuText(*item, codePage));
      sub->setEnabled(item->Enabled());
      FillWhenOpened(*sub, *item, codePage);
      continue;
    }
    QAction* action = menu.addAction(MenuText(*item, codePage));
    action->setEnabled(item->Enabled());
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
    // No context object is given, so the connection lasts as long as the action does.
    QObject::connect(action, &QAction::triggered, [item] { ClickMenuItem(*item); });
  }
}

// A sub-menu is filled from our items each time it opens, after its item's click: the
// program sets the states of the items below there, as the system lets it.
void FillWhenOpened(QMenu& menu, TMenuItem& parent, int codePage) {
  // The menu is emptied and refilled on every opening, after the parent's Click, so items the
  // click hides, disables or adds show as they are then.
  QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, &parent, codePage] {
    menu.clear();
    Guarded([&] { parent.Click(); });
    AddMenuItems(menu, parent, codePage);
  });
}

// Only the top level is captured; deeper items are read when their menus open.
std::vector<TBarItem> BarItems(const TMainMenu* menu) {
  std::vector<TBarItem> items;
  if (!menu) return items;
  for (int i = 0; i < menu->Items()->Count(); ++i) {
    const TMenuItem& item = *menu->Items()->Items(i);
    items.push_back({&item, item.Caption(), item.Enabled(), item.Visible(), item.Checked(),
                     item.Count() > 0, item.ShortCutKey()});
  }
  return items;
}

// The form's main menu as the window's menu bar, rebuilt when its top items changed; the
// client area moves below the bar.
void SyncMenuBar(TForm& form, TFormWindow& w) {
  std::vector<TBarItem> items = BarItems(form.Menu());
  // Nothing is done when the top items match those last shown and a bar exists exactly when the
  // form has a menu.
  if (items == w.barShown && (w.bar != nullptr) == (form.Menu() != nullptr)) return;
  w.barShown = items;
  const int before = w.MenuHeight();
  if (!form.Menu()) {
    delete w.bar;
    w.bar = nullptr;
  } else {
    if (!w.bar) {
      w.bar = new QMenuBar(&w);
      w.bar->setNativeMenuBar(false);
    }
    w.bar->clear();
    w.bar->setFont(QtFont(*Screen()->MenuFont()));
    AddMenuItems(*w.bar, *form.Menu()->Items(), FontCodePage(*Screen()->MenuFont()));
    // The bar is as wide as the client area and as high as it prefers to be; that height becomes
    // MenuHeight.
    w.bar->setGeometry(0, 0, form.ClientWidth(), w.bar->sizeHint().height());
    w.bar->show();
  }
  // Child widgets sit at MenuHeight plus their Top, so a bar that appears, vanishes or changes
  // height moves the form's controls.
  if (w.MenuHeight() != before)
    for (TControl* child : form.Controls()) Resync(*child);
}

const std::vector<std::unique_ptr<IWidgetKind>>& Kinds() {
  // Built once. KindOf takes the first kind that matches, and the TControl entry must stay last
  // because it matches every control.
  static const auto kinds = [] {
    std::vector<std::unique_ptr<IWidgetKind>> k;
    k.push_back(Kind<TForm, TFormWindow>(
        [](TForm&, QWidget*) {
          auto* w = new TFormWindow;
          w->setAutoFillBackground(true);
          return w;
        },
        [](TForm& f, TFormWindow& w) {
          w.setWindowTitle(UiText(f.Caption()));
          SyncMenuBar(f, w);
          if (w.bar) w.bar->resize(f.ClientWidth(), w.bar->height());  // as wide as the form
          // Window height is the client height plus the menu bar: ClientHeight 300 with a 22-pixel
          // bar gives 322.
          const int height = f.ClientHeight() + w.MenuHeight();
          // Sizeable forms drop any earlier fixed size so the user can resize them; other forms
          // are fixed at exactly the client size.
          if (f.BorderStyle() == bsSizeable) {
            w.setMinimumSize(0, 0);
            w.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            w.resize(f.ClientWidth(), height);
          } else {
            w.setFixedSize(f.ClientWidth(), height);
          }
          // The position is copied only while the window is hidden, so syncs do not undo the
          // user's moves once it is shown.
          if (!w.isVisible()) w.move(f.Left(), f.Top());
          if (f.Visible() && !w.isVisible()) {
            // Modality is set before show because Qt applies it when a window is shown.
            w.setWindowModality(f.Modal() ? Qt::ApplicationModal : Qt::NonModal);
            w.show();
            w.raise();
            w.activateWindow();
          } else if (!f.Visible() && w.isVisible()) {
            w.hide();
          }
        }));
    k.push_back(Kind<IPictureContent, TPictureWidget>(
        [](IPictureContent&, QWidget* p) { return new TPictureWidget(p); },
        [](IPictureContent&, TPictureWidget& w) { w.update(); }));
    k.push_back(Kind<TLabel, QLabel>([](TLabel&, QWidget* p) { return Plain<QLabel>(p); },
                                     [](TLabel& l, QLabel& w) {
                                       QString text = TextOf(l);
                                       w.setText(l.ShowAccelChar() ? WithoutAccel(text) : text);
                                       // Plain text format stops a caption that looks like markup
                                       // from being rendered as rich text.
                                       w.setTextFormat(Qt::PlainText);
                                       Qt::Alignment v = l.Layout() == tlCenter   ? Qt::AlignVCenter
                                                         : l.Layout() == tlBottom ? Qt::AlignBottom
                                                                                  : Qt::AlignTop;
                                       w.setAlignment(HorizontalAlignment(l.Alignment()) | v);
                                       w.setWordWrap(l.WordWrap());
                                       w.setAutoFillBackground(!l.Transparent());
                                       w.setFocusPolicy(Qt::NoFocus);
                                     }));
    k.push_back(Kind<TMemo, QPlainTextEdit>(
        [](TMemo&, QWidget* p) { return Plain<QPlainTextEdit>(p); },
        [](TMemo& m, QPlainTextEdit& w) {
          QString text = TextOf(m);
          // CR LF becomes LF so the comparison with the widget's text holds; an unchanged text is
          // not set again, which keeps the cursor and the undo history.
          text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
          if (w.toPlainText() != text) w.setPlainText(text);
          w.setLineWrapMode(m.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        }));
    k.push_back(Kind<TSpinEdit, QSpinBox>(
        [](TSpinEdit&, QWidget* p) {
          auto* w = Plain<QSpinBox>(p);
          QObject::connect(w, &QSpinBox::valueChanged, w, [w](int v) {
            UserAction(w, [v](TControl& c) { static_cast<TSpinEdit&>(c).SetValue(v); });
          });
          return w;
        },
        [](TSpinEdit& s, QSpinBox& w) {
          // MinValue and MaxValue both 0 mean no limits, so the box gets the full int range; 1 and
          // 10 limit it to 1..10.
          bool limited = s.MinValue() != 0 || s.MaxValue() != 0;
          w.setRange(limited ? s.MinValue() : INT_MIN, limited ? s.MaxValue() : INT_MAX);
          w.setValue(s.Value());
        }));
    k.push_back(Kind<TCustomEdit, QLineEdit>(
        [](TCustomEdit&, QWidget* p) { return Plain<QLineEdit>(p); },
        [](TCustomEdit& e, QLineEdit& w) {
          std::string text = e.Text();
          // A masked edit shows its EditText rather than Text.
          if (auto* m = dynamic_cast<TMaskEdit*>(&e); m && m->IsMasked()) text = m->EditText();
          int cp = FontCodePage(*e.Font());
          w.setText(UiText(text, cp));
          w.setEchoMode(e.PasswordChar() ? QLineEdit::Password : QLineEdit::Normal);
          w.setFrame(e.BorderStyle() != bsNone);
          // SelStart and SelLength count bytes of the system text and are converted to character
          // positions; with no selection only the caret is placed.
          int start = CharOffset(text, e.SelStart(), cp);
          int end = CharOffset(text, e.SelStart() + e.SelLength(), cp);
          if (end > start)
            w.setSelection(start, end - start);
          else
            w.setCursorPosition(start);
        }));
    k.push_back(Kind<TComboBox, QComboBox>(
        [](TComboBox&, QWidget* p) {
          auto* w = Plain<QComboBox>(p);
          // activated fires only on the user's choice, not on setCurrentIndex, and ChooseItem
          // takes the headless path.
          QObject::connect(w, &QComboBox::activated, w, [w](int index) {
            UserAction(w, [index](TControl& c) { ChooseItem(static_cast<TComboBox&>(c), index); });
          });
          return w;
        },
        [](TComboBox& c, QComboBox& w) {
          int cp = FontCodePage(*c.Font());
          w.setEditable(c.Style() != csDropDownList);
          if (w.lineEdit()) w.lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
          SetItems(w, *c.Items(), cp);
          w.setCurrentIndex(c.ItemIndex());
          // Set after the current index because setCurrentIndex on an editable box replaces the
          // edit text.
          if (w.isEditable()) w.setEditText(UiText(c.Text(), cp));
        }));
    k.push_back(Kind<TCheckBox, QCheckBox>(
        [](TCheckBox&, QWidget* p) {
          auto* w = Plain<QCheckBox>(p);
          // clicked fires only on user clicks, not on setCheckState. The control's click decides
          // the new state, and the resync in UserAction copies it back.
          QObject::connect(w, &QCheckBox::clicked, w,
                           [w] { UserAction(w, [](TControl& c) { ClickControl(c); }); });
          return w;
        },
        [](TCheckBox& c, QCheckBox& w) {
          w.setText(TextOf(c));
          w.setTristate(c.AllowGrayed());
          w.setCheckState(c.State() == cbChecked  ? Qt::Checked
                          : c.State() == cbGrayed ? Qt::PartiallyChecked
                                                  : Qt::Unchecked);
        }));
    k.push_back(Kind<TRadioButton, QRadioButton>(
        [](TRadioButton&, QWidget* p) {
          auto* w = Plain<QRadioButton>(p);
          w->setAutoExclusive(false);  // our group decides which button is checked
          QObject::connect(w, &QRadioButton::clicked, w,
                           [w] { UserAction(w, [](TControl& c) { ClickControl(c); }); });
          return w;
        },
        [](TRadioButton& r, QRadioButton& w) {
          w.setText(TextOf(r));
          w.setChecked(r.Checked());
        }));
    k.push_back(Kind<TButton, QPushButton>(
        [](TButton&, QWidget* p) {
          auto* w = Plain<QPushButton>(p);
          w->setAutoDefault(false);  // Enter goes through the form's dialog keys
          QObject::connect(w, &QPushButton::clicked, w,
                           [w] { UserAction(w, [](TControl& c) { ClickControl(c); }); });
          return w;
        },
        [](TButton& b, QPushButton& w) {
          w.setText(TextOf(b));
          if (auto* bit = dynamic_cast<TBitBtn*>(&b)) {
            QIcon icon = GlyphIcon(bit->Glyph(), bit->NumGlyphs());
            w.setIcon(icon);
            // The icon size is the icon's first available size, so the glyph shows unscaled.
            if (!icon.isNull()) w.setIconSize(icon.availableSizes().value(0));
          }
        }));
    k.push_back(Kind<TSpeedButton, QToolButton>(
        [](TSpeedButton&, QWidget* p) {
          auto* w = Plain<QToolButton>(p);
          w->setCheckable(true);  // shows Down; our button decides it
          w->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
          QObject::connect(w, &QToolButton::clicked, w,
                           [w] { UserAction(w, [](TControl& c) { ClickControl(c); }); });
          return w;
        },
        [](TSpeedButton& b, QToolButton& w) {
          w.setText(TextOf(b));
          QIcon icon = GlyphIcon(b.Glyph(), b.NumGlyphs());
          w.setIcon(icon);
          if (!icon.isNull()) w.setIconSize(icon.availableSizes().value(0));
          // The button shows the icon alone only when it has no text.
          w.setToolButtonStyle(b.Text().empty() ? Qt::ToolButtonIconOnly
                                                : Qt::ToolButtonTextBesideIcon);
          w.setAutoRaise(b.Flat());
          w.setChecked(b.Down());
        }));
    k.push_back(Kind<TToolButton, QToolButton>(
        [](TToolButton&, QWidget* p) {
          auto* w = Plain<QToolButton>(p);
          w->setAutoRaise(true);
          QObject::connect(w, &QToolButton::clicked, w,
                           [w] { UserAction(w, [](TControl& c) { ClickControl(c); }); });
          return w;
        },
        [](TToolButton& b, QToolButton& w) {
          w.setText(TextOf(b));
          // the picture is the tool bar's image of the button's index
          auto* bar = dynamic_cast<TToolBar*>(b.Parent());
          const TBitmap* image =
              bar && bar->Images() ? bar->Images()->Image(b.ImageIndex()) : nullptr;
          w.setIcon(image ? QIcon(QPixmap::fromImage(
                                QtImage(RawImage(*image, 0, bar->Images()->Width(), true))))
                          : QIcon());
          w.setToolButtonStyle(image && b.Text().empty() ? Qt::ToolButtonIconOnly
                                                         : Qt::ToolButtonTextBesideIcon);
          w.setCheckable(b.Style() == tbsCheck);
          w.setChecked(b.Down());
          w.setPopupMode(b.DropdownMenu() ? QToolButton::MenuButtonPopup
                                          : QToolButton::DelayedPopup);
          // The QMenu is created once, the first time the button has a drop-down menu, and belongs
          // to the widget.
          if (b.DropdownMenu() && !w.menu()) {
            // filled from our menu each time it opens, after its OnPopup
            auto* menu = new QMenu(&w);
            QObject::connect(menu, &QMenu::aboutToShow, menu, [&w, menu] {
              menu->clear();
              // The control and its drop-down menu are looked up when the menu opens, since either
              // may have changed since the QMenu was made.
              auto* tb = dynamic_cast<TToolButton*>(ControlOf(&w));
              if (!tb || !tb->DropdownMenu()) return;
              QPoint at = w.mapToGlobal(QPoint(0, w.height()));
              tb->DropdownMenu()->Popup(at.x(), at.y());
              AddMenuItems(*menu, *tb->DropdownMenu()->Items(), FontCodePage(*tb->Font()));
            });
            w.setMenu(menu);
          }
        }));
    k.push_back(
        Kind<TGroupBox, TGroupWidget>([](TGroupBox&, QWidget* p) { return new TGroupWidget(p); },
                                      [](TGroupBox& g, TGroupWidget& w) {
                                        w.title = WithoutAccel(TextOf(g));
                                        w.update();
                                      }));
    k.push_back(Kind<TPanel, QLabel>(
        [](TPanel&, QWidget* p) { return Plain<QLabel>(p); },
        [](TPanel& panel, QLabel& w) {
          w.setText(WithoutAccel(TextOf(panel)));
          w.setAlignment(Qt::AlignCenter);
          w.setAutoFillBackground(true);
          w.setFocusPolicy(Qt::NoFocus);
          // The two bevels map to one frame: none when both are bvNone, otherwise the outer
          // bevel's cut, or the inner one's when the outer is none, with a line at least 1 pixel
          // wide.
          if (panel.BevelOuter() == bvNone && panel.BevelInner() == bvNone) {
            w.setFrameStyle(QFrame::NoFrame);
          } else {
            TBevelCut cut = panel.BevelOuter() != bvNone ? panel.BevelOuter() : panel.BevelInner();
            w.setFrameStyle(QFrame::Panel | (cut == bvLowered ? QFrame::Sunken : QFrame::Raised));
            w.setLineWidth(std::max(1, panel.BevelWidth()));
          }
        }));
    k.push_back(Kind<TPageControl, TPageWidget>(
        [](TPageControl&, QWidget* p) {
          auto* w = new TPageWidget(p);
          // The index counts only visible tabs, matched against TabPages; a click on no tab gives
          // -1, which fails the range check.
          QObject::connect(w->tabs, &QTabBar::tabBarClicked, w, [w](int index) {
            UserAction(w, [index](TControl& c) {
              auto& pc = static_cast<TPageControl&>(c);
              std::vector<TTabSheet*> pages = TabPages(pc);
              if (index >= 0 && index < static_cast<int>(pages.size()))
                pc.SelectTab(pages[static_cast<std::size_t>(index)]);
            });
          });
          return w;
        },
        [](TPageControl& pc, TPageWidget& w) {
          // Tabs are removed or added until the counts match, then every text is rewritten;
          // current stays -1 when the active page has no visible tab.
          std::vector<TTabSheet*> pages = TabPages(pc);
          while (w.tabs->count() > static_cast<int>(pages.size())) w.tabs->removeTab(0);
          while (w.tabs->count() < static_cast<int>(pages.size())) w.tabs->addTab(QString());
          int current = -1;
          for (std::size_t i = 0; i < pages.size(); ++i) {
            w.tabs->setTabText(static_cast<int>(i), TextOf(*pages[i]));
            if (pages[i] == pc.ActivePage()) current = static_cast<int>(i);
          }
          w.tabs->setCurrentIndex(current);
          // The bar is as high as the active page's Top, where the pages begin, or its preferred
          // height when there is no active page, and at least 1 pixel.
          int tabHeight = pc.ActivePage() ? pc.ActivePage()->Top() : w.tabs->sizeHint().height();
          w.tabs->setGeometry(0, 0, pc.Width(), std::max(tabHeight, 1));
          w.tabs->setFont(w.font());
        }));
    k.push_back(Kind<TListView, QTreeWidget>(
        [](TListView&, QWidget* p) {
          auto* w = Plain<QTreeWidget>(p);
          w->setRootIsDecorated(false);
          w->setUniformRowHeights(true);
          QObject::connect(w, &QTreeWidget::itemClicked, w, [w](QTreeWidgetItem* item) {
            // Only the row index is captured, and it is checked against the item count when the
            // action runs.
            int index = w->indexOfTopLevelItem(item);
            UserAction(w, [index](TControl& c) {
              auto& view = static_cast<TListView&>(c);
              if (index >= 0 && index < view.Items()->Count())
                view.SetSelected(view.Items()->Item(index));
              ClickControl(view);
            });
          });
          QObject::connect(w, &QTreeWidget::itemDoubleClicked, w,
                           [w] { UserAction(w, [](TControl& c) { c.DblClick(); }); });
          QObject::connect(w->header(), &QHeaderView::sectionClicked, w, [w](int column) {
            UserAction(w,
                       [column](TControl& c) { static_cast<TListView&>(c).ClickColumn(column); });
          });
          return w;
        },
        [](TListView& view, QTreeWidget& w) {
          if (!view.Items()) return;  // freed before its columns
          int cp = FontCodePage(*view.Font());
          // At least one column, so a view without columns still shows its item captions.
          int columns = std::max(1, view.Columns()->Count());
          w.setColumnCount(columns);
          QStringList headers;
          for (int i = 0; i < view.Columns()->Count(); ++i) {
            headers << UiText(view.Columns()->Items(i)->Caption(), cp);
            w.setColumnWidth(i, view.Columns()->Items(i)->Width());
          }
          w.setHeaderLabels(headers);
          w.setHeaderHidden(view.ViewStyle() != vsReport || !view.ShowColumnHeaders());
          w.setSelectionMode(view.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                                : QAbstractItemView::SingleSelection);
          // Rows are rebuilt from scratch on every sync, and selection is copied row by row.
          w.clear();
          for (int i = 0; i < view.Items()->Count(); ++i) {
            TListItem* item = view.Items()->Item(i);
            QStringList texts{UiText(item->Caption(), cp)};
            for (int s = 0; s < item->SubItems()->Count(); ++s)
              texts << UiText(item->SubItems()->Get(s), cp);
            auto* row = new QTreeWidgetItem(texts);
            w.addTopLevelItem(row);
            row->setSelected(item->Selected());
          }
        }));
    k.push_back(Kind<TTreeView, QTreeWidget>(
        [](TTreeView&, QWidget* p) {
          auto* w = Plain<QTreeWidget>(p);
          w->setHeaderHidden(true);
          QObject::connect(w, &QTreeWidget::itemClicked, w, [w](QTreeWidgetItem* item) {
            // The node pointer is the one TreeItem stored.
            auto* node =
                reinterpret_cast<TTreeNode*>(item->data(0, Qt::UserRole).value<quintptr>());
            UserAction(w, [node](TControl& c) {
              static_cast<TTreeView&>(c).SetSelected(node);
              ClickControl(c);
            });
          });
          return w;
        },
        [](TTreeView& view, QTreeWidget& w) {
          int cp = FontCodePage(*view.Font());
          w.clear();
          for (int i = 0; i < view.Items()->RootCount(); ++i)
            w.addTopLevelItem(TreeItem(*view.Items()->Root(i), cp));
          for (int i = 0; i < w.topLevelItemCount(); ++i)
            ExpandAndSelect(w, w.topLevelItem(i), view);
        }));
    k.push_back(Kind<TStatusBar, TStatusWidget>(
        [](TStatusBar&, QWidget* p) { return new TStatusWidget(p); },
        [](TStatusBar& bar, TStatusWidget& w) {
          int cp = FontCodePage(*bar.Font());
          std::vector<std::pair<QString, int>> panels;
          // A simple bar shows one panel with SimpleText, which SetPanels stretches as the last
          // panel.
          if (bar.SimplePanel()) {
            panels.emplace_back(UiText(bar.SimpleText(), cp), bar.Width());
          } else {
            for (int i = 0; i < bar.Panels()->Count(); ++i)
              panels.emplace_back(UiText(bar.Panels()->Items(i)->Text(), cp),
                                  bar.Panels()->Items(i)->Width());
          }
          w.SetPanels(panels);
        }));
    k.push_back(Kind<TProgressBar, QProgressBar>(
        [](TProgressBar&, QWidget* p) {
          auto* w = Plain<QProgressBar>(p);
          w->setTextVisible(false);
          return w;
        },
        [](TProgressBar& bar, QProgressBar& w) {
          w.setRange(bar.Min(), bar.Max());
          w.setValue(bar.Position());
        }));
    k.push_back(Kind<TDrawGrid, QTableWidget>(
        [](TDrawGrid&, QWidget* p) {
          auto* w = Plain<QTableWidget>(p);
          w->horizontalHeader()->hide();
          w->verticalHeader()->hide();
          w->setEditTriggers(QAbstractItemView::NoEditTriggers);
          QObject::connect(w, &QTableWidget::cellClicked, w, [w](int row, int col) {
            UserAction(w, [row, col](TControl& c) {
              auto& grid = static_cast<TDrawGrid&>(c);
              grid.SetRow(row);
              grid.SetCol(col);
            });
          });
          return w;
        },
        [](TDrawGrid& grid, QTableWidget& w) {
          int cp = FontCodePage(*grid.Font());
          w.setRowCount(grid.RowCount());
          w.setColumnCount(grid.ColCount());
          auto* strings = dynamic_cast<TStringGrid*>(&grid);
          for (int c = 0; c < grid.ColCount(); ++c) {
            w.setColumnWidth(c, grid.ColWidths(c));
            for (int r = 0; r < grid.RowCount(); ++r) {
              // Plain draw grids have no texts, so their cells stay empty; fixed rows and columns
              // get the button-face colour.
              auto* cell = new QTableWidgetItem(strings ? UiText(strings->Cells(c, r), cp) : "");
              if (r < grid.FixedRows() || c < grid.FixedCols())
                cell->setBackground(QtColor(clBtnFace));
              w.setItem(r, c, cell);
            }
          }
          // Every row takes DefaultRowHeight.
          for (int r = 0; r < grid.RowCount(); ++r) w.setRowHeight(r, grid.DefaultRowHeight());
          w.setCurrentCell(grid.Row(), grid.Col());
        }));
    // anything else: a surface in its colour that holds its children
    k.push_back(Kind<TControl, QWidget>(
        [](TControl&, QWidget* p) {
          auto* w = new QWidget(p);
          w->setAutoFillBackground(true);
          return w;
        },
        [](TControl&, QWidget&) {}));
    return k;
  }();
  return kinds;
}

const IWidgetKind& KindOf(TControl& control) {
  for (const auto& kind : Kinds())
    if (kind->Matches(control)) return *kind;
  return *Kinds().back();
}

// ------------------------------------------------------------------------------------------

void ScheduleFlush() {
  // A zero-delay single-shot timer runs SyncPending once control returns to the event loop.
  // flushScheduled keeps repeated changes from queuing more timers until SyncPending clears it.
  TRegistry& r = Registry();
  if (r.flushScheduled) return;
  r.flushScheduled = true;
  QTimer::singleShot(0, [] { SyncPending(); });
}

class TQtPeer final : public IControlPeer {
 public:
  // The peer registers itself at once; its widget is created later, in Realize.
  explicit TQtPeer(TControl& control) : control_(control) { Registry().peers[&control] = this; }

  void Changed(TControl&) override {
    // copied on the next turn of the event loop: a change may come from a part still being
    // made (a list column reports itself before its constructor is done)
    if (widget_) {
      Registry().dirty.insert(&control_);
      return ScheduleFlush();
    }
    // a form is whole when it is shown; a child joins its shown parent once it is whole
    if (auto* form = dynamic_cast<TForm*>(&control_)) {
      // A hidden form gets no widget yet; a later change that finds it Visible realizes it
      // together with its children.
      if (form->Visible()) Realize(nullptr);
      return;
    }
    TWinControl* parent = control_.Parent();
    // A child is queued only when its parent already has a widget; otherwise the parent's Realize
    // creates the child with the rest.
    if (parent && WidgetOf(*parent)) {
      Registry().pending.push_back(&control_);
      ScheduleFlush();
    }
  }

  void Destroyed(TControl&) override {
    TRegistry& r = Registry();
    // Registry entries are removed first so that neither the peer nor the widget can be found
    // again.
    r.peers.erase(&control_);
    r.dirty.erase(&control_);
    if (!widget_) return;
    r.controls.erase(widget_.data());
    widget_->hide();
    // the widget may be the one whose signal is being handled right now
    widget_->deleteLater();
  }

  QWidget* Widget() const { return widget_.data(); }

  // The widget is registered before the children are realized and before Sync, so ControlOf
  // resolves it during both. Children still without widgets are realized under it, and then this
  // control's state is copied.
  void Realize(QWidget* parent) {
    kind_ = &KindOf(control_);
    widget_ = kind_->Create(control_, parent);
    Registry().controls[widget_.data()] = &control_;
    widget_->setObjectName(UiText(control_.Name()));
    if (auto* win = dynamic_cast<TWinControl*>(&control_))
      for (TControl* child : win->Controls())
        if (TQtPeer* peer = PeerOf(*child); peer && !peer->Widget()) peer->Realize(widget_);
    Sync();
  }

  void Sync() {
    // a control on its way out reports the parts it frees: nothing left to show
    if (!widget_ || syncing_ || control_.ComponentState().Contains(csDestroying)) return;
    // syncing_ stops re-entry into the same peer, while the registry count lets UserAction and
    // resizeEvent recognise signals the copy itself causes.
    syncing_ = true;
    ++Registry().syncing;
    try {
      SyncCommon(*widget_);
      kind_->Sync(control_, *widget_);
    } catch (const std::exception&) {
      // a text the widget cannot take leaves it as it was; our object is still right
    }
    // Since the catch is inside, both counters are restored even when a kind's Sync throws a
    // std::exception.
    --Registry().syncing;
    syncing_ = false;
  }

 private:
  void SyncCommon(QWidget& w) {
    if (!dynamic_cast<TForm*>(&control_)) {
      QWidget* parent = control_.Parent() ? WidgetOf(*control_.Parent()) : nullptr;
      // A control moved to another parent takes its widget along.
      if (parent && w.parentWidget() != parent) w.setParent(parent);
      auto* window = dynamic_cast<TFormWindow*>(parent);
      // Children of a form window sit below its menu bar: Top 10 under a 22-pixel bar gives y 32.
      const int clientTop = window ? window->MenuHeight() : 0;
      w.setGeometry(control_.Left(), clientTop + control_.Top(), control_.Width(),
                    control_.Height());
      // A control whose parent has no widget stays hidden.
      w.setVisible(control_.Visible() && parent);
    }
    w.setEnabled(control_.Enabled());
    w.setFont(QtFont(*control_.Font()));
    QPalette palette = w.palette();
    // Background and text colours go into both the active and inactive groups, so they stay the
    // same when the window loses focus; the disabled group keeps Qt's colours.
    QColor back = QtColor(control_.EffectiveColor());
    QColor text = QtColor(control_.Font()->Color());
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::Window, back);
      palette.setColor(group, QPalette::Base, back);
      palette.setColor(group, QPalette::WindowText, text);
      palette.setColor(group, QPalette::Text, text);
      palette.setColor(group, QPalette::ButtonText, text);
    }
    w.setPalette(palette);
    // a hint "short|long" shows its short part
    std::string hint = control_.ShowHint() ? control_.Hint() : std::string();
    // "Save|Save the file" shows "Save"; without a bar, find gives npos and substr keeps the whole
    // hint.
    w.setToolTip(UiText(hint.substr(0, hint.find('|'))));
  }

  TControl& control_;
  const IWidgetKind* kind_ = nullptr;
  // QPointer becomes null if Qt deletes the widget by other means, for example with its parent,
  // and Widget() then returns nullptr.
  QPointer<QWidget> widget_;
  bool syncing_ = false;
};

// Qt's focus follows the active form's FocusedControl; widgets that are hidden or already focused
// are left alone.
void SyncFocus() {
  TForm* form = Screen()->ActiveForm();
  if (!form) return;
  TWinControl* focused = form->FocusedControl();
  QWidget* w = focused ? WidgetOf(*focused) : nullptr;
  if (!w || !w->isVisible() || w->hasFocus()) return;
  // the editable part of a combo or spin box takes the keys' caret
  if (QWidget* proxy = w->focusProxy()) w = proxy;
  if (!w->hasFocus()) w->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void InstallPeers() {
  SetPeerFactory([](TControl& control) -> IControlPeer* { return new TQtPeer(control); });
}

QWidget* WidgetOf(const TControl& control) {
  TQtPeer* peer = PeerOf(control);
  return peer ? peer->Widget() : nullptr;
}

// Walks from the object up through its parents until it finds a registered widget, so a child Qt
// makes inside a widget, such as a combo box's line edit, resolves to the control.
TControl* ControlOf(const QObject* object) {
  const TRegistry& r = Registry();
  for (const QObject* o = object; o; o = o->parent()) {
    if (auto it = r.controls.find(o); it != r.controls.end()) return it->second;
    // a window of its own (a combo box's list) is not part of the control below it
    if (auto* w = qobject_cast<const QWidget*>(o); w && w->isWindow()) return nullptr;
  }
  return nullptr;
}

void SyncPending() {
  TRegistry& r = Registry();
  // Cleared first, so changes made during this flush schedule a new one.
  r.flushScheduled = false;
  std::vector<const TControl*> pending;
  // The queues are swapped out before use, so controls queued while realizing or syncing wait for
  // the next flush instead of changing the containers being walked.
  pending.swap(r.pending);
  for (const TControl* control : pending) {
    TQtPeer* peer = PeerOf(*control);
    // Skips controls that are gone, already realized by a parent's Realize, or without a parent.
    if (!peer || peer->Widget() || !control->Parent()) continue;
    if (QWidget* parent = WidgetOf(*control->Parent())) peer->Realize(parent);
  }
  std::set<const TControl*> dirty;
  dirty.swap(r.dirty);
  // Controls freed since they were marked have no peer any more and are skipped.
  for (const TControl* control : dirty)
    if (TQtPeer* peer = PeerOf(*control)) peer->Sync();
  // menu items report no changes: the bars are compared with them on every turn
  for (TForm* form : Screen()->Forms())
    if (auto* window = dynamic_cast<TFormWindow*>(WidgetOf(*form)); window && window->isVisible())
      SyncMenuBar(*form, *window);
  SyncFocus();
}

// Copies immediately, outside the dirty set; a control without a peer is ignored.
void Resync(TControl& control) {
  if (TQtPeer* peer = PeerOf(control)) peer->Sync();
}

void ShowPopupMenu(TPopupMenu& popup, const QPoint& globalPos) {
  // Popup runs before the items are read, as for tool button drop-downs; the QMenu then runs
  // modally at the point and is destroyed when exec returns.
  popup.Popup(globalPos.x(), globalPos.y());
  QMenu menu;
  AddMenuItems(menu, *popup.Items(), 0);
  menu.exec(globalPos);
}

}  // namespace nv::desktop
