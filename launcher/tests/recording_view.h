// A main window stand-in that records what the module supervision changes.
#pragma once

#include <array>

#include "forms/run_time_error.h"
#include "launcher/module_table.h"

namespace brev::launcher::testkit {

// Keeps the state of each module in arrays indexed by module number, which must lie from 0 to
// kModuleCount - 1, as the accesses are not range-checked. Tests read the result through Checked,
// ButtonMarked and the public members.
class RecordingView : public ModuleView {
 public:
  void SetModuleChecked(int index, bool checked) override {
    // Thrown before anything is stored, so the entry keeps its earlier check mark.
    if (fail_checks) throw forms::RunTimeError(forms::kErrObjectNotSet, "Object variable or With block variable not set");
    checked_[index] = checked;
  }
  void SetFunctionMenuEnabled(bool enabled) override { function_enabled = enabled; }
  void SetAdministrationEnabled(bool enabled) override { administration_enabled = enabled; }
  bool ButtonMarked(int index) const override { return marked_[index]; }
  void SetButtonMarked(int index, bool marked) override { marked_[index] = marked; }
  bool ActiveEntryEnabled(int index) const override {
    if (fail_entries) throw forms::RunTimeError(forms::kErrObjectNotSet, "Object variable or With block variable not set");
    return entry_enabled_[index];
  }
  void SetActiveEntryEnabled(int index, bool enabled) override { entry_enabled_[index] = enabled; }
  // Focus changes leave no trace here, so a test cannot tell whether they were asked for.
  void FocusMainWindow() override {}
  void RepositionToWorkspace() override { ++repositions; }

  bool Checked(int index) const { return checked_[index]; }
  // Checking a module's entry, or asking whether its entry is enabled, fails
  // as a control that is gone would.
  bool fail_checks = false, fail_entries = false;
  bool function_enabled = true;
  bool administration_enabled = true;
  int repositions = 0;

 private:
  std::array<bool, kModuleCount> checked_{};
  std::array<bool, kModuleCount> marked_{};
  // Plain {} would start every entry as disabled. The array is filled with true instead, while
  // check marks and button marks start off.
  std::array<bool, kModuleCount> entry_enabled_ = [] {
    std::array<bool, kModuleCount> all{};
    all.fill(true);
    return all;
  }();
};

}  // namespace brev::launcher::testkit
