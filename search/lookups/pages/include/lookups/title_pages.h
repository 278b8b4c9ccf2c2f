// The lists of the file folder title search. Under one disposition code a
// title has four levels; the search lists the distinct titles of the first
// level not given (kinds 1 to 4), or, with all levels given, the file
// folders whose four titles match (kind 5). Titles are found through the
// title keys FILE holds (core/title_keys.h): levels 1 and 2 by their full
// normalised titles (keys 4 and 6), skipping from one distinct title to the
// next; levels 3, 4 and the folders by the 15-character prefixes of key 1,
// each record's full titles compared as it is read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brev::lookups {

// Shown in place of an empty title at levels 2 to 4, and meaning "this level
// is blank" when typed into a title box.
inline constexpr char kBlankTitleMarker[] = "* Intentionally blank";
inline constexpr int kMatchedFiles = 5;

struct TitleSearch {
  std::string disposition;                   // the code's first 3 characters
  std::array<std::string, 4> level_keys;     // normalised titles, 50 characters
  std::array<std::string, 4> level_prefixes;  // 15 characters
};

// Reads the title boxes for a list of `kind` (the first blank box, 5 when
// none is): the levels above it give the search's keys, a box holding the
// marker a blank level. Exactly one marker makes the list the matched
// folders, all four levels taken. Returns the kind to list.
int PrepareTitleSearch(const std::array<std::string, 4>& boxes, int kind, TitleSearch& search);

// One row of a title list: the text shown, the hidden key the paging goes
// on from, and for matched folders the part and the description line.
struct TitleRow {
  std::string text, key, part, description;
};

class TitleLists {
 public:
  TitleSearch search;
  int kind = 1;
  std::vector<TitleRow> rows;

  // The first page of the kind; `full` when it came back with page_size rows.
  int FirstPage(int page_size, bool& full);
  // n rows after the last row, each dropping the top row; `more_after` when
  // the reading stopped inside the disposition with a full count.
  int Forward(int n, bool& more_after);
  // n rows before the first, each dropping the last row once the list holds
  // page_size rows (`dropped` then); `more_before` with a full count.
  int Backward(int n, int page_size, bool& more_before, bool& dropped);
  // Restarts a title list (kinds 1 to 4) at a typed title. The rows are
  // replaced only when a visible matching row is found there.
  enum class Located { Listed, PastTheList, NothingThere };
  struct LocateResult {
    Located outcome = Located::NothingThere;
    bool full = false;             // a whole page was listed
    bool after_last = false;       // the title sorts after the list's last row
    bool before_first = false;     // ... before its first row
    bool after_first_key = false;  // the new first row sorts after `first_key`
  };
  LocateResult Locate(const std::string& typed, int page_size, const std::string& first_key);

  // No row shows this title (upper case, right-trimmed; blank as the marker).
  bool TitleNotListed(const std::string& title) const;
};

}  // namespace brev::lookups
