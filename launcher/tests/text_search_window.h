// Search by Text as a user works it on a desktop: the window opened from the
// Attachments menu, and searches typed into it while it stays open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop_steps.h"

namespace brev::road {

// What the window says when its database has no full-text index.
inline constexpr const char* kNoFullTextIndex = "does not contain a Tarq database";

// Opens Search by Text from the search program's main window: true once it
// shows, and the database's index has opened.
inline bool OpenTextSearch(const Desktop& desktop) {
  if (!desktop.PickMenu(kSearch, "SearchMenu", "atts", "doctarq")) return false;
  const bool shown = desktop.WaitForForm(kSearch, "frmSearch").has_value();
  EXPECT_EQ(desktop.Ask(kSearch, "TEXTS").find(kNoFullTextIndex), std::string::npos) << Dump(desktop, kSearch);
  return shown;
}

// Searches for the word in the open Search by Text window and waits for the
// engine's answer: a word list other than before that ends in the find's
// final result, and the Search button ready again. The hit list's lines.
inline std::vector<std::string> SearchInOpenWindow(const Desktop& desktop, const std::string& word) {
  const std::vector<std::string> words_before = desktop.Rows(kSearch, "frmSearch", "lstDisplay");
  EXPECT_TRUE(ClickToType(desktop, "frmSearch", "txtSearch", "0")) << desktop.Ask(kSearch, "FOCUS");
  desktop.Keys("ctrl+a");
  desktop.Type(word);
  EXPECT_TRUE(desktop.ClickControl(kSearch, "frmSearch", "cmdall", "0"));
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<std::string> words = desktop.Rows(kSearch, "frmSearch", "lstDisplay");
    const auto search = desktop.Control(kSearch, "frmSearch", "cmdall", "0");
    return words != words_before && RowStartingWith(words, "Final Result:\t") >= 0 && search && search->enabled;
  })) << Dump(desktop, kSearch);
  return desktop.Rows(kSearch, "frmSearch", "lstHitList");
}

}  // namespace brev::road
