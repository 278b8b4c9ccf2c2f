/*
 * Keeps one entry for each hooked control, owned by a vector in the order of adding, while a map
 * leads from the folded key to the same entry. Hooking a form builds a key per control and adds
 * what is absent; unhooking builds the same keys again to find what to remove. Vector and map have
 * to change together, since the map holds plain pointers into entries the vector owns. Both
 * colours are remembered for controls and forms hooked later.
 */
#include "controls_registry.h"

#include <algorithm>
#include <exception>

#include "codepage/codepage.h"
#include "forms/run_time_error.h"

namespace brev::hooks {

namespace {

// Storing and looking up must both go through this, or keys differing in case would no longer
// meet.
std::string Fold(std::string_view key) { return codepage::ToLower1252(key); }

}  // namespace

std::unique_ptr<clsControls> CreateControls() { return std::make_unique<ControlsRegistry>(); }

// A plain control txtName with handle 1234 on frmMain gives "frmMain.txtName.0.1234"; array member
// 3 on a form with handle 500 gives "frmMain.txtName.3.500". UnHookForm relies on getting the same
// text as HookForm did, so names and handles must not change in between.
std::string ControlsRegistry::GenerateKey(forms::Form& form, forms::Control& control) {
  // Only members of a control array have an index; every other control is
  // keyed by its own handle, a windowless one by its form's.
  std::optional<int> index = control.Index();
  int32_t handle = form.hWnd();
  if (!index.has_value()) {
    if (std::optional<int32_t> own = control.hWnd()) handle = *own;
  }
  return form.Name() + "." + control.Name() + "." + std::to_string(index.value_or(0)) + "." +
         std::to_string(handle);
}

bool ControlsRegistry::Contains(const std::string& key) const { return by_key_.count(Fold(key)) != 0; }

// Does not look for an existing key; HookForm checks that with Contains before calling.
HookedControl& ControlsRegistry::Add(forms::Control& control, const std::string& key) {
  auto entry = std::make_unique<HookedControl>();
  entry->SetControl(control);
  entry->SetFocusColour(focus_colour_set_ ? focus_colour_ : forms::kColourWhite);
  entry->SetMandatory(false);
  HookedControl& added = *entry;
  std::string folded = Fold(key);
  // The pointer is taken before the entry moves into the vector. It stays good when the vector
  // grows, because the entry itself lives on the heap.
  if (!folded.empty()) by_key_[folded] = entry.get();
  entries_.push_back({std::move(folded), std::move(entry)});
  return added;
}

void ControlsRegistry::HookForm(forms::Form& form) {
  // Nothing here reaches the caller: a step that fails is skipped.
  try {
    if (back_colour_set_) form.SetBackColor(back_colour_);
  } catch (const std::exception&) {
  }
  for (forms::Control* control : form.Controls()) {
    // One try block per control, so a control that fails does not keep the rest of the form from
    // being hooked.
    try {
      std::string key = GenerateKey(form, *control);
      // A key already present keeps its entry, and no second entry is made
      // that would follow the same control's events unseen.
      if (!Contains(key)) Add(*control, key);
      // Also runs for a control whose key was already present, so hooking a form again repaints
      // it.
      if (back_colour_set_ && TakesBackColour(*control)) control->SetBackColor(back_colour_);
    } catch (const std::exception&) {
    }
  }
}

// Builds the keys from the live controls, so it has to run while the form still has them.
void ControlsRegistry::UnHookForm(forms::Form& form) {
  for (forms::Control* control : form.Controls()) Remove(GenerateKey(form, *control));
}

// Takes the entry out of the map and the vector before freeing it, so neither still leads to it
// while it detaches from its control. An unknown key is ignored.
void ControlsRegistry::Remove(const std::string& key) {
  std::string folded = Fold(key);
  auto found = by_key_.find(folded);
  if (found == by_key_.end()) return;
  HookedControl* target = found->second;
  by_key_.erase(found);
  auto it = std::find_if(entries_.begin(), entries_.end(), [target](const Entry& e) { return e.control.get() == target; });
  std::unique_ptr<HookedControl> entry = std::move(it->control);
  entries_.erase(it);
  entry->Free();
}

// Empties from the front, dropping each entry from both containers before it is freed, as Remove
// does.
void ControlsRegistry::Clear() {
  while (!entries_.empty()) {
    std::unique_ptr<HookedControl> entry = std::move(entries_.front().control);
    if (!entries_.front().folded_key.empty()) by_key_.erase(entries_.front().folded_key);
    entries_.erase(entries_.begin());
    entry->Free();
  }
}

void ControlsRegistry::SetFocusColour(forms::Colour colour) {
  focus_colour_ = colour;
  for (Entry& e : entries_) e.control->SetFocusColour(colour);
  focus_colour_set_ = true;
}

void ControlsRegistry::SetBackColour(forms::Colour colour) {
  // Needed beside the colour because 0 is itself a colour, black, and cannot mean "not set".
  back_colour_set_ = true;
  back_colour_ = colour;
}

// Position 1 is entries_[0]. Removing an entry moves the later ones down by one, so a position
// does not identify a control for good.
clsControl& ControlsRegistry::Item(int position) {
  if (position < 1 || position > static_cast<int>(entries_.size()))
    throw forms::RunTimeError(forms::kErrSubscript, "Subscript out of range");
  return *entries_[static_cast<size_t>(position - 1)].control;
}

clsControl& ControlsRegistry::Item(std::string_view key) {
  auto found = by_key_.find(Fold(key));
  if (found == by_key_.end()) throw forms::RunTimeError(forms::kErrInvalidCall, "Invalid procedure call or argument");
  return *found->second;
}

// A snapshot: the registry keeps ownership, and a pointer is dead once its entry is removed.
std::vector<clsControl*> ControlsRegistry::NewEnum() const {
  std::vector<clsControl*> all;
  all.reserve(entries_.size());
  for (const Entry& e : entries_) all.push_back(e.control.get());
  return all;
}

}  // namespace brev::hooks
