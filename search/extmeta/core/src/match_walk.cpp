/*
 * Turns the record numbers a search found into pages of result rows. The constructor takes the
 * numbers in, Sort can put them in key order, Next follows whichever order is in force, and Fill
 * reads records along that walk and builds cells for those that may be shown. Cells are built from
 * the fields of the record read last, so ReadShown has to come directly before RowCells. The
 * number 0 means both the place before the first entry and the end of the walk.
 */
#include "extmeta/match_walk.h"

#include <cstdio>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/locations.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/texts.h"
#include "results/list_records.h"
#include "results/sorted_view.h"

namespace brev::extmeta {
namespace {

std::string Text(const core::FieldDescriptor& field) { return core::TrimRight(core::FieldText(field)); }

// A part number as its numeric value ("0" for a blank part).
std::string PartValue(const std::string& part) {
  // Works on the text, so a long part number cannot overflow: "007" gives "7" and "000" gives "0".
  const std::string text = core::Trim(part);
  const size_t first = text.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  return text.substr(first);
}

std::string DocumentDate() {
  core::FieldValue value;
  core::GetField(core::DOCS_date, value);
  const std::string text = std::holds_alternative<core::Date>(value) ? core::ValueText(value) : std::string();
  return text.empty() ? " " : text;
}

std::string FolderTitle(char mode) {
  std::vector<std::string> levels;
  for (const core::FieldDescriptor* level : core::FILE_title_rows) levels.push_back(Text(*level));
  if (mode == 'Y' || mode == 'F') {
    // The deepest filled level wins: "Finance", "Budget" and two blank levels give "Budget".
    for (int level = 3; level > 0; --level)
      if (!core::IsBlank(levels[static_cast<size_t>(level)])) return levels[static_cast<size_t>(level)];
    return levels[0];
  }
  if (mode == 'A') return levels[0] + " - " + levels[1] + " - " + levels[2] + " - " + levels[3];
  return Text(core::FieldElement(core::FILE_description, 0));
}

results::ListKind ListKindOf(MatchKind kind) {
  return kind == MatchKind::Documents ? results::ListKind::Documents : results::ListKind::Folders;
}

std::string EightDigits(int32_t n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08d", n);
  return digits;
}

// The number an entry holds: its digits (blanks around them allowed), else 0.
int32_t EntryNumber(const std::string& entry) {
  const std::string digits = core::Trim(entry);
  // Eight digits allow at most 99999999, which fits an int, so std::stoi cannot throw here.
  if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(digits);
}

}  // namespace

MatchWalk::MatchWalk(MatchKind kind, const std::vector<std::string>& numbers, int32_t count) : kind_(kind) {
  // Entry 0 is a placeholder, so reading starts at 1; a count beyond the end of the list is cut
  // off there.
  for (int32_t i = 1; i <= count && static_cast<size_t>(i) < numbers.size(); ++i) {
    const int32_t n = EntryNumber(numbers[static_cast<size_t>(i)]);
    // The walk finds its place by number, so a second copy would leave its successor ambiguous.
    // The first copy keeps its place.
    if (n < 1 || received_at_.count(n) != 0) continue;
    received_at_[n] = received_.size();
    received_.push_back(n);
  }
}

int32_t MatchWalk::NextIn(const std::vector<int32_t>& order, const std::unordered_map<int32_t, size_t>& at,
                          int32_t n) const {
  // With the order 12, 5, 9 a walk from 0 gives 12, from 5 gives 9, and from 9 or an unlisted
  // number gives 0.
  if (n == 0) return order.empty() ? 0 : order.front();
  const auto found = at.find(n);
  if (found == at.end() || found->second + 1 >= order.size()) return 0;
  return order[found->second + 1];
}

int32_t MatchWalk::Next(int32_t n) const {
  return sorted_on_ ? NextIn(sorted_, sorted_at_, n) : NextIn(received_, received_at_, n);
}

std::string MatchWalk::SortRecord(int32_t n) const {
  const bool documents = kind_ == MatchKind::Documents;
  std::string record(documents ? 64 : 28, ' ');
  // A record that cannot be read comes back all blank, which Sort takes as the sign to leave it
  // out.
  if (!results::ReadListRecord(ListKindOf(kind_), n)) return record;
  const std::string key = documents ? core::PadToLength(core::FieldText(core::DOCS_registration), 10)
                                    : core::PadToLength(core::FieldText(core::FILE_no), 20);
  // The number follows the key text as eight digits, which tells records with equal keys apart and
  // lets Sort get the number back from the sorted record.
  record.replace(0, key.size() + 8, key + EightDigits(n));
  return record;
}

MatchSortOutcome MatchWalk::Sort(const std::function<bool()>& yield) {
  const results::SortCalls& sort = results::CurrentSortCalls();
  const bool documents = kind_ == MatchKind::Documents;
  // These lengths must match SortRecord: 10 + 8 characters for documents, 20 + 8 for folders.
  const int16_t key_length = documents ? 18 : 28;
  // Stays off until the sort has finished, so a return before that leaves the walk in the order
  // received.
  sorted_on_ = false;
  if (sort.begin(key_length, -1) != 0) return MatchSortOutcome::NotBegun;
  for (int32_t n : received_) {
    if (yield && !yield()) {
      // Once begin has succeeded, each way out must call end.
      sort.end();
      return MatchSortOutcome::Left;
    }
    const std::string record = results::ReadForSort([&] { return SortRecord(n); });
    if (core::IsBlank(record)) continue;
    if (sort.release(record) != 0) {
      sort.end();
      return MatchSortOutcome::Refused;
    }
  }
  sorted_.clear();
  sorted_at_.clear();
  std::string buffer(documents ? 64 : 28, ' ');
  while (sort.take(buffer) != 0) {
    // The number is the last eight characters of the key: from offset 10 for documents, 20 for
    // folders.
    const int32_t n = EntryNumber(buffer.substr(static_cast<size_t>(key_length - 8), 8));
    if (n < 1 || sorted_at_.count(n) != 0) continue;
    sorted_at_[n] = sorted_.size();
    sorted_.push_back(n);
  }
  sort.end();
  sorted_on_ = true;
  return MatchSortOutcome::Sorted;
}

// False covers both a failed read and a restricted record, and Fill counts the two alike. The
// restriction checks look at the record just read.
bool MatchWalk::ReadShown(int32_t n) {
  if (!results::ReadListRecord(ListKindOf(kind_), n)) return false;
  if (kind_ == MatchKind::Folders) return !core::IsFileRestricted();
  // A parent folder that cannot be read leaves the folder columns blank.
  parent_read_ = core::ReadParentFile() == -1;
  return !core::IsDocumentRestricted();
}

std::vector<std::string> MatchWalk::RowCells() const {
  if (kind_ == MatchKind::Folders) {
    std::vector<std::string> cells = {Text(core::FILE_no), PartValue(Text(core::FILE_part_no))};
    // Mode F shows title and description; the other modes show department and title, so each
    // folder row has four cells.
    if (title_mode_ == 'F') {
      cells.push_back(FolderTitle('F'));
      cells.push_back(Text(core::FieldElement(core::FILE_description, 0)));
    } else {
      cells.push_back(Text(core::FILE_department));
      cells.push_back(FolderTitle(title_mode_));
    }
    return cells;
  }
  std::string abstract = core::FieldText(core::DOCS_abstract);
  core::ReplaceNonPrintable(abstract, " ");
  return {DocumentDate(),
          Text(core::DOCS_registration),
          core::FieldNumber(core::DOCS_attachment_count) > 0 ? "\xa7" : " ",
          parent_read_ ? Text(core::FILE_no) : " ",
          parent_read_ ? PartValue(Text(core::FILE_part_no)) : " ",
          core::TrimRight(abstract) + " / " + Text(core::DOCS_author),
          Text(core::DOCS_on_file) == "Y" ? "Attached" : "Loose"};
}

// The page begins after start, not with it: 0 gives the first page, and the last key of one page
// leads to the next.
MatchPage MatchWalk::Fill(int32_t start, int16_t rows_per_page, const MatchFillHooks& hooks) {
  MatchPage page;
  int32_t passed_over = 0;
  // The next number to show after `n`, counting those passed over.
  auto next_shown = [&](int32_t n) -> int32_t {
    for (n = Next(n); n >= 1; n = Next(n)) {
      if (ReadShown(n)) return n;
      ++page.eliminated;
      // The yield hook is asked after every tenth record passed over, so a long run of hidden
      // records can still be interrupted.
      if (++passed_over % 10 == 0 && hooks.yield && !hooks.yield()) {
        page.stopped = true;
        return 0;
      }
    }
    return 0;
  };
  for (int32_t n = next_shown(start); n >= 1 && page.rows < rows_per_page;) {
    page.cells.push_back(RowCells());
    page.keys.push_back(n);
    ++page.rows;
    if (hooks.row_added) hooks.row_added();
    if (hooks.stop_requested && hooks.stop_requested()) {
      page.stopped = true;
      break;
    }
    n = next_shown(n);
  }
  return page;
}

std::string PageHeading(const std::string& caption, int16_t page, bool full) {
  std::string heading = caption + "Page " + std::to_string(page);
  // A page that is not full is taken as the last, so its own number is also the total: "Page 3 of
  // 3".
  if (!full) heading += " of " + std::to_string(page);
  return heading;
}

std::string EliminationNote(MatchKind kind, int32_t eliminated) {
  if (eliminated == 1)
    return kind == MatchKind::Folders ? "1 record has been eliminated from this page"
                                      : "1 record was eliminated from this page";
  return std::to_string(eliminated) + " records were eliminated from this page";
}

}  // namespace brev::extmeta
