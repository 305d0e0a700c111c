/*
 * Shows each active designer's report in a real window and turns the user's mouse, keys and drops
 * into calls on that designer. A surface draws the report's bands one under another with their
 * printables, and hit-tests clicks against the same geometry. An inspector table lists and sets
 * the inspected component's properties, and a list offers the form's fields for dragging onto
 * bands. Band positions are never stored: BandTops recomputes them from band heights on every
 * paint, click and drop, so drawing, hit-testing and DesignRect always agree. WatchDesigners, run
 * on a timer by the desktop start-up, keeps a map from designer to view in step with the designers
 * that are active and have a report.
 */
#include "platform/desktop/QtDesigner.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <map>
#include <set>

#include "platform/designer/DreamDesigner.h"
#include "platform/desktop/QtInput.h"
#include "platform/desktop/QtPeers.h"
#include "platform/desktop/QtText.h"
#include "platform/report/QRCtrls.h"
#include "platform/report/QuickRpt.h"
#include "platform/report/VRSQLBuilder.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Menus.h"

namespace nv::desktop {

namespace {

// Left inset of every band and the top of the first one; Fit adds it once more below the last
// band.
constexpr int kMargin = 16;  // around the bands
constexpr int kHandle = 6;   // selection handles
// With bands 40 and 100 high, BandTops gives tops 16 and 60 (16 + 40 + 4).
constexpr int kBandGap = 4;  // between bands, where the band's name stands
// What a field dragged from the view's field list carries: the row of the list view item.
constexpr const char* kFieldMime = "application/x-nv-design-field";

// The first TQuickRep among the designer's form components. Every caller returns early or draws
// nothing on nullptr.
TQuickRep* ReportOf(const TDreamDesigner& designer) {
  TForm* form = designer.Form();
  if (!form) return nullptr;
  for (TComponent* c : form->Components())
    if (auto* report = dynamic_cast<TQuickRep*>(c)) return report;
  return nullptr;
}

// The bands' tops on the surface, in the report's order.
std::map<const TQRCustomBand*, int> BandTops(const TQuickRep& report) {
  // Keyed by band pointer: a band outside report.Bands() gets no entry, so BandRect and RectOf
  // give it an empty rect.
  std::map<const TQRCustomBand*, int> tops;
  int y = kMargin;
  for (const TQRCustomBand* band : report.Bands()) {
    tops[band] = y;
    y += band->Height() + kBandGap;
  }
  return tops;
}

// The field list the form's SQL builder offers to drag onto bands; nullptr when it has none.
TListView* FieldListOf(const TDreamDesigner& designer) {
  // Only an enabled builder counts; a disabled one is skipped and later components are still
  // searched.
  TForm* form = designer.Form();
  if (!form) return nullptr;
  for (TComponent* c : form->Components())
    if (auto* builder = dynamic_cast<TVRSQLBuilder*>(c); builder && builder->Enabled)
      return builder->FieldList();
  return nullptr;
}

// A band's room on the surface: the surface's width between the margins, the band's height.
// A band of no height (a voucher without detail rows) has no room: nothing lands on it.
QRect BandRect(const TQRCustomBand& band, const std::map<const TQRCustomBand*, int>& tops,
               int surfaceWidth) {
  auto it = tops.find(&band);
  if (it == tops.end()) return {};
  return QRect(kMargin, it->second, surfaceWidth - 2 * kMargin, band.Height());
}

// Printable coordinates are relative to the band: Left 10 and Top 5 in a band whose top is 60 give
// (26, 65).
QRect RectOf(const TQRPrintable& p, const std::map<const TQRCustomBand*, int>& tops) {
  auto it = tops.find(p.ParentBand());
  if (it == tops.end()) return {};
  return QRect(kMargin + p.Left, it->second + p.Top, p.Width, p.Height);
}

// A label shows its caption and a data field shows "[field]"; any other printable shows its hint,
// or its name when the hint is empty.
QString TextOf(const TQRPrintable& p) {
  if (auto* label = dynamic_cast<const TQRLabel*>(&p)) return UiText(label->Caption);
  if (auto* field = dynamic_cast<const TQRDBText*>(&p))
    return QStringLiteral("[") + UiText(field->DataField) + QStringLiteral("]");
  return UiText(p.Hint.empty() ? p.Name() : p.Hint);
}

// The drawing and editing surface. Changes go to the designer only on release, drop or key press;
// while dragging, only drag_ changes.
class TDesignSurface : public QWidget {
 public:
  explicit TDesignSurface(TDreamDesigner& designer) : designer_(&designer) {
    setObjectName("Surface");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAutoFillBackground(true);
    setAcceptDrops(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }
  // Public so the owning view and DesignRect can reach the designer through the surface.
  TDreamDesigner* designer_;

  // Width is at least 600 and widens to the furthest printable's right edge plus both margins.
  // Height is the margins plus each band's height and gap, so bands 40 and 100 give 16 + 44 + 104
  // + 16 = 180.
  void Fit() {
    TQuickRep* report = ReportOf(*designer_);
    if (!report) return;
    int width = 600, height = kMargin;
    for (const TQRCustomBand* band : report->Bands()) {
      height += band->Height() + kBandGap;
      for (const TQRPrintable* p : band->Printables())
        width = std::max(width, p->Left + p->Width + 2 * kMargin);
    }
    setFixedSize(width, height + kMargin);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    TQuickRep* report = ReportOf(*designer_);
    if (!report) return;
    QPainter painter(this);
    auto tops = BandTops(*report);
    for (const TQRCustomBand* band : report->Bands()) {
      QRect r = BandRect(*band, tops, width());
      painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
      painter.drawRect(r.adjusted(0, 0, -1, -1));
      painter.setFont(QFont());
      painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignTop,
                       UiText(band->Name()));
      // a printable shows within its band only (a band of no height hides its printables);
      // a disabled one is greyed
      painter.setClipRect(r);
      for (const TQRPrintable* p : band->Printables()) {
        QRect pr = Shown(*p, tops);
        painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
        painter.drawRect(pr.adjusted(0, 0, -1, -1));
        painter.setPen(p->Enabled() ? QtColor(p->Font()->Color()) : QColor(Qt::gray));
        painter.setFont(QtFont(*p->Font()));
        Qt::Alignment align = p->Alignment == qr::taCenter         ? Qt::AlignHCenter
                              : p->Alignment == qr::taRightJustify ? Qt::AlignRight
                                                                   : Qt::AlignLeft;
        painter.drawText(pr, align | Qt::AlignVCenter, TextOf(*p));
      }
      // Clipping ends before the next band's outline, and before the handles, which may stick out
      // past a band.
      painter.setClipping(false);
    }
    // Handles are drawn last, over all bands, at the positions Shown gives, so they follow a drag.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (TComponent* c : designer_->Selection())
      if (auto* p = dynamic_cast<TQRPrintable*>(c)) {
        QRect r = Shown(*p, tops);
        // Eight handles: the four corners and the four side midpoints, each a kHandle square
        // centred on its point.
        for (QPoint at : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                          QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom()),
                          QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y())})
          painter.drawRect(at.x() - kHandle / 2, at.y() - kHandle / 2, kHandle, kHandle);
      }
  }

  // A right click opens the context menu. A press within kHandle (Manhattan distance) of an
  // already selected printable's bottom-right corner starts a resize: with the corner at (126,
  // 85), a press at (123, 83) is 5 away and resizes. Pressing a selected printable without Shift
  // or Ctrl keeps the whole selection, so it can be dragged as a group.
  void mousePressEvent(QMouseEvent* event) override {
    setFocus();
    if (event->button() == Qt::RightButton) return ContextMenu(*event);
    start_ = event->position().toPoint();
    drag_ = {};
    TQRPrintable* hit = PrintableAt(start_);
    bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    Guarded([&] {
      if (!hit) {
        if (!adding) designer_->ClearSelection();
        return;
      }
      // ReportOf is not null here, because hit was found through that report.
      QRect r = RectOf(*hit, BandTops(*ReportOf(*designer_)));
      resizing_ =
          designer_->IsSelected(hit) && (start_ - r.bottomRight()).manhattanLength() <= kHandle;
      if (!designer_->IsSelected(hit) || adding) designer_->Select(hit, adding);
      pressed_ = hit;
    });
    update();
  }
  // Only records the offset for Shown; the designer is not touched until release.
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!pressed_) return;
    drag_ = event->position().toPoint() - start_;
    update();
  }
  // A release with no offset is a plain click and changes nothing. One selected printable moves to
  // an absolute position; a larger selection moves by the offset. resizing_ is cleared in every
  // case.
  void mouseReleaseEvent(QMouseEvent* event) override {
    QPoint delta = event->position().toPoint() - start_;
    TQRPrintable* pressed = pressed_;
    pressed_ = nullptr;
    drag_ = {};
    if (pressed && !delta.isNull()) {
      Guarded([&] {
        if (resizing_)
          designer_->ResizeComponent(*pressed, pressed->Width + delta.x(),
                                     pressed->Height + delta.y());
        else if (designer_->Selection().size() == 1)
          designer_->MoveComponent(*pressed, pressed->Left + delta.x(), pressed->Top + delta.y());
        else
          designer_->MoveSelection(delta.x(), delta.y());
      });
    }
    resizing_ = false;
    update();
  }
  // Arrow keys nudge the selection by one pixel. Ctrl+Z and Ctrl+Y undo and redo only when the
  // designer allows it.
  void keyPressEvent(QKeyEvent* event) override {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    Guarded([&] {
      switch (event->key()) {
        case Qt::Key_Z:
          if (ctrl && designer_->CanUndo()) designer_->Undo();
          break;
        case Qt::Key_Y:
          if (ctrl && designer_->CanRedo()) designer_->Redo();
          break;
        case Qt::Key_Delete:
          if (!designer_->Selection().empty()) designer_->DeleteSelection();
          break;
        case Qt::Key_Left:
          designer_->MoveSelection(-1, 0);
          break;
        case Qt::Key_Right:
          designer_->MoveSelection(1, 0);
          break;
        case Qt::Key_Up:
          designer_->MoveSelection(0, -1);
          break;
        case Qt::Key_Down:
          designer_->MoveSelection(0, 1);
          break;
        default:
          // the design form's own keys: its save keys, the designer's stop key
          if (TForm* form = designer_->Form()) PressFormKey(*form, *event);
          break;
      }
    });
    update();
  }

  // A field of the field list over a band: the designer's OnDragOver decides whether it may
  // land there; a drop is the designer's DragDrop, so a refused one changes nothing.
  void dragEnterEvent(QDragEnterEvent* event) override { Drag(*event, dsDragEnter); }
  void dragMoveEvent(QDragMoveEvent* event) override { Drag(*event, dsDragMove); }
  // The designer's answer decides the action: a refused drop is ignored, so Qt reports no drop.
  void dropEvent(QDropEvent* event) override {
    TListView* list = nullptr;
    TQRCustomBand* band = nullptr;
    QPoint at;
    if (!DraggedField(*event, list, band, at)) return event->ignore();
    bool dropped = false;
    Guarded([&] { dropped = designer_->DragDrop(list, *band, at.x(), at.y()); });
    dropped ? event->acceptProposedAction() : event->ignore();
    update();
  }

 private:
  // Shared by enter and move; anything that is not a field over a band is refused without asking
  // the designer.
  void Drag(QDropEvent& event, TDragState state) {
    TListView* list = nullptr;
    TQRCustomBand* band = nullptr;
    QPoint at;
    bool accept = false;
    if (DraggedField(event, list, band, at))
      Guarded([&] { accept = designer_->DragOver(list, *band, at.x(), at.y(), state); });
    accept ? event.acceptProposedAction() : event.ignore();
  }
  // The field list with the dragged item picked, and the band under the point with the point
  // in the band's coordinates; false for anything else.
  bool DraggedField(const QDropEvent& event, TListView*& list, TQRCustomBand*& band,
                    QPoint& at) const {
    if (!event.mimeData()->hasFormat(kFieldMime)) return false;
    list = FieldListOf(*designer_);
    // The row is checked against the list as it is now, since the list may have changed after the
    // drag began.
    const int row = event.mimeData()->data(kFieldMime).toInt();
    if (!list || row < 0 || row >= list->Items()->Count()) return false;
    const QPoint pos = event.position().toPoint();
    band = BandAt(pos);
    if (!band) return false;
    // Into band coordinates: a drop at (50, 70) over the band whose top is 60 gives (34, 10).
    at = pos - QPoint(kMargin, BandTops(*ReportOf(*designer_))[band]);
    // The dragged item is picked in the form's own list before the designer is asked.
    list->SetSelected(list->Items()->Item(row));
    return true;
  }
  // A band of no height has an empty rect, so it is never found here.
  TQRCustomBand* BandAt(QPoint pos) const {
    TQuickRep* report = ReportOf(*designer_);
    if (!report) return nullptr;
    auto tops = BandTops(*report);
    for (TQRCustomBand* band : report->Bands())
      if (BandRect(*band, tops, width()).contains(pos)) return band;
    return nullptr;
  }
  // The designer's pop-up menu (after its OnPopup) over what was clicked, selected first.
  void ContextMenu(const QMouseEvent& event) {
    TQRPrintable* hit = PrintableAt(event.position().toPoint());
    Guarded([&] {
      if (hit && !designer_->IsSelected(hit)) designer_->Select(hit);
      if (TPopupMenu* menu = designer_->PopupMenu())
        ShowPopupMenu(*menu, event.globalPosition().toPoint());
    });
    update();
  }
  // Where a printable shows: a selected one follows the mouse while it is dragged or sized.
  QRect Shown(const TQRPrintable& p, const std::map<const TQRCustomBand*, int>& tops) const {
    QRect r = RectOf(p, tops);
    if (!pressed_ || !designer_->IsSelected(&p)) return r;
    return resizing_ ? r.adjusted(0, 0, drag_.x(), drag_.y()) : r.translated(drag_);
  }
  // Walks each band's printables in reverse, so the one drawn last, which is on top, is hit first.
  // Each rect is widened by half a handle so its bottom-right handle can be grabbed.
  TQRPrintable* PrintableAt(QPoint at) const {
    TQuickRep* report = ReportOf(*designer_);
    if (!report) return nullptr;
    auto tops = BandTops(*report);
    for (const TQRCustomBand* band : report->Bands()) {
      // what the band hides cannot be clicked (the handles reach a little past it)
      if (!BandRect(*band, tops, width()).adjusted(0, 0, kHandle, kHandle).contains(at)) continue;
      for (auto it = band->Printables().rbegin(); it != band->Printables().rend(); ++it)
        if (RectOf(**it, tops).adjusted(0, 0, kHandle / 2, kHandle / 2).contains(at)) return *it;
    }
    return nullptr;
  }

  QPoint start_;
  QPoint drag_;
  TQRPrintable* pressed_ = nullptr;
  bool resizing_ = false;
};

// The inspector: the inspected component's properties; a value edited is set by the designer.
class TInspector : public QTableWidget {
 public:
  // Only column 1 is edited; names in column 0 are enabled but not editable.
  explicit TInspector(TDreamDesigner& designer) : designer_(&designer) {
    setObjectName("Inspector");
    setColumnCount(2);
    setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
      // filling_ keeps Refresh's own setItem calls from being taken as user edits.
      if (filling_ || item->column() != 1 || !designer_->InspectedComponent()) return;
      std::string path = SystemText(this->item(item->row(), 0)->text());
      std::string value = SystemText(item->text());
      Guarded(
          [&] { designer_->SetComponentProperty(*designer_->InspectedComponent(), path, value); });
      // With shown_ empty, the next Refresh sees a difference and rewrites the table with the
      // designer's values, which also reverts a value the designer did not take.
      shown_.clear();  // shown again as the designer has it
    });
  }
  // Skipped while a cell is being edited, so the user's typing is not overwritten. The table is
  // rebuilt only when the property list differs from what it shows.
  void Refresh() {
    if (state() == QAbstractItemView::EditingState) return;
    std::vector<std::pair<std::string, std::string>> properties;
    try {
      if (designer_->InspectedComponent()) properties = designer_->InspectorProperties();
    } catch (const std::exception&) {
      // a component the inspector may not show: an empty list
    }
    if (properties == shown_) return;
    shown_ = properties;
    filling_ = true;
    setRowCount(static_cast<int>(properties.size()));
    for (std::size_t i = 0; i < properties.size(); ++i) {
      auto* name = new QTableWidgetItem(UiText(properties[i].first));
      name->setFlags(Qt::ItemIsEnabled);
      setItem(static_cast<int>(i), 0, name);
      setItem(static_cast<int>(i), 1, new QTableWidgetItem(UiText(properties[i].second)));
    }
    filling_ = false;
  }

 private:
  TDreamDesigner* designer_;
  std::vector<std::pair<std::string, std::string>> shown_;
  bool filling_ = false;
};

// The fields the form's field list offers, to drag onto the bands.
class TFieldListView : public QListWidget {
 public:
  explicit TFieldListView(TDreamDesigner& designer) : designer_(&designer) {
    setObjectName("Fields");
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
  }
  // Captions are added in the form list's order, so a row here is the same row in the form's list.
  void Refresh() {
    QStringList captions;
    if (TListView* list = FieldListOf(*designer_))
      for (int i = 0; i < list->Items()->Count(); ++i)
        captions << UiText(list->Items()->Item(i)->Caption());
    if (captions == shown_) return;
    shown_ = captions;
    clear();
    addItems(captions);
  }

 protected:
  QStringList mimeTypes() const override { return {kFieldMime}; }
  // Carries only the first item's row as decimal text; DraggedField reads it back with toInt.
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
    if (items.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(kFieldMime, QByteArray::number(row(items.first())));
    return data;
  }
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

 private:
  TDreamDesigner* designer_;
  QStringList shown_;
};

// The designer's window: the scrolled surface on the left, and the inspector above the field list
// on the right.
class TDesignView : public QSplitter {
 public:
  explicit TDesignView(TDreamDesigner& designer)
      : surface(new TDesignSurface(designer)),
        inspector(new TInspector(designer)),
        fields(new TFieldListView(designer)) {
    setWindowFlag(Qt::Window);
    setObjectName("Designer");
    if (TForm* form = designer.Form()) setWindowTitle(UiText(form->Caption()));
    auto* scroll = new QScrollArea;
    scroll->setWidget(surface);
    addWidget(scroll);
    // the inspector above the field list, each only when the design offers it
    auto* side = new QSplitter(Qt::Vertical);
    side->addWidget(inspector);
    side->addWidget(fields);
    inspector->setVisible(designer.ShowInspector());
    fields->setVisible(FieldListOf(designer) != nullptr);
    addWidget(side);
    surface->Fit();
    fields->Refresh();
    const int shown = std::min(surface->width() + 24, 900);
    // The side gets 300 pixels when either the inspector or the field list shows, otherwise none.
    const int sideWidth = !inspector->isHidden() || !fields->isHidden() ? 300 : 0;
    setStretchFactor(0, 1);
    setSizes({shown, sideWidth});
    resize(shown + sideWidth, 700);
  }
  void Refresh() {
    surface->Fit();
    surface->update();
    inspector->Refresh();
    fields->Refresh();
    // The field list's visibility follows the builder on each refresh; the inspector's is set
    // once, in the constructor.
    fields->setVisible(FieldListOf(*surface->designer_) != nullptr);
  }
  TDesignSurface* surface;
  TInspector* inspector;
  TFieldListView* fields;

 protected:
  // Closing the window ends the run as the designer's stop key does: the form asks whether to
  // save, and a save refused keeps the run (and the window) going.
  void closeEvent(QCloseEvent* event) override {
    // The window stays open here; once the designer is inactive, WatchDesigners deletes the view
    // on its next turn.
    event->ignore();
    TDreamDesigner& designer = *surface->designer_;
    TForm* form = designer.Form();
    Guarded([&] {
      // Without a form or a stop key, closing just deactivates the designer.
      if (!form || designer.StopKey() == 0) return designer.SetActive(false);
      Word key = 0;
      TShiftState shift;
      ShortCutToKey(designer.StopKey(), key, shift);
      PressKey(*form, key, shift);
    });
  }
};

// QPointer turns null when Qt has deleted the window; WatchDesigners drops such an entry and makes
// a new view if the designer is still active.
std::map<const TDreamDesigner*, QPointer<TDesignView>>& Views() {
  static std::map<const TDreamDesigner*, QPointer<TDesignView>> views;
  return views;
}

}  // namespace

// For each designer that is active and has a report, an existing view is refreshed and a missing
// one is created and shown. Views of any other designer are deleted and removed from the map.
void WatchDesigners() {
  std::set<const TDreamDesigner*> active;
  for (TForm* form : Screen()->Forms())
    for (TComponent* c : form->Components())
      if (auto* d = dynamic_cast<TDreamDesigner*>(c); d && d->Active() && ReportOf(*d))
        active.insert(d);
  auto& views = Views();
  for (auto it = views.begin(); it != views.end();) {
    if (active.count(it->first) && it->second) {
      it->second->Refresh();
      ++it;
      continue;
    }
    // deleteLater deletes the window once control is back in the event loop.
    if (it->second) it->second->deleteLater();
    it = views.erase(it);
  }
  for (const TDreamDesigner* d : active) {
    if (views.count(d)) continue;
    // The set holds const pointers, but the designers were found as non-const components of the
    // forms.
    auto* view = new TDesignView(*const_cast<TDreamDesigner*>(d));
    views[d] = view;
    view->show();
  }
}

// nullptr when the designer has no view, or Qt has already deleted its window.
QWidget* DesignerView(const TDreamDesigner& designer) {
  auto it = Views().find(&designer);
  return it == Views().end() ? nullptr : it->second.data();
}

// In surface coordinates. A band is as wide as the surface of a view showing its report and empty
// when none does; a printable outside a report is empty too.
QRect DesignRect(const TComponent& component) {
  if (auto* band = dynamic_cast<const TQRCustomBand*>(&component)) {
    // as wide as the surface of the view that shows the band's report
    TQuickRep* report = band->ParentReport();
    for (const auto& [designer, view] : Views())
      if (report && view && ReportOf(*designer) == report)
        return BandRect(*band, BandTops(*report), view->surface->width());
    return {};
  }
  auto* p = dynamic_cast<const TQRPrintable*>(&component);
  if (!p || !p->ParentBand() || !p->ParentBand()->ParentReport()) return {};
  return RectOf(*p, BandTops(*p->ParentBand()->ParentReport()));
}

// The centre of DesignRect, which is (0, 0) style empty-rect centre when the component is not
// shown.
QPoint DesignPosition(const TComponent& printable) {
  return DesignRect(printable).center();
}

}  // namespace nv::desktop
