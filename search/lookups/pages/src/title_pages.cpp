/*
 * Builds the lists of folder titles at levels 1 to 4 and the list of folders that match all four
 * titles. PrepareTitleSearch turns the entered titles into keys and settles the kind of list; the
 * TitleLists methods then fill, scroll or reposition its rows. Each of them opens a TitleScan,
 * which sets the start key for the kind, and ReadRows turns the records inside the list into rows.
 * A row keeps the key from which a later call goes on, so rows and kind must belong to the same
 * search.
 */
#include "lookups/title_pages.h"

#include <algorithm>
#include <optional>

#include "codepage/codepage.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/texts.h"
#include "core/title_keys.h"
#include "layouts/record_file.h"
#include "lookups/visible_scan.h"

namespace brev::lookups {

namespace {

using core::FieldText;
using core::SetField;

constexpr int16_t kPrefixKey = 1, kLevel1Key = 4, kLevel12Key = 6;
constexpr int kLevel2KeyLength = 49;

// Dropping trailing blanks and case lets a padded key field equal a trimmed value. The order tests
// in Locate use the same form on both sides.
std::string Comparable(const std::string& text) { return core::TrimRight(codepage::ToUpper1252(text)); }
bool Same(const std::string& a, const std::string& b) { return Comparable(a) == Comparable(b); }


// Levels 1 and 2 have keys of their own; the remaining kinds share the key of title prefixes.
int16_t KeyOfKind(int kind) { return kind == 1 ? kLevel1Key : kind == 2 ? kLevel12Key : kPrefixKey; }
bool SkipsDistinctTitles(int kind) { return kind <= 2; }

// The normalised key a distinct-title list goes on from, in its field.
const core::FieldDescriptor& DistinctKeyField(int kind) {
  return kind == 1 ? core::FILE_l1key_title1 : core::FILE_l12key_title2;
}
int DistinctKeyLength(int kind) { return kind == 1 ? core::kNormalisedTitleLength : kLevel2KeyLength; }

// The record's entered titles of levels 1 to `levels` normalise to the search's.
bool LevelsMatch(const TitleSearch& search, int levels) {
  // Titles that differ only behind the prefix have the same prefix key, so the full normalised
  // titles are compared here.
  for (int level = 0; level < levels; ++level)
    if (!Same(core::MakeTitleKeys(FieldText(*core::FILE_title_rows[level])).normalised, search.level_keys[level])) return false;
  return true;
}

// The record read lies outside the list (another disposition or other leading levels).
bool OutsideList(const TitleSearch& search, int kind) {
  switch (kind) {
    case 1:
      return !Same(FieldText(core::FILE_l1key_disposition), search.disposition);
    case 2:
      return !Same(FieldText(core::FILE_l12key_disposition), search.disposition) ||
             !Same(FieldText(core::FILE_l12key_title1), search.level_keys[0]);
    default: {
      if (!Same(FieldText(core::FILE_disposition), search.disposition)) return true;
      // The levels before the listed one are fixed: two for kind 3, three for kind 4. The list of
      // matched folders fixes all four.
      const int fixed = kind == kMatchedFiles ? 4 : kind - 1;
      for (int level = 0; level < fixed; ++level)
        if (!Same(FieldText(*core::FILE_title_key_rows[level]), search.level_prefixes[level])) return true;
      return false;
    }
  }
}

// The key fields of the list's scan: disposition and the levels given, then
// `position` in the field the kind goes on from ("" leaves it blank).
void PutTitleKey(const TitleSearch& search, int kind, const std::string& position) {
  switch (kind) {
    case 1:
      SetField(core::FILE_l1key_disposition, search.disposition);
      SetField(core::FILE_l1key_title1, position);
      break;
    case 2:
      SetField(core::FILE_l12key_disposition, search.disposition);
      SetField(core::FILE_l12key_title1, search.level_keys[0]);
      SetField(core::FILE_l12key_title2, position);
      break;
    default:
      SetField(core::FILE_disposition, search.disposition);
      // The one-character field between disposition and prefixes is blank in every start.
      SetField(core::FILE_title_key_sep, std::string(" "));
      // All four prefixes are blanked first, since the buffer may still hold those of the last
      // folder read and the scan would start from them.
      for (int level = 0; level < 4; ++level) SetField(*core::FILE_title_key_rows[level], std::string());
      const int fixed = kind == kMatchedFiles ? 4 : kind - 1;
      for (int level = 0; level < fixed; ++level) SetField(*core::FILE_title_key_rows[level], search.level_prefixes[level]);
      if (kind == 3) SetField(core::FILE_title_key34, position);
      if (kind == 4) SetField(core::FILE_title_key4, position);
      break;
  }
}

// The row of the record read, when the list takes it.
std::optional<TitleRow> RowOfTitleRecord(const TitleLists& lists) {
  const TitleSearch& search = lists.search;
  const int kind = lists.kind;
  // Folders are told apart by their internal number, which becomes the row's key and is what
  // PassListedFolder looks for later.
  if (kind == kMatchedFiles) {
    if (!LevelsMatch(search, 4)) return std::nullopt;
    std::vector<core::FieldValue> lines;
    core::GetFieldArray(core::FILE_description, lines);
    std::string description;
    for (size_t i = 0; i < lines.size(); ++i)
      description += (i > 0 ? " - " : "") + core::TrimRight(core::ValueText(lines[i]));
    return TitleRow{FieldText(core::FILE_no), std::to_string(core::FieldNumber(core::FILE_internal_no)),
                    FieldText(core::FILE_part_no), description};
  }
  std::string title = FieldText(*core::FILE_title_rows[kind - 1]);
  // Kinds 1 and 2 need no match of levels here, because OutsideList already compares the
  // normalised titles in their keys. Kind 3 checks two levels and kind 4 three.
  if (!lists.TitleNotListed(title) || !LevelsMatch(search, kind >= 3 ? kind - 1 : 0)) return std::nullopt;
  if (kind > 1 && core::IsBlank(title)) title = kBlankTitleMarker;
  // The key is taken from the field that PutTitleKey sets as the position, so scrolling can start
  // from it again.
  const std::string key = kind == 1   ? FieldText(core::FILE_l1key_title1)
                          : kind == 2 ? FieldText(core::FILE_l12key_title2)
                          : kind == 3 ? FieldText(core::FILE_title_key34)
                                      : FieldText(core::FILE_title_key4);
  return TitleRow{title, key, "", ""};
}

// Walks the folders of one list and remembers in found_ whether the last step gave a record. The
// search is held by reference and must outlive the scan. Start can be called again after End,
// which is how Next leaps from title to title.
class TitleScan {
 public:
  TitleScan(const TitleSearch& search, int kind)
      : search_(search), kind_(kind), scan_(kFile, KeyOfKind(kind), core::IsFileRestricted) {}

  // Starts at `position` and takes one visible step.
  bool Start(const std::string& position, int16_t pass_over, bool forward) {
    PutTitleKey(search_, kind_, position);
    scan_.Start(pass_over, forward ? kForward : kBackward);
    return found_ = scan_.Step();
  }
  // The next record in the list's direction: the next distinct title of
  // levels 1 and 2, the next record otherwise.
  bool Next(bool forward) {
    if (!SkipsDistinctTitles(kind_)) return found_ = scan_.Step();
    // The key must be copied before the restart, because Start puts the search's own key into the
    // same buffer.
    const std::string read = FieldText(DistinctKeyField(kind_));
    scan_.End();
    const int length = DistinctKeyLength(kind_);
    // A key that cannot be raised, and every backward move, starts at the
    // exact key and passes over it.
    if (!forward || core::KeyCannotBeRaised(read, length)) return Start(read, kPassOverStart, forward);
    // Starting at the next higher key leaps over the other folders with this title: a title shared
    // by 50 folders costs one restart and not 50 reads.
    return Start(core::NextKeyAfter(read, length), kIncludeStart, true);
  }
  bool found() const { return found_; }
  // Still inside the list: a record read, of the search's disposition and levels.
  bool InList() const { return found_ && !OutsideList(search_, kind_); }
  void End() { scan_.End(); }

 private:
  const TitleSearch& search_;
  int kind_;
  VisibleScan scan_;
  bool found_ = false;
};

// Reads up to n rows from the record the scan stands on; `add` places each.
template <typename Add>
int ReadRows(TitleScan& scan, const TitleLists& lists, int n, bool forward, Add add) {
  // Records inside the list that give no row, such as a repeated title, are passed over without
  // counting towards n.
  int added = 0;
  while (added < n && scan.InList()) {
    if (std::optional<TitleRow> row = RowOfTitleRecord(lists)) {
      add(std::move(*row));
      ++added;
    }
    // After the last row, kinds 1 and 2 still move on, so that the caller's InList test speaks of
    // the next title. The other kinds stay on the record last listed.
    if (added < n || SkipsDistinctTitles(lists.kind)) scan.Next(forward);
  }
  return added;
}

// Kind 5: walks to the folder of the internal number `position` and one step beyond it.
void PassListedFolder(TitleScan& scan, const std::string& position, bool forward) {
  // With no folder to go on from, the forward scan already stands on the first one.
  if (forward && core::IsBlank(position)) return;
  // The matched folders share the same four prefixes, so the key cannot lead to one of them and
  // the scan has to walk there.
  while (scan.InList() && std::to_string(core::FieldNumber(core::FILE_internal_no)) != core::Trim(position))
    scan.Next(forward);
  if (scan.found() && std::to_string(core::FieldNumber(core::FILE_internal_no)) == core::Trim(position))
    scan.Next(forward);
}

}  // namespace

// Fills the search keys from the boxes and returns the kind of list to show, which can differ from
// the one asked for.
int PrepareTitleSearch(const std::array<std::string, 4>& boxes, int kind, TitleSearch& search) {
  auto read_levels = [&](int levels) {
    int markers = 0;
    for (int level = 0; level < 4; ++level) {
      std::string text = level < levels ? boxes[level] : std::string();
      if (core::TrimRight(text) == kBlankTitleMarker) {
        ++markers;
        // The marker stands for a title left blank, so the keys are made from a blank and not from
        // the marker's text.
        text = " ";
      }
      const core::TitleKeys keys = core::MakeTitleKeys(text);
      // Levels that are not given get blanks of full key length, which also clears what an earlier
      // search left there.
      search.level_keys[level] = level < levels ? keys.normalised : std::string(core::kNormalisedTitleLength, ' ');
      search.level_prefixes[level] = level < levels ? keys.prefix : std::string(core::kTitlePrefixLength, ' ');
    }
    return markers;
  };
  const int markers = read_levels(kind == kMatchedFiles ? 4 : kind - 1);
  // Exactly one marker among the levels before the listed one turns the search into the list of
  // matched folders, with all four boxes read anew. For kind 3 with a marker in the second box,
  // markers is 1 and kMatchedFiles is returned; for kind 4 with markers in the second and third,
  // it is 2 and the kind stays 4.
  if (markers != 1) return kind;
  read_levels(4);
  return kMatchedFiles;
}

// Compares with the rows currently held, so that a title shared by several folders gives one row
// among them.
bool TitleLists::TitleNotListed(const std::string& title) const {
  const std::string wanted = core::IsBlank(title) ? kBlankTitleMarker : Comparable(title);
  return std::none_of(rows.begin(), rows.end(), [&](const TitleRow& row) { return Comparable(row.text) == wanted; });
}

// Replaces the rows with the list's first ones. `full` tells that page_size rows were found, not
// that more follow.
int TitleLists::FirstPage(int page_size, bool& full) {
  rows.clear();
  TitleScan scan(search, kind);
  scan.Start("", kIncludeStart, true);
  const int added = ReadRows(scan, *this, page_size, true, [&](TitleRow row) { rows.push_back(std::move(row)); });
  scan.End();
  full = added >= page_size;
  return added;
}

int TitleLists::Forward(int n, bool& more_after) {
  const std::string position = rows.empty() ? " " : rows.back().key;
  TitleScan scan(search, kind);
  if (kind == 1) {
    // A key that cannot be raised has no next key to start at, so the scan starts at the key
    // itself and passes over it.
    if (core::KeyCannotBeRaised(position, core::kNormalisedTitleLength)) scan.Start(position, kPassOverStart, true);
    else scan.Start(core::NextKeyAfter(position, core::kNormalisedTitleLength), kIncludeStart, true);
  } else if (kind == 2) {
    scan.Start(core::NextKeyAfter(position, kLevel2KeyLength), kPassOverStart, true);
  } else if (kind == kMatchedFiles) {
    // The scan starts at the top of the matched folders and walks past the last one shown, as
    // their key does not tell them apart.
    scan.Start("", kIncludeStart, true);
    PassListedFolder(scan, position, true);
  } else {
    scan.Start(position, kPassOverStart, true);
  }
  const int added = ReadRows(scan, *this, n, true, [&](TitleRow row) {
    // Each new row pushes out the first, so a page that has rows keeps its size.
    if (!rows.empty()) rows.erase(rows.begin());
    rows.push_back(std::move(row));
  });
  // Ends within the disposition with rows still to come.
  more_after = added >= n && scan.InList();
  scan.End();
  return added;
}

int TitleLists::Backward(int n, int page_size, bool& more_before, bool& dropped) {
  const std::string position = rows.empty() ? "" : rows.front().key;
  TitleScan scan(search, kind);
  if (kind == kMatchedFiles) {
    scan.Start("", kIncludeStart, false);
    PassListedFolder(scan, position, false);
  } else {
    scan.Start(position, kPassOverStart, false);
  }
  dropped = false;
  const int added = ReadRows(scan, *this, n, false, [&](TitleRow row) {
    // A full page loses its last row and `dropped` reports it; a shorter page simply grows. With
    // 10 of 10 rows and n of 1, the tenth row goes and dropped becomes true.
    if (static_cast<int>(rows.size()) == page_size) {
      rows.pop_back();
      dropped = true;
    }
    rows.insert(rows.begin(), std::move(row));
  });
  more_before = added >= n && scan.InList();
  scan.End();
  return added;
}

// Moves the page to the typed title, or to the first one after it. The typed text is brought to
// the key form of the kind before it is compared with the first and last rows.
TitleLists::LocateResult TitleLists::Locate(const std::string& typed, int page_size, const std::string& first_key) {
  LocateResult result;
  const core::TitleKeys keys = core::MakeTitleKeys(typed);
  const std::string value = Comparable(kind <= 2 ? keys.normalised : keys.prefix);
  const bool page_full = static_cast<int>(rows.size()) >= page_size;
  result.after_last = !rows.empty() && value > Comparable(rows.back().key);
  result.before_first = !rows.empty() && value < Comparable(rows.front().key);
  // A page with room left ends with the list, so a title beyond its last row needs no scan.
  if (result.after_last && !page_full) {
    result.outcome = Located::PastTheList;
    return result;
  }
  TitleScan scan(search, kind);
  // The level 2 key is shorter than a normalised title, so the start is cut to its length.
  const std::string start = kind == 1   ? keys.normalised
                            : kind == 2 ? keys.normalised.substr(0, kLevel2KeyLength)
                                        : keys.prefix;
  scan.Start(start, kIncludeStart, true);
  std::vector<TitleRow> kept;
  // The rows are set aside before reading, because TitleNotListed would otherwise reject the
  // titles that were already on the page.
  kept.swap(rows);
  const int added = ReadRows(scan, *this, page_size, true, [&](TitleRow row) { rows.push_back(std::move(row)); });
  scan.End();
  if (added == 0) {
    // Nothing was found from there on, so the page goes back to what it showed.
    rows.swap(kept);
    return result;
  }
  result.outcome = Located::Listed;
  result.full = added >= page_size;
  // A page that begins behind first_key has titles before it.
  result.after_first_key = Comparable(rows.front().key) > Comparable(first_key);
  return result;
}

}  // namespace brev::lookups
