// A masked date box for tests: its text, mask, selection and focus.
#pragma once

#include <string>

#include "core/dates.h"

namespace brev::core::testkit {

// Setters store what they are given or count the call, so a test can compare the box afterwards
// with what the date code should have done.
class FakeDateBox : public DateBox {
 public:
  explicit FakeDateBox(std::string text = {}) : text(std::move(text)) {}
  std::string Text() const override { return text; }
  void SetText(const std::string& t) override { text = t; }
  void SetFormatAndMask(const std::string& f, const std::string& m) override {
    format = f;
    mask = m;
    ++mask_sets;
  }
  void Select(int start, int length) override { selection = {start, length}; }
  bool CanTakeFocus() const override { return focusable; }
  void SetFocus() override { ++focus_sets; }

  std::string text, format, mask;
  // A pair of -1 means that nothing was selected yet.
  std::pair<int, int> selection{-1, -1};
  // Set to false to play a box that cannot take the focus.
  bool focusable = true;
  int mask_sets = 0, focus_sets = 0;
};

}  // namespace brev::core::testkit
