// A main window stand-in that records what the module supervision changes.
#pragma once

#include <array>

#include "launcher/module_table.h"

namespace brev::launcher::testkit {

class RecordingView : public ModuleView {
 public:
  void SetModuleChecked(int index, bool checked) override { checked_[index] = checked; }
  void SetFunctionMenuEnabled(bool enabled) override { function_enabled = enabled; }
  void SetAdministrationEnabled(bool enabled) override { administration_enabled = enabled; }
  bool ButtonMarked(int index) const override { return marked_[index]; }
  void SetButtonMarked(int index, bool marked) override { marked_[index] = marked; }
  bool ActiveEntryEnabled(int index) const override { return entry_enabled_[index]; }
  void SetActiveEntryEnabled(int index, bool enabled) override { entry_enabled_[index] = enabled; }
  void FocusMainWindow() override {}
  void RepositionToWorkspace() override { ++repositions; }

  bool Checked(int index) const { return checked_[index]; }
  bool function_enabled = true;
  bool administration_enabled = true;
  int repositions = 0;

 private:
  std::array<bool, kModuleCount> checked_{};
  std::array<bool, kModuleCount> marked_{};
  std::array<bool, kModuleCount> entry_enabled_ = [] {
    std::array<bool, kModuleCount> all{};
    all.fill(true);
    return all;
  }();
};

}  // namespace brev::launcher::testkit
