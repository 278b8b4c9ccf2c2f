// The loaded forms of the program, in load order, and the MDI main window.
#pragma once

#include <QPointer>
#include <QSize>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/form.h"

class QMdiArea;

namespace brev::forms {

inline constexpr int vbCascade = 0;
inline constexpr int vbTileHorizontal = 1;
inline constexpr int vbTileVertical = 2;
inline constexpr int vbArrangeIcons = 3;

// The program's main window; the forms marked MdiChild show inside it.
class MdiForm : public Form {
 public:
  explicit MdiForm(std::string name);
  ~MdiForm() override;
  QMdiArea* Area() const { return area_; }
  // The active child form, or nullptr.
  Form* ActiveForm() const;
  // Cascade, tiles (vbTileHorizontal: one above the other) or the minimised
  // windows in a row at the bottom. Windows keep a fixed border's size.
  void Arrange(int arrangement);
  // The room its child windows have, in pixels.
  QSize ClientSize() const;

 private:
  QMdiArea* area_;
  QPointer<Form> active_child_;
};

class FormsCollection {
 public:
  int Count() const { return static_cast<int>(forms_.size()); }
  // Position from 0 in load order.
  Form& Item(int index) const;
  auto begin() const { return forms_.begin(); }
  auto end() const { return forms_.end(); }
  // The first loaded form whose Tag (or Name) equals `text` without regard to case.
  Form* FindByTag(std::string_view tag) const;
  Form* FindByName(std::string_view name) const;
  MdiForm* MdiMain() const { return mdi_main_; }

  // Creates a form, adds it to the collection and runs its Form_Load. When
  // Form_Load unloads the form again, the form stays valid (IsLoaded false)
  // until control returns to the event loop.
  template <class T, class... A>
  T& Load(A&&... args) {
    T* form = new T(std::forward<A>(args)...);
    Add(form);
    form->RunLoad();
    return *form;
  }

  // Unloads every form, the most recently loaded first; false when one refused.
  bool UnloadAll(int unload_mode = vbFormCode);

  // Called with every form that is shown modal, once its modal loop runs; the
  // test harness answers modal forms through it. Returns the previous observer.
  using ModalObserver = std::function<void(Form&)>;
  ModalObserver SetModalObserver(ModalObserver observer);
  const ModalObserver& Observer() const { return modal_observer_; }

  // Used by the runtime.
  void Add(Form* form);
  void Remove(Form* form);

 private:
  std::vector<Form*> forms_;
  MdiForm* mdi_main_ = nullptr;
  ModalObserver modal_observer_;
};

FormsCollection& Forms();

template <class T, class... A>
T& Load(A&&... args) {
  return Forms().Load<T>(std::forward<A>(args)...);
}

}  // namespace brev::forms
