// Test harness for forms: an offscreen Qt application, scripted UI services,
// and user actions by control name (click, type, focus, keys).
//
//   brev::forms::testing::Harness h;
//   auto& form = h.Load<FileSearch>();
//   h.Type(form, "FileNo", "A1");
//   h.Ui().QueueAnswer(vbYes);
//   h.Click(form, "cmdFind");
//   EXPECT_EQ(h.Ui().Prompts(), ...);
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>

#include "forms/control.h"
#include "forms/form.h"
#include "forms/forms_collection.h"
#include "forms/scripted_ui_services.h"

namespace brev::forms::testing {

// Makes sure a QApplication exists (offscreen unless QT_QPA_PLATFORM says otherwise).
void EnsureApplication();

// A form across user actions that may unload it. Those actions let
// deferred deletions run (Process), so a reference to a form they unloaded
// dangles; the watch answers for the form whether or not it is gone yet.
class FormWatch {
 public:
  explicit FormWatch(Form& form) : form_(&form) {}
  bool Loaded() const { return form_ != nullptr && form_->IsLoaded(); }

 private:
  QPointer<Form> form_;
};

class Harness {
 public:
  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  ScriptedUiServices& Ui() { return *ui_; }

  template <class T, class... A>
  T& Load(A&&... args) {
    return Forms().Load<T>(std::forward<A>(args)...);
  }

  // Runs `script` when a form of that name is shown modal. A modal form still
  // open after its script (or without one) is unloaded and listed in
  // UnansweredModals(), so that no test waits.
  void OnModal(std::string form_name, std::function<void(Form&)> script);
  const std::vector<std::string>& UnansweredModals() const { return unanswered_; }
  // Errors thrown by modal scripts (they run inside the modal loop).
  const std::vector<std::string>& ScriptErrors() const { return script_errors_; }

  // Throws std::logic_error when the form has no such control.
  Control& Find(Form& form, std::string_view name, std::optional<int> index = {});

  // Shows the form (when hidden) and makes it the active window.
  void Activate(Form& form);
  // Clicks as the user would: buttons, check and option boxes, labels,
  // pictures with the mouse; menu items by choosing them.
  void Click(Form& form, std::string_view name, std::optional<int> index = {});
  // Gives the control the focus.
  void Focus(Form& form, std::string_view name, std::optional<int> index = {});
  // Focuses the control and types the text (Windows-1252 bytes) key by key.
  void Type(Form& form, std::string_view name, std::string_view text, std::optional<int> index = {});
  // Presses one key on the focused control (after giving it the focus).
  void Key(Form& form, std::string_view name, int qt_key, int qt_modifiers = 0, std::optional<int> index = {});
  // Drops `source` (a control of any loaded form) on the control, as the
  // user's drag would end: the target raises DragDrop.
  void Drop(Form& form, std::string_view name, Control& source, std::optional<int> index = {});
  std::string Text(Form& form, std::string_view name, std::optional<int> index = {});
  // Lets pending events run (deferred deletions included).
  void Process();

 private:
  ScriptedUiServices* ui_;
  std::unique_ptr<UiServices> previous_ui_;
  FormsCollection::ModalObserver previous_observer_;
  std::map<std::string, std::function<void(Form&)>> modal_scripts_;
  std::vector<std::string> unanswered_;
  std::vector<std::string> script_errors_;
};

}  // namespace brev::forms::testing
