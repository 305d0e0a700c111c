#include "platform/desktop/QtDesigner.h"

#include <QHeaderView>
#include <QKeyEvent>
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
#include "platform/desktop/QtText.h"
#include "platform/report/QRCtrls.h"
#include "platform/report/QuickRpt.h"
#include "platform/ui/Forms.h"

namespace nv::desktop {

namespace {

constexpr int kMargin = 16;  // around the bands
constexpr int kHandle = 6;   // selection handles
constexpr int kBandGap = 4;  // between bands, where the band's name stands

TQuickRep* ReportOf(const TDreamDesigner& designer) {
  TForm* form = designer.Form();
  if (!form) return nullptr;
  for (TComponent* c : form->Components())
    if (auto* report = dynamic_cast<TQuickRep*>(c)) return report;
  return nullptr;
}

// The bands' tops on the surface, in the report's order.
std::map<const TQRCustomBand*, int> BandTops(const TQuickRep& report) {
  std::map<const TQRCustomBand*, int> tops;
  int y = kMargin;
  for (const TQRCustomBand* band : report.Bands()) {
    tops[band] = y;
    y += band->Height() + kBandGap;
  }
  return tops;
}

QRect RectOf(const TQRPrintable& p, const std::map<const TQRCustomBand*, int>& tops) {
  auto it = tops.find(p.ParentBand());
  if (it == tops.end()) return {};
  return QRect(kMargin + p.Left, it->second + p.Top, p.Width, p.Height);
}

QString TextOf(const TQRPrintable& p) {
  if (auto* label = dynamic_cast<const TQRLabel*>(&p)) return UiText(label->Caption);
  if (auto* field = dynamic_cast<const TQRDBText*>(&p))
    return QStringLiteral("[") + UiText(field->DataField) + QStringLiteral("]");
  return UiText(p.Hint.empty() ? p.Name() : p.Hint);
}

class TDesignSurface : public QWidget {
 public:
  explicit TDesignSurface(TDreamDesigner& designer) : designer_(&designer) {
    setObjectName("Surface");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }
  TDreamDesigner* designer_;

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
      QRect r(kMargin, tops[band], width() - 2 * kMargin, band->Height());
      painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
      painter.drawRect(r.adjusted(0, 0, -1, -1));
      painter.setFont(QFont());
      painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignTop,
                       UiText(band->Name()));
      for (const TQRPrintable* p : band->Printables()) {
        QRect pr = Shown(*p, tops);
        painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
        painter.drawRect(pr.adjusted(0, 0, -1, -1));
        painter.setPen(QtColor(p->Font()->Color()));
        painter.setFont(QtFont(*p->Font()));
        Qt::Alignment align = p->Alignment == qr::taCenter         ? Qt::AlignHCenter
                              : p->Alignment == qr::taRightJustify ? Qt::AlignRight
                                                                   : Qt::AlignLeft;
        painter.drawText(pr, align | Qt::AlignVCenter, TextOf(*p));
      }
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (TComponent* c : designer_->Selection())
      if (auto* p = dynamic_cast<TQRPrintable*>(c)) {
        QRect r = Shown(*p, tops);
        for (QPoint at : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                          QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom()),
                          QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y())})
          painter.drawRect(at.x() - kHandle / 2, at.y() - kHandle / 2, kHandle, kHandle);
      }
  }

  void mousePressEvent(QMouseEvent* event) override {
    setFocus();
    start_ = event->position().toPoint();
    drag_ = {};
    TQRPrintable* hit = PrintableAt(start_);
    bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    Guarded([&] {
      if (!hit) {
        if (!adding) designer_->ClearSelection();
        return;
      }
      QRect r = RectOf(*hit, BandTops(*ReportOf(*designer_)));
      resizing_ =
          designer_->IsSelected(hit) && (start_ - r.bottomRight()).manhattanLength() <= kHandle;
      if (!designer_->IsSelected(hit) || adding) designer_->Select(hit, adding);
      pressed_ = hit;
    });
    update();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!pressed_) return;
    drag_ = event->position().toPoint() - start_;
    update();
  }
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
          break;
      }
    });
    update();
  }

 private:
  // Where a printable shows: a selected one follows the mouse while it is dragged or sized.
  QRect Shown(const TQRPrintable& p, const std::map<const TQRCustomBand*, int>& tops) const {
    QRect r = RectOf(p, tops);
    if (!pressed_ || !designer_->IsSelected(&p)) return r;
    return resizing_ ? r.adjusted(0, 0, drag_.x(), drag_.y()) : r.translated(drag_);
  }
  TQRPrintable* PrintableAt(QPoint at) const {
    TQuickRep* report = ReportOf(*designer_);
    if (!report) return nullptr;
    auto tops = BandTops(*report);
    for (const TQRCustomBand* band : report->Bands())
      for (auto it = band->Printables().rbegin(); it != band->Printables().rend(); ++it)
        if (RectOf(**it, tops).adjusted(0, 0, kHandle / 2, kHandle / 2).contains(at)) return *it;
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
  explicit TInspector(TDreamDesigner& designer) : designer_(&designer) {
    setObjectName("Inspector");
    setColumnCount(2);
    setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
      if (filling_ || item->column() != 1 || !designer_->InspectedComponent()) return;
      std::string path = SystemText(this->item(item->row(), 0)->text());
      std::string value = SystemText(item->text());
      Guarded(
          [&] { designer_->SetComponentProperty(*designer_->InspectedComponent(), path, value); });
      shown_.clear();  // shown again as the designer has it
    });
  }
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

class TDesignView : public QSplitter {
 public:
  explicit TDesignView(TDreamDesigner& designer)
      : surface(new TDesignSurface(designer)), inspector(new TInspector(designer)) {
    setWindowFlag(Qt::Window);
    setObjectName("Designer");
    if (TForm* form = designer.Form()) setWindowTitle(UiText(form->Caption()));
    auto* scroll = new QScrollArea;
    scroll->setWidget(surface);
    addWidget(scroll);
    if (designer.ShowInspector()) addWidget(inspector);
    surface->Fit();
    const int shown = std::min(surface->width() + 24, 900);
    setStretchFactor(0, 1);
    setSizes({shown, 300});
    resize(shown + (designer.ShowInspector() ? 300 : 0), 700);
  }
  void Refresh() {
    surface->Fit();
    surface->update();
    inspector->Refresh();
  }
  TDesignSurface* surface;
  TInspector* inspector;
};

std::map<const TDreamDesigner*, QPointer<TDesignView>>& Views() {
  static std::map<const TDreamDesigner*, QPointer<TDesignView>> views;
  return views;
}

}  // namespace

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
    if (it->second) it->second->deleteLater();
    it = views.erase(it);
  }
  for (const TDreamDesigner* d : active) {
    if (views.count(d)) continue;
    auto* view = new TDesignView(*const_cast<TDreamDesigner*>(d));
    views[d] = view;
    view->show();
  }
}

QWidget* DesignerView(const TDreamDesigner& designer) {
  auto it = Views().find(&designer);
  return it == Views().end() ? nullptr : it->second.data();
}

QPoint DesignPosition(const TComponent& printable) {
  auto* p = dynamic_cast<const TQRPrintable*>(&printable);
  if (!p || !p->ParentBand() || !p->ParentBand()->ParentReport()) return {};
  return RectOf(*p, BandTops(*p->ParentBand()->ParentReport())).center();
}

}  // namespace nv::desktop
