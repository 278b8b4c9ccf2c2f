// Opening a result list from a search form: the search form has just left
// its query in the index library; the list is loaded afresh, told the
// search's criteria through its hidden labels and shown, and the search
// form goes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/form.h"

namespace brev::app {

// One hidden label of a result list: its caption and, where the list reads
// one, its tag.
struct ResultLabel {
  std::string name;
  std::string caption;
  std::optional<std::string> tag;
};

// Unloads the open result lists (UnloadResultForms), loads `list` ("sal0",
// "sdl0" or "BCL0") through the registry of available forms, writes the
// labels in the given order, sets the caption, shows the list modeless and
// unloads `caller`. A list that is not available or lacks a label is a
// forms::RunTimeError for the caller's error trap; what was loaded or
// unloaded by then stays so.
void HandOffToResultList(forms::Form& caller, const std::string& list, const std::vector<ResultLabel>& labels,
                         const std::string& caption);

}  // namespace brev::app
