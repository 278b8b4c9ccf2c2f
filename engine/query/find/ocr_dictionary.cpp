// Building and reading TARQ.IXD. The pairs of both passes are kept in memory
// (a pair is two short words) and sorted once, so no work file is needed.
#include "engine/query/find/ocr_dictionary.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/held_index_folder.h"
#include "engine/frame/host_messages.h"
#include "engine/frame/host_path.h"
#include "engine/frame/input_file.h"
#include "engine/frame/own_files.h"
#include "engine/query/find/stemmer.h"

namespace brev::engine {

namespace {

// The 26 offsets take four bytes each. This is also where the first entry begins, so an offset
// below it, 0 included, points at no entry.
constexpr int kDirectoryBytes = 104;
constexpr std::size_t kMaxKeyLength = 11;
constexpr std::size_t kLookupLength = 20;

std::size_t& Capacity() {
  static std::size_t capacity = kOcrCandidateCapacity;
  return capacity;
}

struct Candidate {
  std::string key;
  int occurrences = 0;
};

// A word that begins with anything but A to Z, or an empty one, shares slot 25 with Z. The writer
// and the lookup both choose the slot here, so they agree on where an entry is to be found.
int Letter_Slot(const std::string& word) {
  const char c = word.empty() ? 'Z' : word[0];
  return c >= 'A' && c <= 'Z' ? c - 'A' : 25;
}

// The dictionary file of the open index (or of the current folder).
std::string Dictionary_Path(const char* extension) {
  IndexStore& store = *Database().store;
  const std::string base =
      store.blocks.PoolExists() ? store.blocks.Index_Base_Name() : Index_Folder_Name() + "TARQ";
  return Host_Path(base + extension);
}

class Percent_Reporter {
 public:
  explicit Percent_Reporter(std::string text) : text_(std::move(text)) {}
  // Sends a line only when the whole percent changes, however many steps are reported; percent_
  // starts at -1 so that 0% is sent too. A total of 0 counts as finished instead of being divided
  // by.
  void Report(std::size_t done, std::size_t total) {
    const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
    if (percent == percent_) return;
    percent_ = percent;
    Send_Report_Line(text_ + std::to_string(percent) + "%");
  }

 private:
  std::string text_;
  int percent_ = -1;
};

// Rare (<= 3) and frequent (>= 10) words without digits, of 4..11
// characters at the least length; the length grows while the table is full.
bool Scan_OCR_Candidates(std::vector<Candidate>& table) {
  IndexStore& store = *Database().store;
  Send_Message_Line("");
  const std::size_t total = static_cast<std::size_t>(std::max(store.blocks.Tree_Entry_Count(1), 1));
  // Each round walks the vocabulary again with the least length one higher: the first takes words
  // of 4 to 11 characters, and the one with minimum 7, which takes 8 to 11, is the last.
  for (std::size_t minimum = 3;; ++minimum) {
    table.clear();
    bool full = false;
    std::size_t walked = 0;
    Percent_Reporter progress("Scanning... ");
    store.trees.Reset_Tree_Cursor(store.vocabulary);
    for (auto e = store.trees.Tree_Find_Or_Next(store.vocabulary, "A"); e && !Aborted();
         e = store.trees.Tree_Next(store.vocabulary)) {
      progress.Report(++walked, total);
      // The field is widened before 1 is added, so the sum cannot overflow. A field of 9 gives 10
      // occurrences and the word may be kept; a field of 3 gives 4 and it is passed over.
      const int occurrences = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(e->field) + 1, 65000));
      if (e->key.size() <= minimum || e->key.size() > kMaxKeyLength || e->data_ref == -1 ||
          e->key.find_first_of("0123456789") != std::string::npos || (occurrences > 3 && occurrences < 10))
        continue;
      // Tested only when one more candidate turns up, so a table that the last candidate fills
      // exactly still counts as complete.
      if (table.size() >= Capacity()) {
        full = true;
        break;
      }
      table.push_back({e->key, occurrences});
    }
    if (!full || Aborted()) break;
    if (minimum >= 7) {
      // A vocabulary this varied is not worth the comparison: no dictionary.
      Raise_Error(kErrorInterrupted, "Too many unique words for OCR processing");
      return false;
    }
  }
  Send_Report_Line(std::to_string(table.size()) + " words considered.");
  return !Aborted();
}

using Pair = std::pair<std::string, std::string>;  // frequent word, rare word

std::string Reversed(std::string text) {
  std::reverse(text.begin(), text.end());
  return text;
}

// Compares every two words of table[first..last], both ends included, so the work grows with the
// square of the group's size.
void Compare_OCR_Group(const std::vector<Candidate>& table, std::size_t first, std::size_t last, bool reversed,
                       std::vector<Pair>& pairs) {
  for (std::size_t x = first; x <= last; ++x) {
    for (std::size_t y = x + 1; y <= last; ++y) {
      const Candidate& a = table[x];
      const Candidate& b = table[y];
      // One word must occur more than 10 times and the other fewer than 3. The two counts
      // therefore differ, and the choice of the frequent word below cannot meet a tie.
      const bool one_frequent = (a.occurrences > 10 && b.occurrences < 3) || (b.occurrences > 10 && a.occurrences < 3);
      if (!one_frequent || Stem_Word(a.key) == Stem_Word(b.key)) continue;
      const int distance = OCR_Word_Distance(a.key, b.key);
      // Two edits are accepted only when the word that stands earlier in the table has at least 8
      // characters; otherwise one edit is the limit.
      if (distance != 1 && !(distance == 2 && a.key.size() >= 8)) continue;
      const Candidate& frequent = a.occurrences > b.occurrences ? a : b;
      const Candidate& rare = a.occurrences > b.occurrences ? b : a;
      // The second pass compares words spelled backwards. They are turned round again here, so
      // both passes give the same pair for the same two words and the duplicate can be removed
      // later.
      pairs.emplace_back(reversed ? Reversed(frequent.key) : frequent.key, reversed ? Reversed(rare.key) : rare.key);
    }
  }
}

// A group is a run of keys with the same first three characters, so the table must be in key
// order. With reversed keys the words of a group share their last three instead: HOUSE and BOUSE
// are apart in the first pass, but as ESUOH and ESUOB they meet under ESU.
void OCR_Pass(const std::vector<Candidate>& table, bool reversed, std::vector<Pair>& pairs) {
  Percent_Reporter progress(reversed ? "Pass 2..... " : "Pass 1..... ");
  std::size_t first = 0;
  // i runs one past the last word to close the last group; the size test below comes first, so
  // table[i] is not read there. An empty table skips the loop.
  for (std::size_t i = 1; i <= table.size() && !Aborted(); ++i) {
    progress.Report(i, table.size());
    if (i == table.size() || table[i].key.compare(0, 3, table[first].key, 0, 3) != 0) {
      Compare_OCR_Group(table, first, i - 1, reversed, pairs);
      first = i;
    }
  }
  Send_Report_Line(std::string(reversed ? "Pass 2..... " : "Pass 1..... ") + "100%");
}

void Put_String(std::string& out, const std::string& text) {
  // The length must fit in one byte. The longest string written here is ">" with a word of 11
  // characters, 12 in all.
  out.push_back(static_cast<char>(text.size()));
  out += text;
}

// The file's bytes for sorted, distinct pairs.
std::string Dictionary_Bytes(const std::vector<Pair>& pairs) {
  // Room for the directory is held with zeros and filled in at the end, when the offsets are
  // known. As entries begin after it, no real offset is 0 and 0 can mark an unused slot.
  std::string out(kDirectoryBytes, '\0');
  std::array<std::int32_t, 26> directory{};
  const std::string* previous = nullptr;
  // The pairs must be sorted, since a new ">" string is written whenever the frequent word
  // changes. If the first pair is HOUSE and HOUSF, slot 7 gets 104, ">HOUSE" takes 7 bytes and
  // HOUSF 6, and the next entry begins at 117.
  for (const Pair& pair : pairs) {
    if (previous == nullptr || *previous != pair.first) {
      std::int32_t& slot = directory[static_cast<std::size_t>(Letter_Slot(pair.first))];
      if (slot == 0) slot = static_cast<std::int32_t>(out.size());
      Put_String(out, ">" + pair.first);
      previous = &pair.first;
    }
    Put_String(out, pair.second);
  }
  // Two length bytes of 0: Next_String gives an empty string for them, which ends a search or a
  // list of variants at the last entry.
  out.append(2, '\0');
  std::memcpy(out.data(), directory.data(), kDirectoryBytes);
  return out;
}

bool Store_OCR_Dictionary(const std::vector<Pair>& pairs) {
  const std::string target = Dictionary_Path(".IXD");
  return Replace_File_Through(Dictionary_Path(".ID$"), target, Dictionary_Bytes(pairs));
}

// The open dictionary of the instance: the file and its letter directory.
struct OCR_Dictionary_State : StatePart<OCR_Dictionary_State> {
  std::string bytes;  // the whole file: read once at open, so a lookup never waits on the disk
  std::array<std::int32_t, 26> directory{};
  bool open = false;
  std::size_t position = 0;
};

OCR_Dictionary_State& Dictionary() { return State().Part<OCR_Dictionary_State>(); }

// The next string; an empty one at the end of the file or where a length
// runs past it.
std::string Next_String(OCR_Dictionary_State& d) {
  if (d.position >= d.bytes.size()) return {};
  // Read as unsigned, because a length above 127 would turn into a huge size where char is signed.
  const std::size_t length = static_cast<std::uint8_t>(d.bytes[d.position]);
  if (d.position + 1 + length > d.bytes.size()) {
    // Moving to the end makes the calls that follow give an empty string as well, instead of
    // reading the same bad length again.
    d.position = d.bytes.size();
    return {};
  }
  std::string text = d.bytes.substr(d.position + 1, length);
  d.position += 1 + length;
  return text;
}

}  // namespace

void Install_OCR_Dictionary() {
  StoreNeighbours& neighbours = Store_Neighbours();
  neighbours.Open_Fuzzy_Dictionary = Open_OCR_Dictionary;
  neighbours.Close_Fuzzy_Dictionary = Close_OCR_Dictionary;
}

int OCR_Word_Distance(const std::string& x, const std::string& y) {
  std::string a = x.substr(0, 20), b = y.substr(0, 20);
  // From here on a is the shorter word, or both are equally long.
  if (b.size() < a.size()) std::swap(a, b);
  const std::size_t length_a = a.size(), length_b = b.size();
  // The pads give the looks at a[i + 1] and b[j + 1] something to read past a word's end. They
  // differ, so pad never matches pad.
  a.append(18, ' ');
  b.append(18, static_cast<char>(255));
  enum class Step { kMatch, kExtraInB, kExtraInA, kSubstitution } step = Step::kMatch;
  std::size_t i = 0, j = 0;
  int k = 0;
  while ((i < length_a || j < length_b) && k < 3) {
    if (a[i] == b[j]) {
      ++i, ++j;
      step = Step::kMatch;
    } else if (a[i] == b[j + 1]) {
      ++j;
      // An extra character right after a substitution belongs to the same misreading and is not
      // counted again. COMER against CORNER: M for R is a substitution and counts 1, then N is
      // skipped to reach E, and the distance stays 1.
      if (step != Step::kSubstitution) ++k;
      step = Step::kExtraInB;
    } else if (a[i + 1] == b[j]) {
      ++i;
      ++k;
      step = Step::kExtraInA;
    } else {
      ++i, ++j;
      if (step != Step::kExtraInB) ++k;
      step = Step::kSubstitution;
    }
  }
  return k;
}

void Set_OCR_Candidate_Capacity(std::size_t capacity) {
  Capacity() = capacity == 0 ? kOcrCandidateCapacity : capacity;
}

void Erase_OCR_Dictionary() { Remove_Own_File(Dictionary_Path(".IXD")); }

void OCR_Precompensation() {
  IndexStore& store = *Database().store;
  // An index that was already open is left open at the end; only one opened here is closed.
  const bool opened_here = !store.blocks.PoolExists();
  if (opened_here) {
    Open_Database_Files(false, FileAccessMode::kRead);
    if (Aborted()) return;
  }
  Send_Message_Line("Performing Fuzzy precompensation for OCR scanning errors...");
  std::vector<Candidate> table;
  std::vector<Pair> pairs;
  if (Scan_OCR_Candidates(table)) {
    OCR_Pass(table, false, pairs);
    if (!Aborted()) {
      for (Candidate& c : table) c.key = Reversed(c.key);
      // Reversing the keys breaks their order, and OCR_Pass finds its groups only among
      // neighbours.
      std::sort(table.begin(), table.end(), [](const Candidate& l, const Candidate& r) { return l.key < r.key; });
      OCR_Pass(table, true, pairs);
    }
    if (!Aborted()) {
      Send_Message_Line("");
      Send_Message_Line("Correlating results");
      // The pairs of both passes are taken into one table, then sorted.
      Percent_Reporter progress("Correlating... ");
      std::vector<Pair> correlated;
      correlated.reserve(pairs.size());
      for (std::size_t i = 0; i < pairs.size() && !Aborted(); ++i) {
        progress.Report(i, pairs.size());
        correlated.push_back(std::move(pairs[i]));
      }
      pairs = std::move(correlated);
      // Sorting brings equal pairs together for unique and gives Dictionary_Bytes the order it
      // needs. A pair comes twice when its words share both their first three and their last three
      // characters.
      std::sort(pairs.begin(), pairs.end());
      pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
      Send_Report_Line("Correlated.... 100%");
      Send_Message_Line("Storing results");
      if (!Store_OCR_Dictionary(pairs)) Raise_Error(kErrorDetailOnly, "Cannot write TARQ.IXD");
    }
  }
  if (!Aborted()) {
    Send_Message_Line("");
    Send_Message_Line("Completed Fuzzy precompensation.");
  }
  if (opened_here) Close_Database_Files();
}

void Open_OCR_Dictionary() {
  OCR_Dictionary_State& d = Dictionary();
  // Reset first, so that a missing or too short file leaves the dictionary closed and not holding
  // the previous one.
  d = OCR_Dictionary_State();
  Input_File in(Dictionary_Path(".IXD"));
  if (!in) return;
  d.bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (d.bytes.size() < static_cast<std::size_t>(kDirectoryBytes)) {
    d.bytes.clear();
    return;
  }
  std::memcpy(d.directory.data(), d.bytes.data(), kDirectoryBytes);
  d.open = true;
}

void Close_OCR_Dictionary() { Dictionary() = OCR_Dictionary_State(); }

bool OCR_Lookup(const std::string& word) {
  OCR_Dictionary_State& d = Dictionary();
  if (!d.open || word.empty()) return false;
  const std::string target = ">" + word.substr(0, kLookupLength);
  const std::int32_t start = d.directory[static_cast<std::size_t>(Letter_Slot(word))];
  // An offset outside the entries is no entry.
  if (start < kDirectoryBytes || static_cast<std::size_t>(start) >= d.bytes.size()) return false;
  d.position = static_cast<std::size_t>(start);
  // Frequent words ascend through the file, so the first one above the target shows that it has no
  // entry. On success the position is left just behind the word, at its first variant, where
  // OCR_Next_Variant goes on.
  for (std::string text = Next_String(d); !text.empty(); text = Next_String(d)) {
    if (text == target) return true;
    if (text[0] == '>' && text > target) return false;
  }
  return false;
}

std::string OCR_Next_Variant() {
  OCR_Dictionary_State& d = Dictionary();
  if (!d.open) return {};
  const std::size_t before = d.position;
  std::string text = Next_String(d);
  if (!text.empty() && text[0] == '>') {
    // Stays in front of the next frequent word, so that further calls keep giving an empty string
    // and do not run into that word's variants.
    d.position = before;
    return {};
  }
  return text;
}

std::vector<std::string> OCR_Variants(const std::string& word) {
  std::vector<std::string> variants;
  if (!OCR_Lookup(word)) return variants;
  for (std::string v = OCR_Next_Variant(); !v.empty(); v = OCR_Next_Variant()) variants.push_back(v);
  return variants;
}

}  // namespace brev::engine
