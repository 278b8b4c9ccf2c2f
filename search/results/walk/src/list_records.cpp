/*
 * Reads the records of the three lists by internal number and turns the record in the file's
 * buffer into text. ReadListRecord fills the buffer; CheckText, AccessWithheld and RowCells then
 * work on whatever record lies there, so a successful read must come first. CheckText makes the
 * text for the word query's re-check and RowCells the cells of a result row. For boxes both also
 * take the contents text, found by the box's internal number.
 */
#include "results/list_records.h"

#include <algorithm>

#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/record_layer.h"
#include "core/unreachable_records.h"
#include "core/rights.h"
#include "core/texts.h"
#include "core/record_category.h"
#include "trimmed_text.h"

namespace brev::results {


namespace {
using core::FieldAt;

std::string Printable(std::string text) {
  core::ReplaceNonPrintable(text, " ");
  return text;
}

// A part number as a number: leading zeros dropped ("0" stays).
std::string PartNumber(const std::string& part) {
  // "007" becomes "7" and "000" becomes "0", while a blank part stays empty.
  std::string text = core::Trim(part);
  size_t first = text.find_first_not_of('0');
  if (first == std::string::npos) return text.empty() ? text : "0";
  return text.substr(first);
}

// A field without a date gives one blank, not an empty cell.
std::string DateCell(const core::FieldDescriptor& date) {
  core::FieldValue value;
  core::GetField(date, value);
  const std::string text = std::holds_alternative<core::Date>(value) ? core::ValueText(value) : std::string();
  return text.empty() ? " " : text;
}

// Modes 'Y' and 'F' take the last title line that is not blank, 'A' joins the lines that are not
// blank with " - ", and other modes take the first description line. The code relies on at least
// four title rows.
std::string FolderTitle(char mode) {
  std::vector<std::string> lines;
  for (const core::FieldDescriptor* line : core::FILE_title_rows) lines.push_back(TrimmedText(*line));
  if (mode == 'Y' || mode == 'F') {
    for (int line = 3; line > 0; --line)
      if (!core::IsBlank(lines[static_cast<size_t>(line)])) return lines[static_cast<size_t>(line)];
    // Lines four to two were blank, so the first is given even if it is blank too.
    return lines[0];
  }
  if (mode == 'A') {
    std::string joined;
    for (const std::string& line : lines) {
      if (core::IsBlank(line)) continue;
      if (!joined.empty()) joined += " - ";
      joined += line;
    }
    return joined;
  }
  return TrimmedText(core::FieldElement(core::FILE_description, 0));
}

// The row of a list's records that holds their internal number (its digits
// written as text), and the key that reads them by it.
const core::FieldDescriptor& InternalNumberRow(ListKind kind) {
  return kind == ListKind::Documents ? core::DOCS_internal_no
         : kind == ListKind::Folders ? core::FILE_internal_no
                                     : core::BOX_internal_no;
}
int16_t InternalNumberKey(ListKind kind) { return kind == ListKind::Documents ? 1 : 2; }

int32_t BoxInternalNumber() { return core::FieldNumber(core::BOX_internal_no); }

}  // namespace

RecordFile ListFileOf(ListKind kind) {
  switch (kind) {
    case ListKind::Documents: return kDocs;
    case ListKind::Folders: return kFile;
    default: return kBox;
  }
}

bool ReadListRecord(ListKind kind, int32_t number) {
  const RecordFile file = ListFileOf(kind);
  if (kind == ListKind::Folders) core::TraceMsg("Internal Number = " + std::to_string(number));
  const core::FieldDescriptor& row = InternalNumberRow(kind);
  // The key is stored as digits, so the number must fill the row's whole length: 42 in a row of
  // eight is "00000042". This overwrites the number of the record that was in the buffer.
  core::SetField(FieldAt(file, row.offset, row.length), core::ZeroPadded(number, row.length));
  core::db_io_read(file, InternalNumberKey(kind), 0);
  // On false the buffer does not hold the wanted record, so callers must test the result before
  // they use any field.
  return core::RecordFound(file);
}

void ReadListRecordsAhead(ListKind kind, int32_t number, int16_t count, const std::function<bool(int32_t&)>& advance) {
  core::db_io_readAhead(ListFileOf(kind), InternalNumberKey(kind), count, [&](int16_t i, char* record) {
    // The first record uses the number passed in, and each later one advances first. The number is
    // a by-value copy, so the caller's own position does not move.
    if (i > 0 && !advance(number)) return false;
    const core::FieldDescriptor& row = InternalNumberRow(kind);
    const std::string digits = core::ZeroPadded(number, row.length);
    std::copy(digits.begin(), digits.end(), record + row.offset);
    return true;
  });
}

// Each kind starts with its own control byte, and a document's author follows a second one. The
// page walk hands the text to the index check, so a change here changes which hits pass.
std::string CheckText(ListKind kind, core::BoxContentTexts& contents) {
  switch (kind) {
    case ListKind::Documents: {
      std::string text = "\x02";
      text += TrimmedText(core::DOCS_abstract);
      text += '\x03';
      text += TrimmedText(core::DOCS_author);
      return text;
    }
    case ListKind::Folders: {
      std::string text = "\x01";
      for (int line = 0; line < 4; ++line) {
        if (line > 0) text += ' ';
        text += TrimmedText(*core::FILE_title_rows[line]);
      }
      for (int line = 0; line < 5; ++line) text += " " + TrimmedText(core::FieldElement(core::FILE_description, line));
      return text;
    }
    default:
      return "\x04" + core::TrimRight(core::FieldText(core::BOX_description)) + " " +
             contents.Whole(BoxInternalNumber());
  }
}

// Parent "G" marks the global search, which withholds hidden records instead of restricted ones.
// Boxes have one test for both cases.
bool AccessWithheld(ListKind kind, const ListLabels& labels) { return AccessWithheld(kind, labels.Parent() == "G"); }

bool AccessWithheld(ListKind kind, bool global) {
  switch (kind) {
    case ListKind::Documents: return global ? core::IsDocumentHidden() : core::IsDocumentRestricted();
    case ListKind::Folders: return global ? core::IsFileHidden() : core::IsFileRestricted();
    default: return core::IsBoxRestricted();
  }
}

bool CategoryColumnShown(ListKind kind) {
  auto flag = [](const std::vector<std::string>& flags, size_t index) {
    // A flag list too short to reach the index counts as not hidden, so the column is shown.
    return index < flags.size() && flags[index] == "Y";
  };
  switch (kind) {
    case ListKind::Documents: return !flag(core::DocumentHideFlags, 27);
    case ListKind::Folders: return !flag(core::FileHideFlags, 15);
    default: return core::BoxCaptions.size() > 23 && !core::IsBlank(core::BoxCaptions[23]);
  }
}


namespace {
// The term's category ID, looked up once per term while a cache is given.
std::string CategoryId(const std::string& term, const RowOptions& options) {
  // The page walk lends a cache for one page and takes the pointer back afterwards; without one,
  // each call looks the term up.
  if (options.category_ids == nullptr) return core::GetRecordCategoryId(term);
  const auto known = options.category_ids->find(term);
  if (known != options.category_ids->end()) return known->second;
  return options.category_ids->emplace(term, core::GetRecordCategoryId(term)).first->second;
}

}  // namespace

std::vector<std::string> RowCells(ListKind kind, const RowOptions& options, core::BoxContentTexts& contents) {
  std::vector<std::string> cells;
  cells.reserve(8);  // the widest row, the documents' with its category
  switch (kind) {
    case ListKind::Documents: {
      const std::string category = TrimmedText(core::DOCS_record_category);
      const bool on_file = options.parent_file_read;
      const std::string flag = TrimmedText(core::DOCS_on_file);
      cells.push_back(DateCell(core::DOCS_date));
      cells.push_back(TrimmedText(core::DOCS_registration));
      cells.push_back(core::FieldNumber(core::DOCS_attachment_count) > 0 ? "\xa7" : " ");
      // The category cell is left out altogether when not shown, so the cells after it move up by
      // one place.
      if (options.show_category) cells.push_back(CategoryId(category, options));
      // The folder cells are filled only if the document's folder was found; otherwise blanks keep
      // the later cells in their columns.
      cells.push_back(on_file ? TrimmedText(core::DOCS_file_no) : " ");
      cells.push_back(on_file ? PartNumber(TrimmedText(core::DOCS_file_part_no)) : " ");
      cells.push_back(TrimmedText(core::DOCS_author) + " / " + Printable(TrimmedText(core::DOCS_abstract)));
      cells.push_back(flag == "Y" ? "Attached" : "Loose");
      break;
    }
    case ListKind::Folders: {
      const std::string category =
          options.show_category ? CategoryId(TrimmedText(core::FILE_title1), options) : std::string();
      cells.push_back(TrimmedText(core::FILE_no));
      cells.push_back("  " + PartNumber(TrimmedText(core::FILE_part_no)));
      // Mode 'F' drops the department and adds the first description line at the end, so the
      // category is the third cell here and the fourth in the other modes.
      if (options.folder_title_mode == 'F') {
        if (options.show_category) cells.push_back(category);
        cells.push_back(FolderTitle('F'));
        cells.push_back(TrimmedText(core::FieldElement(core::FILE_description, 0)));
      } else {
        cells.push_back(TrimmedText(core::FILE_department));
        if (options.show_category) cells.push_back(category);
        cells.push_back(FolderTitle(options.folder_title_mode));
      }
      break;
    }
    default: {
      const std::string other = contents.Whole(BoxInternalNumber());
      cells.push_back(TrimmedText(core::BOX_no));
      cells.push_back(TrimmedText(core::BOX_department));
      if (options.show_category) cells.push_back(CategoryId(TrimmedText(core::BOX_record_category), options));
      // The contents are cut to 200 characters for the row, while CheckText uses them whole.
      cells.push_back(Printable(TrimmedText(core::BOX_description)) + " - " + Printable(other.substr(0, 200)));
      break;
    }
  }
  return cells;
}

}  // namespace brev::results
