/*
 * Helpers shared by the pick lists: showing a page of rows in a list view, looking up configured
 * captions, and pointing the record layer at a list's database.
 */
#include "lookups/pick_list_window.h"

#include <algorithm>

#include "app/child_forms.h"
#include "app/search_menu.h"
#include "core/configuration.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/form.h"
#include "forms/keys.h"
#include "forms/ui_services.h"
#include "forms/view_controls.h"

namespace brev::lookups {

std::string ValueAlone(const std::string& value) { return core::TrimRight(value); }

void ShowPageInList(forms::ListView& list, const PageTable& page, const std::string& key_prefix, int first_column,
                    int last_column) {
  // Read before ClearItems, which drops the highlight.
  const int selected = list.SelectedItem();
  list.ClearItems();
  for (int r = 1; r <= page.Rows(); ++r) {
    list.AddItem(ValueAlone(page.Cell(r, first_column)), key_prefix + std::to_string(r));
    for (int c = first_column + 1; c <= last_column; ++c)
      list.SetSubItem(r, c - first_column, ValueAlone(page.Cell(r, c)));
  }
  // Keeps the highlight at its old place where it can: 9 on a page of 4 rows becomes 4, and 0
  // becomes 1.
  if (page.Rows() > 0) list.SetSelectedItem(std::clamp(selected, 1, page.Rows()));
}

std::string ConfiguredCaption(const std::vector<std::string>& captions, int entry) {
  // A negative entry turns into a huge index, so the bound below also gives it an empty caption.
  const size_t at = static_cast<size_t>(entry);
  return at < captions.size() ? captions[at] : "";
}

std::string FileCaption(int entry) { return ConfiguredCaption(core::FileCaptions, entry); }

void ShowFormNameOnCtrlRightClick(int button, int shift, const std::string& name) {
  if (button == forms::vbRightButton && (shift & forms::vbCtrlMask) != 0)
    core::ShowMessage("Form name: " + name, forms::vbOKOnly, "");
}

bool BindListDatabase(int16_t connection, const std::string& where) {
  // Open files are closed before the directory and connection change; open_files then works on the
  // new ones and returns 0 on failure.
  core::GlobalCloseFiles();
  core::db_io_setDirectory(connection, core::DatabaseDir, core::DbPrefix);
  core::db_io_set_connection(connection);
  if (core::open_files() != 0) return true;
  core::ShowMessage("Error occured during open_files. (" + where + ")", forms::vbOKOnly, "");
  return false;
}

}  // namespace brev::lookups
