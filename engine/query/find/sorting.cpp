#include "engine/query/find/sorting.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/frame/case_tables.h"
#include "engine/frame/database_open.h"
#include "engine/frame/database_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/names.h"
#include "engine/query/find/find_state.h"
#include "engine/query/find/found_documents.h"

namespace brev::engine {
namespace {

std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(Lower_Case_Char(static_cast<std::uint8_t>(c)));
  return out;
}

std::string Extension_Order_Key(const std::string& name) {
  const std::string file = File_Name_Part(name);
  const std::size_t dot = file.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : file.substr(dot + 1);
  extension.resize(std::max<std::size_t>(extension.size(), 4), ' ');
  return Lower(extension + file);
}

bool Needs_Details(int field) { return field == 3 || (field >= 4 && field <= 7) || field == 9 || field == 10 || field == 11 || field == 12 || field == 14; }

bool Is_Text_Field(int field) { return field == 4 || field == 5 || field == 6 || field == 12; }

// The lower-case text a text field sorts by; empty for the other fields.
std::string Text_Sort_Key(int field, const Found_Document_Entry& entry) {
  switch (field) {
    case 4: return Lower(entry.name);
    case 5: return Lower(Extension_Order_Key(entry.name));
    case 6: return Lower(File_Name_Part(entry.name));
    case 12: return Lower(entry.title);
    default: return {};
  }
}

int Three_Way(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// The value a numeric field sorts by (all of them descending for a key >= 0);
// 0 for the other fields.
std::int64_t Number_Sort_Key(int field, const Found_Document_Entry& entry) {
  switch (field) {
    case 1: return entry.document_number;
    case 2: return entry.hit_runs;
    case 3: return entry.word_count;
    case 7: return entry.time_stamp;
    case 8: return entry.relevance;
    case 9: return entry.text_date;
    case 10: return entry.size;
    case 11: return entry.file_date;
    case 13: return entry.hit_count;
    case 14: return entry.format;
    default: return 0;
  }
}

template <class T>
int Descending(T a, T b) {
  return a > b ? -1 : (a < b ? 1 : 0);
}

bool Documents_Descend(std::span<const Found_Document_Entry> entries) {
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (entries[i].document_number >= entries[i - 1].document_number) return false;
  return true;
}

// The order of a numeric key by counting, when its values span a range not
// much wider than the entries, for entries standing in strictly descending
// document order (as a find lists them): by value (descending, or ascending
// when reversed), equal values in descending document order (ascending when
// reversed), which is exactly the order the comparison sort gives, as every
// document is listed once. Empty when it does not apply.
std::vector<std::size_t> Counted_Order(const std::vector<std::int64_t>& numbers, bool reverse) {
  const std::size_t size = numbers.size();
  if (size < 2) return {};
  // A plain pass for the range (no branch on the data).
  std::int64_t lowest = numbers[0], highest = numbers[0];
  for (const std::int64_t n : numbers) {
    lowest = std::min(lowest, n);
    highest = std::max(highest, n);
  }
  const std::uint64_t span = static_cast<std::uint64_t>(highest) - static_cast<std::uint64_t>(lowest);
  if (span > 4 * size + 64) return {};
  // Bucket of each entry's value, the first bucket first in the order:
  // (value - origin) * direction lies in 0..span.
  const std::int64_t origin = reverse ? lowest : highest;
  const std::int64_t direction = reverse ? 1 : -1;
  std::vector<std::uint32_t> bucket(size);
  for (std::size_t i = 0; i < size; ++i) bucket[i] = static_cast<std::uint32_t>((numbers[i] - origin) * direction);
  // Entries in turn keep their order within a bucket: descending documents,
  // taken from the end for ascending ones. The entries are placed as four
  // quarters side by side, each with its own place in every bucket after the
  // quarters before it (a single run of places would wait on the previous
  // entry's place whenever neighbours share a bucket, as they mostly do).
  constexpr std::size_t kQuarters = 4;
  const std::size_t buckets = static_cast<std::size_t>(span) + 1;
  std::vector<std::size_t> places(kQuarters * buckets, 0);  // quarter q's place in bucket b at q * buckets + b
  const std::size_t quarter = size / kQuarters;
  const auto entry = [&](std::size_t k) { return reverse ? size - 1 - k : k; };  // k-th entry taken
  // Calls each(q, k) for every entry k taken, the quarters side by side.
  const auto by_quarters = [&](auto each) {
    for (std::size_t k = 0; k < quarter; ++k) {
      each(0, k);
      each(1, quarter + k);
      each(2, 2 * quarter + k);
      each(3, 3 * quarter + k);
    }
    for (std::size_t k = kQuarters * quarter; k < size; ++k) each(kQuarters - 1, k);
  };
  by_quarters([&](std::size_t q, std::size_t k) { ++places[q * buckets + bucket[entry(k)]]; });
  std::size_t next = 0;
  for (std::size_t b = 0; b < buckets; ++b)
    for (std::size_t q = 0; q < kQuarters; ++q) {
      const std::size_t n = places[q * buckets + b];
      places[q * buckets + b] = next;
      next += n;
    }
  std::vector<std::size_t> positions(size);
  by_quarters([&](std::size_t q, std::size_t k) {
    const std::size_t i = entry(k);
    positions[places[q * buckets + bucket[i]]++] = i;
  });
  return positions;
}

}  // namespace

void Sort_Rlist(Rlist& list) {
  if (list.Live_Count() >= 2) {
    std::vector<Hit_Reference> references;
    for (std::int32_t n = 1; n <= list.Live_Count(); ++n) references.push_back(list.At(n));
    Send_Busy_Beat();
    std::sort(references.begin(), references.end(),
              [](const Hit_Reference& a, const Hit_Reference& b) { return Compare_References(a, b) == 2; });
    std::int32_t documents = 0, last = 0;
    for (std::int32_t n = 1; n <= list.Live_Count(); ++n) {
      list.At(n) = references[static_cast<std::size_t>(n - 1)];
      if (list.At(n).document != last) ++documents;
      last = list.At(n).document;
    }
    list.distinct_documents = documents;
    list.last_document = last;
    list.score_stamp = 0;
  }
  list.Clear_Rlist_Growable();
}

void Remove_Duplicate_References(Rlist& list) {
  bool duplicates = false;
  for (std::int32_t n = 2; n <= list.Live_Count() && !duplicates; ++n) duplicates = list.At(n) == list.At(n - 1);
  if (!duplicates) return;
  Rlist kept;
  for (std::int32_t n = 1; n <= list.Live_Count(); ++n)
    if (n == 1 || !(list.At(n) == list.At(n - 1))) kept.Push(list.At(n));
  kept.counter = list.counter;
  kept.expanded = list.expanded;
  kept.common = list.common;
  kept.group_width = list.group_width;
  kept.phrase_length = list.phrase_length;
  Exchange_Rlists(list, kept);
  list.Clear_Rlist_Growable();
}

void Sort_Found_Documents(std::int32_t key) {
  Found_Document_Operations& found = Found_Documents();
  Rlist& result = Find().current_result;
  if (key == result.sort_key) return;
  result.sort_key = static_cast<std::int16_t>(std::clamp(key, -32768, 32767));
  if (!found.Found_Document_Entries) return;
  const std::int32_t magnitude = std::abs(key);
  const bool reverse = key < 0;
  const int field = magnitude % 32;
  const bool grouped = magnitude > 32 && !Database().links.empty();
  if ((field < 1 || field > 14) && !grouped) return;
  const auto abort_sort = [&] {
    Set_Abort_Flag(0);
    if (found.Reset_Found_Document_List) found.Reset_Found_Document_List();
  };
  // Relevance, the usual first sort of a find, is ordered from the kept
  // scores without building the entries when they allow it: a first page of
  // a large result builds its own entries only.
  if (field == 8 && !grouped && found.Unbuilt_Relevances && found.Order_Unbuilt_Entries) {
    if (const std::vector<std::int64_t> relevances = found.Unbuilt_Relevances(); !relevances.empty()) {
      Send_Busy_Beat();
      if (std::vector<std::size_t> positions = Counted_Order(relevances, reverse); !positions.empty()) {
        if (Aborted()) return abort_sort();
        found.Order_Unbuilt_Entries(std::move(positions));
        return;
      }
    }
  }
  const std::span<Found_Document_Entry> entries =
      found.Found_Document_Entries(Found_Document_Count(), Needs_Details(field));
  Send_Busy_Beat();
  // Each entry's sort value (text or number) and chain link are worked out
  // once; the sort then orders entry positions. Negative when a comes first
  // for a key >= 0.
  const std::size_t size = entries.size();
  const bool text = Is_Text_Field(field);
  std::vector<std::string> texts(text ? size : 0);
  std::vector<std::int64_t> numbers(text ? 0 : size);
  std::vector<int> links(grouped ? size : 0);
  for (std::size_t i = 0; i < size; ++i) {
    if (text) texts[i] = Text_Sort_Key(field, entries[i]);
    else numbers[i] = Number_Sort_Key(field, entries[i]);
    if (grouped) links[i] = Find_Chain_Link(entries[i].document_number);
  }
  auto order = [&](std::size_t i, std::size_t j) {
    int c = grouped ? Descending(links[i], links[j]) : 0;
    if (c == 0) c = text ? Three_Way(texts[i].compare(texts[j])) : Descending(numbers[i], numbers[j]);
    if (c == 0) c = Descending(entries[i].document_number, entries[j].document_number);
    return reverse ? -c : c;
  };
  std::vector<std::size_t> positions =
      text || grouped || !Documents_Descend(entries) ? std::vector<std::size_t>() : Counted_Order(numbers, reverse);
  if (positions.empty()) {
    positions.resize(size);
    for (std::size_t i = 0; i < size; ++i) positions[i] = i;
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t i, std::size_t j) { return order(i, j) < 0; });
  }
  if (Aborted()) return abort_sort();
  // The entries move into their new order (slot k takes entry positions[k])
  // along the order's cycles: each entry moves once, one per cycle twice;
  // their strings are not copied. A filled slot is marked as its own position.
  for (std::size_t start = 0; start < size; ++start) {
    if (positions[start] == start) continue;
    Found_Document_Entry aside = std::move(entries[start]);
    std::size_t slot = start;
    while (positions[slot] != start) {
      const std::size_t from = positions[slot];
      entries[slot] = std::move(entries[from]);
      positions[slot] = slot;
      slot = from;
    }
    entries[slot] = std::move(aside);
    positions[slot] = slot;
  }
}

}  // namespace brev::engine
