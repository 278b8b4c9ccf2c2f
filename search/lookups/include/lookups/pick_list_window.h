// What the pick-list windows share beside their pages: painting a page into
// a list view, the form-name message on Ctrl + right click, binding the
// record layer to the list's database at every activation, and turning a
// window maximised inside the main window back into a normal one that fills
// it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/form.h"
#include "lookups/page_table.h"

namespace brev::forms {
class ListView;
}  // namespace brev::forms

namespace brev::lookups {

// A value as a pick list hands it to a box or shows it in a cell: without
// the blanks that pad it to its field's width (in a box they would stand
// selected after the value, to be typed after; a cell cuts them to "...").
std::string ValueAlone(const std::string& value);

// One item per page row, keyed `key_prefix` + row number: item text from
// `first_column`, sub-items from the columns after it up to `last_column`,
// each cell's value alone. The selected position is kept where the page
// still has that row.
void ShowPageInList(forms::ListView& list, const PageTable& page, const std::string& key_prefix, int first_column,
                    int last_column);

// Entry `entry` of a configured caption list, "" past its end.
std::string ConfiguredCaption(const std::vector<std::string>& captions, int entry);

// Entry `entry` of the configured file folder captions, "" past its end.
std::string FileCaption(int entry);

// "Form name: " + name with the right button and Ctrl held.
void ShowFormNameOnCtrlRightClick(int button, int shift, const std::string& name);

// Closes the open database files and opens those of the session's database
// on `connection`; "Error occured during open_files. (<where>)" when they
// cannot be opened. False then.
bool BindListDatabase(int16_t connection, const std::string& where);

}  // namespace brev::lookups
