#include "forms/forms_collection.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <algorithm>

#include "forms/run_time_error.h"
#include "forms/text1252.h"
#include "mdi_arrangement.h"

namespace brev::forms {

namespace {

bool SameTextNoCase(std::string_view a, std::string_view b) {
  return QString::compare(ToQt(a), ToQt(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// ---- MdiForm ----

MdiForm::MdiForm(std::string name) : Form(std::move(name)), area_(new QMdiArea) {
  // The client area of the main window is the MDI area; its own control
  // surface (timers and such need none) takes no room.
  Surface()->setFixedHeight(0);
  FrameLayout()->addWidget(area_, 1);
  SetBackColor(0x8000000Cu);  // the application workspace
  QObject::connect(area_, &QMdiArea::subWindowActivated, [this](QMdiSubWindow* window) {
    Form* next = window != nullptr ? dynamic_cast<Form*>(window->widget()) : nullptr;
    if (next == nullptr || next == active_child_) return;
    // Each runs its handler through the one gate.
    if (active_child_) active_child_->RaiseDeactivate();
    active_child_ = next;
    next->RaiseActivate();
  });
}

MdiForm::~MdiForm() = default;

Form* MdiForm::ActiveForm() const {
  QMdiSubWindow* window = area_->activeSubWindow();
  return window != nullptr ? dynamic_cast<Form*>(window->widget()) : nullptr;
}

QSize MdiForm::ClientSize() const { return area_->viewport()->size(); }

void MdiForm::Arrange(int arrangement) {
  // Cascade and tiles place the open windows, Arrange Icons the minimised
  // ones; each window keeps its stacking order, the active one on top.
  const bool icons = arrangement == vbArrangeIcons;
  std::vector<QMdiSubWindow*> windows;
  std::vector<ChildPlace> children;
  for (QMdiSubWindow* window : area_->subWindowList(QMdiArea::StackingOrder)) {
    if (!window->isVisible() || window->isMinimized() != icons) continue;
    if (window->isMaximized()) window->showNormal();
    const auto* form = dynamic_cast<const Form*>(window->widget());
    windows.push_back(window);
    children.push_back({window->geometry(), form == nullptr || form->SizableBorder()});
  }
  const QSize room = ClientSize();
  std::vector<QRect> places;
  if (icons) {
    int left = 0;
    for (const ChildPlace& child : children) {
      places.emplace_back(QPoint(left, room.height() - child.rect.height()), child.rect.size());
      left += child.rect.width();
    }
  } else if (arrangement == vbCascade) {
    // One step is the height of a title bar, so that every title shows.
    const int step = windows.empty() ? 0 : windows.front()->widget()->mapTo(windows.front(), QPoint(0, 0)).y();
    places = CascadePlaces(children, room, std::max(step, 1));
  } else {
    places = TilePlaces(children, room, arrangement == vbTileVertical);
  }
  for (size_t i = 0; i < windows.size(); ++i) windows[i]->setGeometry(places[i]);
  // A window whose Resize sets its own size back against its tile is brought
  // back inside the area, as a fixed one is.
  const bool tiles = !icons && arrangement != vbCascade;
  if (tiles)
    for (QMdiSubWindow* window : windows) window->move(KeptInside(window->geometry(), room).topLeft());
}

// ---- FormsCollection ----

Form& FormsCollection::Item(int index) const {
  if (index < 0 || index >= Count()) throw RunTimeError(kErrSubscript, "Subscript out of range");
  return *forms_[static_cast<size_t>(index)];
}

Form* FormsCollection::FindByTag(std::string_view tag) const {
  for (Form* f : forms_)
    if (SameTextNoCase(f->Tag(), tag)) return f;
  return nullptr;
}

Form* FormsCollection::FindByName(std::string_view name) const {
  for (Form* f : forms_)
    if (SameTextNoCase(f->Name(), name)) return f;
  return nullptr;
}

void FormsCollection::Add(Form* form) {
  forms_.push_back(form);
  if (auto* main = dynamic_cast<MdiForm*>(form); main != nullptr && mdi_main_ == nullptr) mdi_main_ = main;
}

void FormsCollection::Remove(Form* form) {
  std::erase(forms_, form);
  if (mdi_main_ == form) mdi_main_ = nullptr;
}

bool FormsCollection::UnloadAll(int unload_mode) {
  while (!forms_.empty()) {
    if (!forms_.back()->RunUnload(unload_mode)) return false;
  }
  return true;
}

FormsCollection::ModalObserver FormsCollection::SetModalObserver(ModalObserver observer) {
  std::swap(observer, modal_observer_);
  return observer;
}

FormsCollection& Forms() {
  static FormsCollection forms;
  return forms;
}

}  // namespace brev::forms
