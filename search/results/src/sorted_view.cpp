/*
 * Puts index hits in order by packing each into a blank-padded record, sort key first and
 * eight-digit record number behind it, and handing these to a swappable set of sort calls. A feed,
 * SortSearchResults or FeedEveryHit, begins the sort and releases the records; the take functions
 * then read the numbers back in key order. Feeding, taking and ending share one module-wide set of
 * calls and so act on the same sort. Writer and reader must use the same list kind and sort field,
 * because the key width decides where the number stands.
 */
#include "results/sorted_view.h"

#include <cstdio>

#include "core/field_access.h"
#include "core/field_at.h"
#include "core/index_query.h"
#include "core/raw_date.h"
#include "core/texts.h"
#include "forms/ui_services.h"
#include "sort/sort.h"
#include "trimmed_text.h"

namespace brev::results {

namespace {

using core::FieldAt;

SortCalls InMemorySort() {
  return {
      .begin = [](int16_t key, int16_t ascending) { return sort_begin(key, ascending); },
      .release = [](const std::string& record) {
        return sort_release(record.data(), static_cast<int32_t>(record.size()));
      },
      .take = [](std::string& buffer) { return sort_return(buffer.data(), static_cast<int32_t>(buffer.size())); },
      .end = [] { return sort_end(); },
  };
}

SortCalls g_calls = InMemorySort();

struct DateColumn {
  int sort_field;
  int offset;
};
// Date columns by sort field, per list.
constexpr DateColumn kDocumentDates[] = {{4, 85}, {5, 89}, {6, 523}, {7, 527}, {8, 515}, {9, 519}};
constexpr DateColumn kFolderDates[] = {{3, 362}, {4, 1002}, {5, 370}, {6, 994}, {7, 998}};
constexpr DateColumn kBoxDates[] = {{3, 276}, {4, 288}, {5, 292}, {6, 280}, {7, 284}};

template <size_t N>
int DateOffset(const DateColumn (&columns)[N], int sort_field) {
  for (const DateColumn& column : columns)
    if (column.sort_field == sort_field) return column.offset;
  // Callers test for >= 0, so an offset of zero would still count as a date column.
  return -1;
}

int DateOffsetOf(ListKind kind, int sort_field) {
  switch (kind) {
    case ListKind::Documents: return DateOffset(kDocumentDates, sort_field);
    case ListKind::Folders: return DateOffset(kFolderDates, sort_field);
    default: return DateOffset(kBoxDates, sort_field);
  }
}

// Hands one record to the sort; a refusal beeps, says so and ends the sort.
bool Release(const std::string& record) {
  // Zero means accepted. After a refusal the sort is already ended here, so a caller that gets
  // false must not end it again.
  if (g_calls.release(record) == 0) return true;
  core::Beep();
  forms::MsgBox("Can't sort records.", forms::vbExclamation);
  g_calls.end();
  return false;
}

// The record number after the key, trimmed.
int32_t NumberAfterKey(const std::string& record, int width) {
  return NumberOf(record.substr(static_cast<size_t>(width)));
}

}  // namespace

bool IsDateSortField(ListKind kind, int sort_field) { return DateOffsetOf(kind, sort_field) >= 0; }

std::string SortValue(ListKind kind, int sort_field, SortDateForm date_form) {
  const RecordFile file = ListFileOf(kind);
  if (int offset = DateOffsetOf(kind, sort_field); offset >= 0) {
    core::FieldValue value;
    core::GetField(FieldAt(file, offset, 4, core::kFieldDate), value);
    const core::Date* date = std::get_if<core::Date>(&value);
    if (date_form == SortDateForm::RawBytes) return date ? core::DateToRawDateBytes(*date) : std::string(core::kNoRawDate);
    if (date == nullptr) return "";
    char text[16];
    // Zero padding makes text order equal date order: 7 March 2024 becomes 20240307. A missing
    // date gave an empty key above, which stays blank in the record.
    std::snprintf(text, sizeof text, "%04d%02d%02d", date->year, date->month, date->day);
    return text;
  }
  switch (kind) {
    case ListKind::Documents:
      if (sort_field == 1) return TrimmedText(file, 588, 10);
      if (sort_field == 2)
        return core::SameText(TrimmedText(file, 598, 1), "Y") ? TrimmedText(file, 0, 20) : TrimmedText(file, 444, 20);
      return TrimmedText(file, 32, 50);
    case ListKind::Folders: {
      if (sort_field == 1) return TrimmedText(file, 0, 20);
      std::string title;
      // The lines start at 148, 198, 248 and 298. Each loses its trailing blanks before it is
      // joined, so the longest key is 200 characters.
      for (int line = 0; line < 4; ++line) title += TrimmedText(file, 148 + 50 * line, 50);
      return title;
    }
    default: return sort_field == 1 ? TrimmedText(file, 0, 20) : TrimmedText(file, 40, 200);
  }
}

// The begin call alone decides: without it the in-memory sort comes back, so SetSortCalls({}) is a
// reset. A set that has begin must bring the other three calls too.
void SetSortCalls(SortCalls calls) { g_calls = calls.begin ? std::move(calls) : InMemorySort(); }
const SortCalls& CurrentSortCalls() { return g_calls; }

int SortRecordLength(ListKind kind) { return kind == ListKind::Documents ? 64 : 256; }

// Zero marks a field that cannot be sorted by; SortSearchResults then reports NotBegun without
// calling begin.
int SortKeyWidth(ListKind kind, int sort_field) {
  if (DateOffsetOf(kind, sort_field) >= 0) return 8;
  switch (kind) {
    case ListKind::Documents:
      return sort_field == 1 ? 10 : sort_field == 2 ? 20 : sort_field == 3 ? 50 : 0;
    case ListKind::Folders:
      return sort_field == 1 ? 20 : sort_field == 2 ? 200 : 0;
    default:
      return sort_field == 1 ? 20 : sort_field == 2 ? 200 : 0;
  }
}

// Document field 1 with key ZR1 and number 42 gives ZR1, seven blanks, 00000042 and 46 blanks: 64
// characters. A record that cannot be read comes back all blank, which the feeds take as a sign to
// skip it.
std::string BuildSortRecord(ListKind kind, int sort_field, int32_t number) {
  std::string record(static_cast<size_t>(SortRecordLength(kind)), ' ');
  if (!ReadListRecord(kind, number)) return record;
  const size_t width = static_cast<size_t>(SortKeyWidth(kind, sort_field));
  const std::string key = SortValue(kind, sort_field, SortDateForm::Digits);
  record.replace(0, std::min(key.size(), record.size()), key.substr(0, record.size()));
  char digits[16];
  std::snprintf(digits, sizeof digits, "%08d", number);
  record.replace(width, 8, digits);
  return record;
}

FeedResult SortSearchResults(PageWalk& walk, int sort_field, int16_t ascending, bool restricted, int limit,
                             bool& cut, const FeedHooks& hooks) {
  const ListKind kind = walk.Kind();
  const int width = SortKeyWidth(kind, sort_field);
  // The sort is told the key plus the eight digits, for example 18 for a document's field 1,
  // although the released records are padded longer.
  if (width == 0 || g_calls.begin(static_cast<int16_t>(width + 8), ascending) != 0) {
    if (kind != ListKind::Documents) forms::MsgBox("Can't sort records.", forms::vbExclamation);
    return FeedResult::NotBegun;
  }
  int count = 0;
  int32_t number = 0;
  do {
    // Leaving here keeps the sort open, as Fed does; Failed differs, since Release has ended it.
    if (hooks.yield && !hooks.yield()) return FeedResult::Left;
    if (!NextIndexHit(number)) break;
    if (restricted && !walk.RecordQualifies(number)) continue;
    const std::string record = BuildSortRecord(kind, sort_field, number);
    if (core::IsBlank(record)) continue;
    // Checked after the filters and before the release, so the message needs one more usable
    // record than the limit: with a limit of 2, the third one sets cut and two are fed. A limit of
    // zero or less means no limit.
    if (limit > 0 && count == limit) {
      forms::MsgBox("Only first " + std::to_string(limit) + " records are available for viewing in sorted order.");
      cut = true;
      break;
    }
    if (!Release(record)) return FeedResult::Failed;
    ++count;
  } while (number > 0);
  return FeedResult::Fed;
}

FeedResult FeedEveryHit(int16_t record_length, int16_t ascending,
                        const std::function<std::string(int32_t number)>& build) {
  if (g_calls.begin(record_length, ascending) != 0) {
    forms::MsgBox("Can't sort records.", forms::vbExclamation);
    return FeedResult::NotBegun;
  }
  // The loop has no step of its own because NextIndexHit moves number on. A blank record from
  // build drops that hit.
  for (int32_t number = 0; NextIndexHit(number);) {
    const std::string record = build(number);
    if (core::IsBlank(record)) continue;
    if (!Release(record)) return FeedResult::Failed;
  }
  return FeedResult::Fed;
}

// Zero means the sort has nothing more to give. The sort stays open, so the caller ends it with
// EndSort.
int32_t TakeSortedNumber(int record_length, int width) {
  std::string buffer(static_cast<size_t>(record_length), ' ');
  if (g_calls.take(buffer) == 0) return 0;
  return NumberAfterKey(buffer, width);
}

std::vector<std::string> ReadSortedNumbers(ListKind kind, int sort_field) {
  std::vector<std::string> numbers;
  const int width = SortKeyWidth(kind, sort_field);
  std::string buffer(static_cast<size_t>(SortRecordLength(kind)), ' ');
  while (g_calls.take(buffer) != 0) numbers.push_back(core::Trim(buffer.substr(static_cast<size_t>(width))));
  // Draining the sort also ends it here, unlike reading number by number.
  g_calls.end();
  return numbers;
}

int32_t NextSortedRecordNo(ListKind kind, int sort_field) {
  return TakeSortedNumber(SortRecordLength(kind), SortKeyWidth(kind, sort_field));
}

void EndSort() { g_calls.end(); }

}  // namespace brev::results
