// The records a matched-records list walks: read by internal number into
// the list file's buffer, the text that re-checks them against the word
// query, the row they show and the access test that may withhold them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/locations.h"
#include "layouts/record_file.h"
#include "results/list_labels.h"

namespace brev::results {


RecordFile ListFileOf(ListKind kind);
// Reads the record by its 8-digit internal number (DOCS key 1, FILE and
// BOX key 2, no lock): true when found.
bool ReadListRecord(ListKind kind, int32_t number);
// Inside a read group, reads ahead the records of up to `count` internal
// numbers for the ReadListRecord calls that follow: `number`, then each
// number `advance` moves it on to while it returns true.
void ReadListRecordsAhead(ListKind kind, int32_t number, int16_t count, const std::function<bool(int32_t&)>& advance);
// The current record's own words, a section per field group (marker
// character = field group + 1). A box's content is read through `contents`,
// which keeps a failed read for the list to tell once.
std::string CheckText(ListKind kind, core::BoxContentTexts& contents);
// True when the user may not see the current record: the global search's
// test under `parent` "G", else the user's own (boxes: always the user's).
bool AccessWithheld(ListKind kind, const ListLabels& labels);
// The same with the labels' answer to "global search?" read beforehand.
bool AccessWithheld(ListKind kind, bool global_search);

// What shapes a row.
struct RowOptions {
  bool show_category = true;  // the "RC ID" cell
  char folder_title_mode = 'N';
  bool parent_file_read = false;  // documents: ReadParentFile found the document on file
  // Category IDs already looked up, by term (nullptr: look each one up).
  std::map<std::string, std::string>* category_ids = nullptr;
};
// The current record's cells, in column order (a box's content read as
// CheckText reads it).
std::vector<std::string> RowCells(ListKind kind, const RowOptions& options, core::BoxContentTexts& contents);

// Whether the configuration shows the "RC ID" column of the list.
bool CategoryColumnShown(ListKind kind);

}  // namespace brev::results
