/*
 * Implements the common controls: tabbed pages, a list view with columns and items, a tree view, a
 * status bar, a progress bar and a tool bar, and registers each one's published properties through
 * NV_PUBLISH. A page control keeps its tab sheets in an ordered pages_ vector. A sheet joins that
 * vector when it is parented to the control, because the InsertControl override calls InsertPage,
 * and leaves it through RemovePage; SetActivePage shows the new page and hides the old one. List
 * and tree items hold raw pointers back to their collection, and through it to the view, so item
 * setters can ask the view's OnChanging handler for permission and then report through OnChange.
 * The tool bar re-flows its children into rows whenever a button's style, caption, font or
 * visibility changes, but not while the form is being loaded.
 */
#include "platform/ui/ComCtrls.h"

#include <algorithm>

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/StdCtrls.h"

namespace nv {

// ---------------------------------------------------------------------------------------
// Pages

NV_PUBLISH(TTabSheet) {
  b.Prop("Caption", &TTabSheet::Caption, &TTabSheet::SetCaption);
  PublishFontColor(b, clBtnFace);
  b.Prop("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(0);
  // PageIndex is not written out, because it is derived from where the sheet stands in the page
  // control's pages_ vector.
  b.Prop("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored(false);
  b.Prop("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true);
  PublishHintPopup(b);
  b.Prop("OnEnter", &TTabSheet::OnEnter, &TTabSheet::OnEnter);
  b.Prop("OnExit", &TTabSheet::OnExit, &TTabSheet::OnExit);
  b.Prop("OnHide", &TTabSheet::OnHide, &TTabSheet::OnHide);
  b.Prop("OnShow", &TTabSheet::OnShow, &TTabSheet::OnShow);
  PublishMouseEvents(b);
}

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  // A sheet starts hidden; it only becomes visible when a page control makes it the active page.
  TControl::SetVisible(false);
}

TTabSheet::~TTabSheet() {
  // The child controls are destroyed first. The sheet then leaves its page control, so pages_
  // never keeps a pointer to a dead sheet, and a new active page is chosen if this one was active.
  DestroyChildControls();
  if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* control) {
  if (control == pageControl_) return;
  // The sheet leaves its old control before it is reparented. It joins the new control through
  // SetParent, whose TPageControl::InsertControl override calls InsertPage; passing null only
  // detaches the sheet.
  if (pageControl_) pageControl_->RemovePage(this);
  SetParent(control);  // the page control's InsertControl takes it as a page
}

void TTabSheet::SetParentComponent(TComponent* parent) {
  // When a sheet is read as the child of a page control, it goes through SetPageControl so that it
  // is registered as a page and not just as a plain child.
  if (auto* pc = dynamic_cast<TPageControl*>(parent))
    SetPageControl(pc);
  else
    TWinControl::SetParentComponent(parent);
}

int TTabSheet::PageIndex() const {
  // Hidden-tab pages count here, so this is the position in pages_, not the tab position; the
  // value is -1 when the sheet has no page control.
  if (!pageControl_) return -1;
  auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index) {
  if (!pageControl_) return;
  auto& pages = pageControl_->pages_;
  // This relies on pageControl_ being set only while the sheet is in pages_. After the erase, the
  // index is clamped to the shortened size: with 3 pages, SetPageIndex(10) clamps to 2 and moves
  // the sheet to the end.
  pages.erase(std::find(pages.begin(), pages.end(), this));
  index = std::clamp(index, 0, static_cast<int>(pages.size()));
  pages.insert(pages.begin() + index, this);
  Changed();
}

int TTabSheet::TabIndex() const {
  // Only pages with visible tabs are counted. For pages A (tab hidden), B and C, C has page index
  // 2 but tab index 1; a hidden tab gives -1.
  if (!pageControl_ || !tabVisible_) return -1;
  int n = 0;
  for (TTabSheet* p : pageControl_->pages_) {
    if (p == this) return n;
    if (p->tabVisible_) ++n;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool v) {
  if (v == tabVisible_) return;
  tabVisible_ = v;
  // The tab is already marked hidden here, so FindNextPage skips this page and returns null when
  // no other tab is visible, which leaves no page active.
  if (!v && pageControl_ && pageControl_->activePage_ == this)
    pageControl_->SetActivePage(pageControl_->FindNextPage(this, true, true));
  Changed();
}

void TTabSheet::TextChanged() {
  // The page control draws the tab captions, so a caption change repaints the control.
  if (pageControl_) pageControl_->Changed();
}

NV_PUBLISH(TPageControl) {
  b.Prop("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
  PublishFontColor(b, clBtnFace);
  b.Prop("Images", &TPageControl::Images, &TPageControl::SetImages);
  b.Prop("MultiLine", &TPageControl::MultiLine, &TPageControl::SetMultiLine).Default(false);
  b.Prop("TabHeight", &TPageControl::TabHeight, &TPageControl::SetTabHeight).Default(0);
  b.Prop("TabPosition", &TPageControl::TabPosition, &TPageControl::SetTabPosition).Default(tpTop);
  PublishHintPopup(b);
  PublishFocusKeys(b, true);
  b.Prop("OnChange", &TPageControl::OnChange, &TPageControl::OnChange);
  b.Prop("OnChanging", &TPageControl::OnChanging, &TPageControl::OnChanging);
  PublishMouseEvents(b);
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
  width_ = 289;
  height_ = 193;
  SetTabStop(true);
}

TPageControl::~TPageControl() {
  DestroyChildControls();
}

void TPageControl::InsertControl(TControl* control) {
  TWinControl::InsertControl(control);
  // Every tab sheet parented here becomes a page, whichever path set its parent.
  if (auto* page = dynamic_cast<TTabSheet*>(control)) InsertPage(page);
}

void TPageControl::InsertPage(TTabSheet* page) {
  // A page that is inserted twice is ignored. The first page becomes active, except while loading,
  // when Loaded chooses the page instead.
  if (std::find(pages_.begin(), pages_.end(), page) != pages_.end()) return;
  pages_.push_back(page);
  page->pageControl_ = this;
  PlacePages();
  if (!activePage_ && !ComponentState().Contains(csLoading)) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  // The successor is found before the erase, because FindNextPage needs this page's position. If
  // it is the only visible tab, the search comes back to the page itself and no page is activated.
  TTabSheet* next = activePage_ == page ? FindNextPage(page, true, true) : activePage_;
  // The page is erased and its pageControl_ cleared before any activation or reparenting, so a
  // nested call back into RemovePage finds nothing left to do.
  pages_.erase(it);
  page->pageControl_ = nullptr;
  if (activePage_ == page) {
    // activePage_ is cleared first, so SetActivePage treats the old page as absent: it neither
    // hides the removed page nor fires its OnHide.
    activePage_ = nullptr;
    if (next != page) SetActivePage(next);
  }
  if (page->Parent() == this) page->SetParent(nullptr);
}

TRect TPageControl::ClientRect() const {
  // The tab strip is TabHeight high, or the font's text height plus 6, inside a 4-pixel border.
  // With a text height of 13 the pages get (4, 23, Width-4, Height-4); the max calls keep right at
  // least left and bottom at least top on a tiny control.
  int tabs = tabHeight_ > 0 ? tabHeight_ : TextHeightOf(*Font()) + 6;
  return Rect(4, tabs + 4, std::max(4, Width() - 4), std::max(tabs + 4, Height() - 4));
}

void TPageControl::PlacePages() {
  TRect r = ClientRect();
  // All pages share the same bounds; only the visible active page shows.
  for (TTabSheet* p : pages_) p->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TPageControl::Resized() {
  PlacePages();
}

void TPageControl::Loaded() {
  TWinControl::Loaded();
  PlacePages();
  // a stored ActivePage was only noted while reading: show it now
  TTabSheet* page = activePage_ ? activePage_ : FindNextPage(nullptr, true, true);
  // Clearing activePage_ and hiding every page lets SetActivePage run in full, so it shows the
  // page and fires OnShow, instead of returning early because the page is already noted as active.
  activePage_ = nullptr;
  for (TTabSheet* p : pages_) p->TControl::SetVisible(false);
  SetActivePage(page);
}

int TPageControl::ActivePageIndex() const {
  return activePage_ ? activePage_->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index) {
  // An index outside 0..PageCount()-1 deactivates all pages, since it passes null.
  SetActivePage(index >= 0 && index < PageCount() ? Pages(index) : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // A page that belongs to another control is ignored. While loading, the page is only recorded;
  // Loaded shows it later. OnChanging and OnChange are not raised here; SelectTab raises them.
  if (page && page->pageControl_ != this) return;
  if (page == activePage_) return;
  if (ComponentState().Contains(csLoading)) {
    activePage_ = page;
    return;
  }
  TTabSheet* old = activePage_;
  // a page that hides while it holds the focus hands it to the page control
  if (old && TControl::ParentForm()) {
    TForm* form = ParentForm();
    if (form->ActiveControl() && old->ContainsControl(form->ActiveControl()) && CanFocus())
      form->FocusControl(this);
  }
  // The new page is shown and brought to front before the old one hides, so the client area is not
  // left empty. OnHide of the old page then fires before OnShow of the new one.
  activePage_ = page;
  if (page) {
    page->SetVisible(true);
    page->BringToFront();
  }
  if (old) {
    old->SetVisible(false);
    old->OnHide(old);
  }
  if (page) page->OnShow(page);
  Changed();
}

bool TPageControl::SelectTab(TTabSheet* page) {
  // This is the user-driven switch. Null, the current page and pages with hidden tabs are refused,
  // and OnChanging can veto the switch by clearing allow.
  if (!page || page == activePage_ || !page->TabVisible()) return false;
  bool allow = true;
  OnChanging(this, allow);
  if (!allow) return false;
  SetActivePage(page);
  OnChange(this);
  return true;
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward,
                                      bool checkTabVisible) const {
  int n = PageCount();
  if (n == 0) return nullptr;
  auto it = std::find(pages_.begin(), pages_.end(), current);
  // A null or unknown current page starts just before index 0 going forward, or at 0 going
  // backward, so the search yields the first or last matching page. The n steps come back to
  // current itself last: with 3 pages and current at index 1, forward tries 2, 0, then 1.
  int start = it == pages_.end() ? (goForward ? n - 1 : 0) : static_cast<int>(it - pages_.begin());
  for (int step = 1; step <= n; ++step) {
    int i = goForward ? (start + step) % n : (start - step + n) % n;
    TTabSheet* p = pages_[static_cast<std::size_t>(i)];
    if (!checkTabVisible || p->TabVisible()) return p;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool goForward) {
  TTabSheet* next = FindNextPage(activePage_, goForward, true);
  // next equals the active page when its tab is the only visible one; in that case nothing
  // changes.
  if (next && next != activePage_) SelectTab(next);
}

void TPageControl::SetImages(TImageList* v) {
  images_ = v;
  // FreeNotification makes the image list report its destruction, and Notification then clears
  // images_. The other image and menu setters below work the same way.
  if (v) v->FreeNotification(this);
}

void TPageControl::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove && component == images_) images_ = nullptr;
}

// ---------------------------------------------------------------------------------------
// List view

NV_PUBLISH(TListColumn) {
  b.Prop("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment).Default(taLeftJustify);
  b.Prop("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize).Default(false);
  b.Prop("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
  b.Prop("Width", &TListColumn::Width, &TListColumn::SetWidth).Default(50);
}

void TListColumn::SetCaption(const std::string& v) {
  if (v == caption_) return;
  caption_ = v;
  Changed(false);
}

void TListColumn::SetWidth(int v) {
  if (v == width_) return;
  width_ = v;
  Changed(false);
}

NV_PUBLISH(TListColumns) {}

TListColumns::TListColumns(TListView* owner) : TCollection(TListColumn::StaticClassInfo(), owner) {}

TListItem::TListItem(TListItems* owner)
    : owner_(owner), subItems_(std::make_unique<TStringList>()) {}

TListItem::~TListItem() = default;

TListView* TListItem::ListView() const {
  // This is null once the item is detached, because the TListItems destructor clears owner_ before
  // deleting the item.
  return owner_ ? owner_->owner_ : nullptr;
}

void TListItem::SetCaption(const std::string& v) {
  if (v == caption_) return;
  TListView* lv = ListView();
  // Unchanged text returns before any event fires. The view's OnChanging handler can veto the
  // change, and a sorted view re-sorts after the caption changes.
  if (lv && !lv->ItemChanging(this, ctText)) return;
  caption_ = v;
  if (lv) {
    lv->ItemChanged(this, ctText);
    lv->SortIfSorted();
  }
}

void TListItem::SetSelected(bool v) {
  if (v == selected_) return;
  TListView* lv = ListView();
  if (lv && !lv->ItemChanging(this, ctState)) return;
  // In single-select mode, the other selected items are cleared directly, without their own
  // OnChanging or OnChange, but each still gets OnSelectItem(false).
  if (v && lv && !lv->MultiSelect())
    for (TListItem* other : owner_->items_)
      if (other != this && other->selected_) {
        other->selected_ = false;
        lv->OnSelectItem(lv, other, false);
      }
  selected_ = v;
  if (lv) {
    // Selecting an item also focuses it; deselecting leaves the focus where it is.
    if (v) lv->itemFocused_ = this;
    lv->ItemChanged(this, ctState);
    lv->OnSelectItem(lv, this, v);
  }
}

bool TListItem::Focused() const {
  TListView* lv = ListView();
  return lv && lv->itemFocused_ == this;
}

void TListItem::SetFocused(bool v) {
  if (TListView* lv = ListView()) {
    // Unfocusing only clears the view's focus when this item holds it.
    if (v)
      lv->itemFocused_ = this;
    else if (lv->itemFocused_ == this)
      lv->itemFocused_ = nullptr;
  }
}

int TListItem::Index() const {
  return owner_ ? owner_->IndexOf(this) : -1;
}

void TListItem::Delete() {
  // Deletion goes through the collection so the view can clear its pointers to the item first.
  if (owner_) owner_->Delete(Index());
}

bool TListItem::EditCaption() {
  TListView* lv = ListView();
  // This only starts an edit by noting the item in editing_. FinishCaptionEdit completes it. A
  // read-only view or an OnEditing veto refuses the edit.
  if (!lv || lv->ReadOnly()) return false;
  bool allow = true;
  lv->OnEditing(lv, this, allow);
  if (!allow) return false;
  lv->editing_ = this;
  return true;
}

NV_PUBLISH(TListItems) {}

TListItems::~TListItems() {
  for (TListItem* item : items_) {
    // owner_ is cleared so the item being deleted can no longer reach the view.
    item->owner_ = nullptr;
    delete item;
  }
}

TListItem* TListItems::Add() {
  return Insert(Count());
}

TListItem* TListItems::Insert(int index) {
  auto* item = new TListItem(this);
  // The index is clamped, so -5 inserts at the front and anything past Count() appends. Inserting
  // raises no view event and does not re-sort.
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, item);
  return item;
}

void TListItems::Delete(int index) {
  // Out-of-range indexes are ignored. The item leaves the vector and the view drops its pointers
  // to it before it is freed.
  if (index < 0 || index >= Count()) return;
  TListItem* item = items_[static_cast<std::size_t>(index)];
  items_.erase(items_.begin() + index);
  if (owner_) owner_->ItemRemoved(item);
  delete item;
}

void TListItems::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

int TListItems::IndexOf(const TListItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

NV_PUBLISH(TListView) {
  b.Prop("Checkboxes", &TListView::Checkboxes, &TListView::SetCheckboxes).Default(false);
  PublishFontColor(b, clWindow);
  b.Prop("ColumnClick", &TListView::ColumnClick, &TListView::SetColumnClick).Default(true);
  b.Prop("Columns", &TListView::Columns, &TListView::SetColumns);
  b.Prop("HideSelection", &TListView::HideSelection, &TListView::SetHideSelection).Default(true);
  b.Prop("LargeImages", &TListView::LargeImages, &TListView::SetLargeImages);
  b.Prop("MultiSelect", &TListView::MultiSelect, &TListView::SetMultiSelect).Default(false);
  b.Prop("ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly).Default(false);
  b.Prop("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect).Default(false);
  b.Prop("ShowColumnHeaders", &TListView::ShowColumnHeaders, &TListView::SetShowColumnHeaders)
      .Default(true);
  b.Prop("SmallImages", &TListView::SmallImages, &TListView::SetSmallImages);
  b.Prop("SortType", &TListView::SortType, &TListView::SetSortType).Default(stNone);
  b.Prop("ViewStyle", &TListView::ViewStyle, &TListView::SetViewStyle).Default(vsIcon);
  PublishHintPopup(b);
  PublishFocusKeys(b, true);
  b.Prop("OnChange", &TListView::OnChange, &TListView::OnChange);
  b.Prop("OnChanging", &TListView::OnChanging, &TListView::OnChanging);
  b.Prop("OnColumnClick", &TListView::OnColumnClick, &TListView::OnColumnClick);
  b.Prop("OnCompare", &TListView::OnCompare, &TListView::OnCompare);
  b.Prop("OnEdited", &TListView::OnEdited, &TListView::OnEdited);
  b.Prop("OnEditing", &TListView::OnEditing, &TListView::OnEditing);
  b.Prop("OnSelectItem", &TListView::OnSelectItem, &TListView::OnSelectItem);
  PublishMouseEvents(b);
}

TListView::TListView(TComponent* owner)
    : TWinControl(owner),
      columns_(new TListColumns(this)),
      items_(std::make_unique<TListItems>(this)) {
  width_ = 250;
  height_ = 150;
  SetColor(clWindow);
  SetTabStop(true);
  // The view repaints whenever the columns collection reports an update.
  columns_->OnUpdate = [this](TCollectionItem*) { Changed(); };
}

TListView::~TListView() {
  // The items are freed before the raw-owned columns collection is deleted.
  items_.reset();
  delete columns_;
}

void TListView::SetViewStyle(TViewStyle v) {
  if (v == viewStyle_) return;
  viewStyle_ = v;
  Changed();
}

void TListView::SetSortType(TSortType v) {
  if (v == sortType_) return;
  sortType_ = v;
  SortIfSorted();
}

void TListView::SortIfSorted() {
  // Sorting is skipped during a sort, when the sort type is not text-based, and while an update
  // batch is open on the items (UpdateCount > 0).
  if (sorting_ || (sortType_ != stText && sortType_ != stBoth) || items_->UpdateCount() > 0) return;
  AlphaSort();
}

void TListView::AlphaSort() {
  if (OnCompare) {
    CustomSort([this](TListItem* a, TListItem* b) {
      int result = 0;
      // The handler gets 0 as its data argument. If it leaves result at 0, the pair counts as
      // equal, and the stable sort keeps their order.
      OnCompare(this, a, b, 0, result);
      return result;
    });
  } else {
    // Letter case decides only between captions equal without it, so exact equals end up
    // side by side (abc, ABC, abc sorts as ABC, abc, abc).
    CustomSort([](TListItem* a, TListItem* b) {
      const int result = CompareText(a->Caption(), b->Caption());
      return result != 0 ? result : a->Caption().compare(b->Caption());
    });
  }
}

void TListView::CustomSort(const std::function<int(TListItem*, TListItem*)>& compare) {
  // sorting_ stops SortIfSorted from starting a nested sort if a caption changes during a
  // comparison. The sort is stable and treats only a negative result as "less", and the view
  // repaints once at the end.
  sorting_ = true;
  std::stable_sort(items_->items_.begin(), items_->items_.end(),
                   [&](TListItem* a, TListItem* b) { return compare(a, b) < 0; });
  sorting_ = false;
  Changed();
}

void TListView::ClickColumn(int index) {
  // Clicks are ignored when ColumnClick is off or the index is not a column.
  if (!columnClick_ || index < 0 || index >= columns_->Count()) return;
  OnColumnClick(this, columns_->Items(index));
}

void TListView::FinishCaptionEdit(TListItem* item, const std::string& text) {
  // OnEdited may rewrite the text before it is stored. SetCaption can still be vetoed by
  // OnChanging, and it does nothing when the text is unchanged.
  editing_ = nullptr;
  std::string s = text;
  OnEdited(this, item, s);
  item->SetCaption(s);
}

TListItem* TListView::Selected() const {
  // The first selected item in list order is returned, even in multi-select mode.
  for (TListItem* item : items_->items_)
    if (item->Selected()) return item;
  return nullptr;
}

void TListView::SetSelected(TListItem* item) {
  if (!item) {
    // A null item deselects every item, each through its own OnChanging and events; a non-null
    // item is added to the selection, and in multi-select mode the others stay selected.
    for (TListItem* i : items_->items_) i->SetSelected(false);
    return;
  }
  item->SetSelected(true);
}

int TListView::SelCount() const {
  return static_cast<int>(std::count_if(items_->items_.begin(), items_->items_.end(),
                                        [](TListItem* i) { return i->Selected(); }));
}

void TListView::ItemChanged(TListItem* item, TItemChange change) {
  OnChange(this, item, change);
  Changed();
}

bool TListView::ItemChanging(TListItem* item, TItemChange change) {
  bool allow = true;
  OnChanging(this, item, change, allow);
  return allow;
}

void TListView::ItemRemoved(TListItem* item) {
  // The view's raw pointers to a removed item are cleared so they cannot dangle.
  if (itemFocused_ == item) itemFocused_ = nullptr;
  if (editing_ == item) editing_ = nullptr;
  Changed();
}

void TListView::SetLargeImages(TImageList* v) {
  largeImages_ = v;
  if (v) v->FreeNotification(this);
}

void TListView::SetSmallImages(TImageList* v) {
  smallImages_ = v;
  if (v) v->FreeNotification(this);
}

void TListView::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == largeImages_) largeImages_ = nullptr;
  if (component == smallImages_) smallImages_ = nullptr;
}

bool TListView::WantsKey(Word key, TShiftState) const {
  // This returns true for the arrow, Home, End, Page Up and Page Down keys; the shift state is not
  // considered.
  return key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_HOME ||
         key == VK_END || key == VK_PRIOR || key == VK_NEXT;
}

// ---------------------------------------------------------------------------------------
// Tree view

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent) : owner_(owner), parent_(parent) {}

TTreeNode::~TTreeNode() {
  // A node owns its children, so deleting a node frees its whole subtree.
  for (TTreeNode* child : children_) delete child;
}

void TTreeNode::SetExpanded(bool v) {
  if (v == expanded_) return;
  TTreeView* tv = owner_ ? owner_->owner_ : nullptr;
  // Only expanding asks OnExpanding and fires OnExpanded; collapsing raises no event. A node with
  // no view changes without any event.
  if (v && tv) {
    bool allow = true;
    tv->OnExpanding(tv, this, allow);
    if (!allow) return;
  }
  expanded_ = v;
  if (v && tv) tv->OnExpanded(tv, this);
}

void TTreeNode::Expand(bool recurse) {
  SetExpanded(true);
  // The children are expanded even if OnExpanding vetoed this node.
  if (recurse)
    for (TTreeNode* c : children_) c->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
  SetExpanded(false);
  if (recurse)
    for (TTreeNode* c : children_) c->Collapse(true);
}

int TTreeNode::Level() const {
  // A root node is level 0 and its child is level 1.
  int level = 0;
  for (TTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

int TTreeNode::Index() const {
  // Root nodes count their position in roots_, all other nodes in their parent's children.
  const auto& siblings = parent_ ? parent_->children_ : owner_->roots_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

bool TTreeNode::Selected() const {
  return owner_ && owner_->owner_ && owner_->owner_->selected_ == this;
}

void TTreeNode::Delete() {
  // This destroys the node, so it must not be used after the call.
  owner_->Delete(this);
}

NV_PUBLISH(TTreeNodes) {}

TTreeNodes::~TTreeNodes() {
  for (TTreeNode* n : roots_) delete n;
}

void TTreeNodes::Flatten(const std::vector<TTreeNode*>& level, std::vector<TTreeNode*>& out) const {
  // The walk is depth-first in pre-order: for A{B, C}, D it gives A, B, C, D. Count and Item
  // rebuild this list on every call, and Item throws std::out_of_range for a bad index.
  for (TTreeNode* n : level) {
    out.push_back(n);
    Flatten(n->children_, out);
  }
}

int TTreeNodes::Count() const {
  std::vector<TTreeNode*> all;
  Flatten(roots_, all);
  return static_cast<int>(all.size());
}

TTreeNode* TTreeNodes::Item(int index) const {
  std::vector<TTreeNode*> all;
  Flatten(roots_, all);
  return all.at(static_cast<std::size_t>(index));
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) {
  // The new node becomes the last sibling of the given node; a null sibling gives a new last root.
  return AddChild(sibling ? sibling->parent_ : nullptr, text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
  return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, void* data) {
  auto* node = new TTreeNode(this, parent);
  node->text_ = text;
  node->data_ = data;
  (parent ? parent->children_ : roots_).push_back(node);
  if (owner_) owner_->Changed();
  return node;
}

void TTreeNodes::Delete(TTreeNode* node) {
  if (!node) return;
  if (owner_ && owner_->selected_) {
    // The walk goes up from the selected node, so the selection is cleared when it is the deleted
    // node or any node inside its subtree. This clearing raises no OnChanging or OnChange.
    for (TTreeNode* p = owner_->selected_; p; p = p->parent_)
      if (p == node) {
        owner_->selected_ = nullptr;
        break;
      }
  }
  auto& siblings = node->parent_ ? node->parent_->children_ : roots_;
  siblings.erase(std::find(siblings.begin(), siblings.end(), node));
  delete node;
  if (owner_) owner_->Changed();
}

void TTreeNodes::Clear() {
  while (!roots_.empty()) Delete(roots_.back());
}

NV_PUBLISH(TTreeView) {
  PublishFontColor(b, clWindow);
  b.Prop("HideSelection", &TTreeView::HideSelection, &TTreeView::SetHideSelection).Default(true);
  b.Prop("Images", &TTreeView::Images, &TTreeView::SetImages);
  b.Prop("ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly).Default(false);
  b.Prop("ShowLines", &TTreeView::ShowLines, &TTreeView::SetShowLines).Default(true);
  b.Prop("ShowRoot", &TTreeView::ShowRoot, &TTreeView::SetShowRoot).Default(true);
  PublishHintPopup(b);
  PublishFocusKeys(b, true);
  b.Prop("OnChange", &TTreeView::OnChange, &TTreeView::OnChange);
  b.Prop("OnChanging", &TTreeView::OnChanging, &TTreeView::OnChanging);
  b.Prop("OnExpanded", &TTreeView::OnExpanded, &TTreeView::OnExpanded);
  b.Prop("OnExpanding", &TTreeView::OnExpanding, &TTreeView::OnExpanding);
  PublishMouseEvents(b);
}

TTreeView::TTreeView(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TTreeNodes>(this)) {
  width_ = 121;
  height_ = 97;
  SetColor(clWindow);
  SetTabStop(true);
}

TTreeView::~TTreeView() {
  // The selection is cleared before the nodes are freed.
  selected_ = nullptr;
  items_.reset();
}

void TTreeView::SetSelected(TTreeNode* node) {
  if (node == selected_) return;
  bool allow = true;
  // OnChanging can veto the change, and null clears the selection.
  OnChanging(this, node, allow);
  if (!allow) return;
  selected_ = node;
  OnChange(this, node);
  Changed();
}

void TTreeView::SetImages(TImageList* v) {
  images_ = v;
  if (v) v->FreeNotification(this);
}

void TTreeView::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove && component == images_) images_ = nullptr;
}

// ---------------------------------------------------------------------------------------
// Status bar, progress bar

NV_PUBLISH(TStatusPanel) {
  b.Prop("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment).Default(taLeftJustify);
  b.Prop("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel).Default(pbLowered);
  b.Prop("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle).Default(psText);
  b.Prop("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
  b.Prop("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).Default(50);
}

void TStatusPanel::SetText(const std::string& v) {
  if (v == text_) return;
  text_ = v;
  Changed(false);
}

void TStatusPanel::SetWidth(int v) {
  if (v == width_) return;
  width_ = v;
  Changed(false);
}

NV_PUBLISH(TStatusPanels) {}

TStatusPanels::TStatusPanels(TStatusBar* owner)
    : TCollection(TStatusPanel::StaticClassInfo(), owner) {}

NV_PUBLISH(TStatusBar) {
  PublishFontColor(b, clBtnFace);
  b.Prop("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
  b.Prop("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
  b.Prop("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
  b.Prop("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(true);
  b.Prop("Align", &TStatusBar::Align, &TStatusBar::SetAlign).Default(alBottom);
  PublishHintPopup(b);
  PublishMouseEvents(b);
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner), panels_(new TStatusPanels(this)) {
  width_ = 200;
  height_ = 19;
  SetAlign(alBottom);
  // The bar repaints whenever a panel reports an update.
  panels_->OnUpdate = [this](TCollectionItem*) { Changed(); };
}

TStatusBar::~TStatusBar() {
  delete panels_;
}

NV_PUBLISH(TProgressBar) {
  b.Prop("Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
  b.Prop("Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
  b.Prop("Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation)
      .Default(pbHorizontal);
  b.Prop("Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
  b.Prop("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth).Default(false);
  b.Prop("Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
  PublishHintPopup(b);
  PublishFocusKeys(b, false);
  PublishMouseEvents(b);
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
  width_ = 150;
  height_ = 16;
}

void TProgressBar::SetMin(int v) {
  min_ = v;
  // Raising Min above Max drags Max along, and the position is clamped again. With range 0..100
  // and position 50, SetMin(120) gives Max 120 and position 120.
  if (max_ < min_) max_ = min_;
  SetPosition(position_);
}

void TProgressBar::SetMax(int v) {
  max_ = v;
  // Lowering Max below Min drags Min down: with Min 0, SetMax(-10) gives Min -10 and position -10.
  if (min_ > max_) min_ = max_;
  SetPosition(position_);
}

void TProgressBar::SetPosition(int v) {
  // The position is clamped into Min..Max, so SetPosition(500) on a 0..100 bar stores 100.
  v = std::clamp(v, min_, max_);
  if (v == position_) return;
  position_ = v;
  Changed();
}

// ---------------------------------------------------------------------------------------
// Tool bar

NV_PUBLISH(TToolButton) {
  b.Prop("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).Default(false);
  b.Prop("Caption", &TToolButton::Caption, &TToolButton::SetCaption);
  b.Prop("Down", &TToolButton::Down, &TToolButton::SetDown).Default(false);
  b.Prop("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
  b.Prop("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false);
  b.Prop("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
  b.Prop("Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
  PublishHintPopup(b);
  PublishMouseEvents(b);
}

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
  width_ = 23;
  height_ = 22;
}

void TToolButton::SetStyle(TToolButtonStyle v) {
  if (v == style_) return;
  style_ = v;
  // Separators and dividers get a fixed width of 8, which ButtonWidthOf then uses as it stands.
  if (v == tbsSeparator || v == tbsDivider) width_ = 8;
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::SetDown(bool v) {
  if (v == down_) return;
  // A grouped button without AllowAllUp cannot be raised directly; it only goes up when another
  // button of its group is pressed.
  if (!v && grouped_ && !allowAllUp_) return;  // one of a group stays down
  down_ = v;
  // The group is every grouped tool button on the same parent. The other buttons are released
  // directly, without their own Changed.
  if (v && grouped_ && Parent())
    for (TControl* c : Parent()->Controls())
      if (auto* other = dynamic_cast<TToolButton*>(c); other && other != this && other->grouped_)
        other->down_ = false;
  Changed();
}

void TToolButton::SetDropdownMenu(TPopupMenu* menu) {
  dropdownMenu_ = menu;
  if (menu) menu->FreeNotification(this);
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == dropdownMenu_) dropdownMenu_ = nullptr;
}

void TToolButton::ClickArrow() {
  if (!dropdownMenu_) return;
  TPoint p = FormOrigin();
  // The menu pops up at the button's FormOrigin point, shifted down by the button's height so it
  // opens below the button.
  dropdownMenu_->Popup(p.X, p.Y + Height());
}

void TToolButton::Click() {
  if (!EffectivelyEnabled()) return;
  // A grouped check button without AllowAllUp is always set down, so clicking the pressed button
  // keeps it down. Otherwise the click toggles it. This happens before OnClick runs.
  if (style_ == tbsCheck) SetDown(!down_ || (grouped_ && !allowAllUp_));
  // A drop-down button with no OnClick handler opens its menu instead of clicking.
  if (style_ == tbsDropDown && !OnClick) {
    ClickArrow();
    return;
  }
  TGraphicControl::Click();
}

void TToolButton::VisibleChanged() {
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::TextChanged() {
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

void TToolButton::FontChanged() {
  TGraphicControl::FontChanged();
  if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

TToolBar* TToolButton::ToolBar() const {
  // This is null when the parent is not a tool bar, which makes the rearrange calls above do
  // nothing.
  return dynamic_cast<TToolBar*>(Parent());
}

NV_PUBLISH(TToolBar) {
  b.Prop("Align", &TToolBar::Align, &TToolBar::SetAlign).Default(alTop);
  b.Prop("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
  b.Prop("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
  b.Prop("Caption", &TToolBar::Caption, &TToolBar::SetCaption);
  PublishFontColor(b, clBtnFace);
  b.Prop("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(false);
  b.Prop("Images", &TToolBar::Images, &TToolBar::SetImages);
  b.Prop("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false);
  PublishHintPopup(b);
  PublishFocusKeys(b, false);
  PublishMouseEvents(b);
}

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
  width_ = 150;
  height_ = 29;
  SetAlign(alTop);
}

void TToolBar::SetButtonWidth(int v) {
  // Width and height have no equality check, so each set rearranges the bar.
  buttonWidth_ = v;
  ArrangeButtons();
}

void TToolBar::SetButtonHeight(int v) {
  buttonHeight_ = v;
  ArrangeButtons();
}

void TToolBar::SetShowCaptions(bool v) {
  if (v == showCaptions_) return;
  showCaptions_ = v;
  ArrangeButtons();
}

void TToolBar::SetImages(TImageList* v) {
  images_ = v;
  if (v) v->FreeNotification(this);
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == opRemove && component == images_) images_ = nullptr;
}

int TToolBar::ButtonCount() const {
  int n = 0;
  for (TControl* c : Controls())
    if (dynamic_cast<TToolButton*>(c)) ++n;
  return n;
}

TToolButton* TToolBar::Buttons(int index) const {
  for (TControl* c : Controls())
    if (auto* b = dynamic_cast<TToolButton*>(c); b && index-- == 0) return b;
  return nullptr;
}

void TToolBar::Loaded() {
  TWinControl::Loaded();
  // ArrangeButtons is skipped while loading, so the loaded children are placed here.
  ArrangeButtons();
}

void TToolBar::InsertControl(TControl* control) {
  TWinControl::InsertControl(control);
  ArrangeButtons();
}

void TToolBar::Resized() {
  TWinControl::Resized();
  ArrangeButtons();
}

int TToolBar::ButtonWidthOf(const TToolButton& button) const {
  if (button.Style() == tbsSeparator || button.Style() == tbsDivider) return button.Width();
  int width = buttonWidth_;
  // a caption shown on the button widens it to the caption and a margin on either side
  if (showCaptions_)
    width = std::max(width, TextWidthOf(*button.Font(), StripHotkey(button.Caption())) + 8);
  // With ButtonWidth 23 and a caption 40 pixels wide, the width is max(23, 48) = 48, and a
  // drop-down style makes it 62.
  return button.Style() == tbsDropDown ? width + 14 : width;
}

void TToolBar::ArrangeButtons() {
  // Buttons and the other controls on the bar (labels, edits, combo boxes) flow left to
  // right in the order they stand; the others keep their size, centred on the button row.
  // An item that no longer fits the row starts the next one, and the bar grows to show its
  // rows. While the bar is read its children come with their places still unset: Loaded
  // arranges.
  if (ComponentState().Contains(csLoading) || arranging_) return;
  // arranging_ blocks re-entry: the SetBounds and SetHeight calls below can lead back here through
  // the Resized and InsertControl overrides.
  arranging_ = true;
  // The children are copied so they can be sorted without reordering Controls().
  std::vector<TControl*> items(Controls().begin(), Controls().end());
  // the order they stand in: row by row, left to right
  auto rowOf = [this](TControl* c) {
    // With ButtonHeight 22, a control at Top 26 falls in row (26-2)/22 = 1. The max calls keep the
    // value non-negative and avoid a division by zero.
    return std::max(0, c->Top() - 2) / std::max(1, buttonHeight_);
  };
  std::stable_sort(items.begin(), items.end(), [&](TControl* a, TControl* b) {
    return std::pair(rowOf(a), a->Left()) < std::pair(rowOf(b), b->Left());
  });
  // Rows start 2 pixels down. An item only wraps when x > 0, so an item wider than the bar still
  // sits alone on its row. With ClientWidth 100 and buttons 46 wide, the third button goes to x 0,
  // row 24.
  int x = 0, row = 2;
  for (TControl* c : items) {
    if (!c->Visible()) continue;
    auto* b = dynamic_cast<TToolButton*>(c);
    int w = b ? ButtonWidthOf(*b) : c->Width();
    if (x > 0 && x + w > ClientWidth()) {
      x = 0;
      row += buttonHeight_;
    }
    if (b)
      b->SetBounds(x, row, w, buttonHeight_);
    else
      c->SetBounds(x, row + std::max(0, (buttonHeight_ - c->Height()) / 2), c->Width(),
                   c->Height());
    x += w;
  }
  // a bar grown for a second row goes back to its own height once one row holds it all
  if (row > 2 && Height() < row + buttonHeight_) {
    // The height from before the first growth is remembered so it can be restored. Two rows at
    // ButtonHeight 22 end at row 24, so the bar grows to 46.
    if (!heightBeforeRows_) heightBeforeRows_ = Height();
    SetHeight(row + buttonHeight_);
  } else if (row == 2 && heightBeforeRows_) {
    SetHeight(heightBeforeRows_);
    heightBeforeRows_ = 0;
  }
  arranging_ = false;
}

}  // namespace nv
