#include "engine/query/sorting.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/case_tables.h"
#include "engine/database_open.h"
#include "engine/database_state.h"
#include "engine/errors.h"
#include "engine/names.h"
#include "engine/query/find_state.h"
#include "engine/query/found_documents.h"

namespace brev::engine {
namespace {

std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(Lower_Case_Char(static_cast<std::uint8_t>(c)));
  return out;
}

std::string Extension_Sort_Key(const std::string& name) {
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
    case 5: return Lower(Extension_Sort_Key(entry.name));
    case 6: return Lower(File_Name_Part(entry.name));
    case 12: return Lower(entry.title);
    default: return {};
  }
}

int Three_Way(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// Compares two entries by a numeric field: negative, 0 or positive in the
// order of a key >= 0 (all of them descending).
int Compare_Number_Field(int field, const Found_Document_Entry& a, const Found_Document_Entry& b) {
  auto descending = [](auto x, auto y) { return x > y ? -1 : (x < y ? 1 : 0); };
  switch (field) {
    case 1: return descending(a.document_number, b.document_number);
    case 2: return descending(a.hit_runs, b.hit_runs);
    case 3: return descending(a.word_count, b.word_count);
    case 7: return descending(a.time_stamp, b.time_stamp);
    case 8: return descending(a.relevance, b.relevance);
    case 9: return descending(a.text_date, b.text_date);
    case 10: return descending(a.size, b.size);
    case 11: return descending(a.file_date, b.file_date);
    case 13: return descending(a.hit_count, b.hit_count);
    case 14: return descending(a.format, b.format);
    default: return 0;
  }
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
  if (!found.Get_Found_Document_Entry || !found.Put_Found_Document_Entry) return;
  const std::int32_t magnitude = std::abs(key);
  const bool reverse = key < 0;
  const int field = magnitude % 32;
  const bool grouped = magnitude > 32 && !Database().links.empty();
  if ((field < 1 || field > 14) && !grouped) return;
  const std::int32_t count = Found_Document_Count();
  std::vector<Found_Document_Entry> entries;
  for (std::int32_t n = 1; n <= count && !Aborted(); ++n) entries.push_back(found.Get_Found_Document_Entry(n, Needs_Details(field)));
  Send_Busy_Beat();
  // Each entry's text key and chain link are worked out once; the sort
  // then orders entry positions. Negative when a comes first for a key >= 0.
  const std::size_t size = entries.size();
  std::vector<std::string> texts(size);
  std::vector<int> links(size, 0);
  for (std::size_t i = 0; i < size; ++i) {
    if (Is_Text_Field(field)) texts[i] = Text_Sort_Key(field, entries[i]);
    if (grouped) links[i] = Find_Chain_Link(entries[i].document_number);
  }
  auto order = [&](std::size_t i, std::size_t j) {
    const Found_Document_Entry& a = entries[i];
    const Found_Document_Entry& b = entries[j];
    int c = links[i] > links[j] ? -1 : (links[i] < links[j] ? 1 : 0);
    if (c == 0) c = Is_Text_Field(field) ? Three_Way(texts[i].compare(texts[j])) : Compare_Number_Field(field, a, b);
    if (c == 0) c = a.document_number > b.document_number ? -1 : (a.document_number < b.document_number ? 1 : 0);
    return reverse ? -c : c;
  };
  std::vector<std::size_t> positions(size);
  for (std::size_t i = 0; i < size; ++i) positions[i] = i;
  std::stable_sort(positions.begin(), positions.end(), [&](std::size_t i, std::size_t j) { return order(i, j) < 0; });
  if (Aborted()) {
    Set_Abort_Flag(0);
    if (found.Reset_Found_Document_List) found.Reset_Found_Document_List();
    return;
  }
  for (std::size_t n = 1; n <= size; ++n) found.Put_Found_Document_Entry(static_cast<std::int32_t>(n), entries[positions[n - 1]]);
}

}  // namespace brev::engine
