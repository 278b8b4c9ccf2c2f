/*
 * Fills list and combo boxes from the record files, finds and selects entries in them, and lays
 * out tabbed columns. The loaders hand Fill a scan that sets a start key in the shared record
 * buffer, starts the file and adds entries as it reads. Fill runs that scan before it returns, so
 * the lambdas may hold the caller's locals by reference. LoadUserSecurityList works in two steps:
 * it gathers the granted levels during the scan, then sorts them with SortParallelArrays and adds
 * them to the list.
 */
#include "core/list_fillers.h"

#include <cmath>
#include <functional>

#include "codepage/codepage.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/middle_pivot_sort.h"
#include "core/record_layer.h"
#include "core/rights.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "core/unreachable_records.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/screen.h"
#include "forms/text_controls.h"
#include "forms/window_handle.h"

namespace brev::core {

namespace {

constexpr int kMsgCritical = 16;

forms::ListEntries& Entries(forms::Control& list) {
  if (auto* entries = dynamic_cast<forms::ListEntries*>(&list)) return *entries;
  throw std::invalid_argument("not a list control: " + list.Name());
}

// A control that is neither a list box nor a combo box is left alone here, while Entries throws
// for one that holds no entries.
void SetListIndex(forms::Control& list, int index) {
  if (auto* box = dynamic_cast<forms::ListBox*>(&list)) box->SetListIndex(index);
  if (auto* combo = dynamic_cast<forms::ComboBox*>(&list)) combo->SetListIndex(index);
}

// The filler's message, then the error on a line of its own unless the
// message leads into it.
std::string WithError(const std::string& message, const std::exception& error) {
  const bool leads_in = !message.empty() && (message.back() == ' ' || message.back() == ':');
  return message + (leads_in ? "" : "\n") + error.what();
}

// The frame every filler shares: the control's drawing is frozen while the
// scan of `file` adds entries, an error is shown with the filler's message,
// and the scan is ended whatever happened. A scan whose records could not be
// read takes back the entries it added: a list cut short would look like all
// there is.
bool Fill(forms::Control& list, bool clear, RecordFile file, const std::string& message,
          const std::function<void()>& scan) {
  // Outside the try block, so a control that is no list throws to the caller before the window is
  // frozen or a record is read.
  if (clear) Entries(list).Clear();
  // Counted after the clearing: 0 for a cleared list, otherwise the number of older entries that a
  // failed read must leave in place.
  const int kept = Entries(list).ListCount();
  const bool frozen = list.Visible() && list.hWnd();
  if (frozen) forms::LockWindowUpdate(*list.hWnd());
  bool read = true;
  try {
    scan();
  } catch (const RecordReadError& error) {
    // Entries go from the end backwards until the old count is reached, which takes back what the
    // scan appended.
    read = false;
    while (Entries(list).ListCount() > kept) Entries(list).RemoveItem(Entries(list).ListCount() - 1);
    ShowMessage(WithError(message, error), kMsgCritical, "");
  } catch (const std::exception& error) {
    ShowMessage(WithError(message, error), kMsgCritical, "");
  }
  try {
    db_io_endstart(file);
    if (frozen) forms::LockWindowUpdate(0);
  } catch (const std::exception&) {
    // Ending the scan and the freeze never fails the filler.
  }
  // False stands for a record read error alone. After any other exception the user has seen the
  // message, the entries added so far stay and the answer is true.
  return read;
}

// Lists the codes of one type, each padded to a column with its description after it. The list is
// cleared first.
void LoadCodes(forms::Control& list, const std::string& type, int16_t length, const std::string& message) {
  Fill(list, true, kCode, message, [&] {
    // The code column leaves at least five blanks: length 10 gives 15 characters, length 12 gives
    // 17.
    const int width = length <= 10 ? 15 : length + 5;
    ClearRecordBuffer(kCode);
    // The key fields are filled twice, and the order matters. For type "S" and length 10 the
    // buffer holds "T" and ten Z's when db_io_startRange is called, then "S" and ten blanks when
    // db_io_start is called.
    SetField(CODE_type, std::string(1, static_cast<char>(type.empty() ? 0 : type[0] + 1)));
    SetField(CODE_code, std::string(static_cast<size_t>(std::max<int16_t>(length, 0)), 'Z'));
    db_io_startRange(kCode, 0);
    SetField(CODE_type, type);
    SetField(CODE_code, std::string(static_cast<size_t>(std::max<int16_t>(length, 0)), ' '));
    db_io_start(kCode, 0, 0, 1025);
    // The loop itself stops at the first record of another type. A restricted code is passed over
    // without ending the scan.
    for (db_io_next(kCode, 0); RecordFound(kCode) && FieldText(CODE_type) == type; db_io_next(kCode, 0))
      if (!IsCodeRecordRestricted())
        Entries(list).AddItem(PadToLength(FieldText(CODE_code), width) + FieldText(CODE_description));
  });
}

// Two numbers compare by value, so 9 comes before 10. Any other pair compares as text, where "10"
// comes before "9".
bool LessThan(const FieldValue& a, const FieldValue& b) {
  const auto* x = std::get_if<int32_t>(&a);
  const auto* y = std::get_if<int32_t>(&b);
  if (x && y) return *x < *y;
  return ValueText(a) < ValueText(b);
}

int PixelWidth(forms::Form& form, const std::string& text) {
  return form.TextWidth(text) / forms::Screen::TwipsPerPixelX();
}

}  // namespace

// Appends to what the list already holds. False means the records could not be read and the
// entries added here were taken back.
bool LoadBoxTypeList(forms::Control& list) {
  return Fill(list, false, kBoxt, "Error while reading Boxtype list", [&] {
    ClearRecordBuffer(kBoxt);
    SetField(BOXT_code, std::string(10, ' '));
    db_io_start(kBoxt, 0, 0, 1025);
    for (db_io_next(kBoxt, 0); RecordFound(kBoxt); db_io_next(kBoxt, 0))
      Entries(list).AddItem(PadToLength(FieldText(BOXT_code), 15) + Trim(FieldText(BOXT_description)));
  });
}

void LoadRetentionList(forms::Control& list) { LoadCodes(list, "S", 10, "Error while reading retention list :"); }

void LoadCodeList(forms::Control& list, const std::string& type, int16_t length) {
  LoadCodes(list, type, length, "Error while loading Code list : ");
}

bool LoadRepositoryList(forms::Control& list) {
  return Fill(list, false, kRpst, "Error while reading repositry list : ", [&] {
    ClearRecordBuffer(kRpst);
    SetField(RPST_code, std::string(20, ' '));
    db_io_start(kRpst, 0, 0, 1025);
    for (db_io_next(kRpst, 0); RecordFound(kRpst); db_io_next(kRpst, 0)) {
      std::string description = FieldText(RPST_address);
      // The address may span several lines, but a list entry is one row, so its breaks become
      // blanks.
      ReplaceLineBreaks(description);
      Entries(list).AddItem(PadToLength(FieldText(RPST_code), 25) + Trim(description));
    }
  });
}

void LoadSecurityList(forms::Control& list) {
  Fill(list, true, kSec, "Error while reading the Security list : ", [&] {
    ClearRecordBuffer(kSec);
    SetField(SEC_no, int32_t{0});
    SetField(SEC_code, std::string(30, ' '));
    db_io_start(kSec, 0, 0, 1025);
    for (db_io_next(kSec, 0); RecordFound(kSec); db_io_next(kSec, 0)) {
      auto& entries = Entries(list);
      entries.AddItem(FieldText(SEC_code));
      int32_t bookmark = 0;
      db_io_get_bookmark(kSec, bookmark);
      // NewIndex names the entry just added, so the bookmark must be stored before the next
      // AddItem. It lets a caller get from the entry back to its SEC record.
      entries.SetItemData(entries.NewIndex(), bookmark);
    }
  });
  if (Entries(list).ListCount() > 0) SetListIndex(list, Entries(list).ListCount() - 1);
}

void LoadUserSecurityList(forms::Control& list) {
  // An unrestricted user gets the full list, with the selection that LoadSecurityList makes.
  if (SecurityUnrestricted) {
    LoadSecurityList(list);
    return;
  }
  // Element 0 is a filler, because the sort and the loop below count from 1. Three granted levels
  // make vectors of four elements and a count of 3.
  std::vector<FieldValue> numbers{FieldValue{}}, codes{FieldValue{}};
  Fill(list, true, kAsec, "Error while reading the Security list : ", [&] {
    ForEachGrant(kAsec, UserActionOfficerNumber(), [&](int32_t bookmark) {
      int32_t at = bookmark;
      // The grant carries a bookmark into SEC, so the level is read directly. A grant whose record
      // is not found is left out.
      db_io_readrec(kSec, at, 0);
      if (RecordFound(kSec)) {
        // Kept as int32_t so that LessThan orders the levels by number and not by their digits as
        // text.
        numbers.emplace_back(std::in_place_type<int32_t>, FieldNumber(SEC_no));
        codes.emplace_back(std::in_place_type<std::string>, FieldText(SEC_code));
      }
      return true;
    });
  });
  const int count = static_cast<int>(numbers.size()) - 1;
  if (count < 1) return;
  // Orders by SEC_no and carries the codes along, so codes[i] still belongs to numbers[i].
  SortParallelArrays(numbers, codes, 1, count);
  auto& entries = Entries(list);
  int default_entry = -1;
  for (int i = 1; i <= count; ++i) {
    const std::string code = ValueText(codes[i]);
    entries.AddItem(code);
    const int32_t bookmark = GetSecurityBookmark(code);
    entries.SetItemData(entries.NewIndex(), bookmark);
    if (bookmark == DefaultSecurityBookmark) default_entry = entries.NewIndex();
  }
  // The default security level is selected when the user holds it, otherwise the last entry. The
  // early return above means there is at least one entry here.
  SetListIndex(list, default_entry >= 0 ? default_entry : entries.ListCount() - 1);
}

// Returns the index of the first matching entry, or -1. A nonzero `select` also selects it;
// without a match the selection stays as it was.
int16_t FindListEntry(forms::Control& list, int16_t mode, const std::string& text, int16_t select, int16_t length) {
  auto& entries = Entries(list);
  // A mode of 1 or more is a position counted from 1: mode 3 starts the search at offset 2. Mode
  // -1 starts at the front.
  const size_t from = mode == -1 ? 0 : static_cast<size_t>(std::max<int16_t>(mode, 1) - 1);
  for (int i = 0; i < entries.ListCount(); ++i) {
    const std::string item = entries.List(i);
    bool match;
    if (length <= 0) {
      // Without a length the text must be followed by a blank: "AB" matches "AB   Box" but not
      // "ABC  Box".
      match = from <= item.size() && item.find(text + " ", from) != std::string::npos;
    } else {
      const std::string head = item.substr(0, static_cast<size_t>(length));
      // With a length only that many leading characters count. Mode -1 wants them to equal the
      // text as a whole, other modes accept the text anywhere from the start position on.
      match = mode == -1 ? SameText(head, text) : from <= head.size() && head.find(text, from) != std::string::npos;
    }
    if (match) {
      if (select != 0) SetListIndex(list, i);
      return static_cast<int16_t>(i);
    }
  }
  return -1;
}

// Sorts `keys` from `first` to `last`, both included, and makes the same swaps in `values`. Both
// vectors need at least last + 1 elements. The pivot is handed over as a copy, so swapping the
// element it came from does not change it.
void SortParallelArrays(std::vector<FieldValue>& keys, std::vector<FieldValue>& values, int first, int last) {
  MiddlePivotSort(
      first, last, [&](int m) { return keys.at(m); },
      [&](int i, const FieldValue& pivot) { return LessThan(keys[i], pivot); },
      [&](const FieldValue& pivot, int j) { return LessThan(pivot, keys[j]); },
      [&](int i, int j) {
        std::swap(keys[i], keys[j]);
        std::swap(values[i], values[j]);
      });
}

void ReplaceLineBreaks(std::string& text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
}

// Full matches are tried over the whole list before beginnings, so "A" selects "A" even when "AB"
// stands above it.
bool SelectComboEntry(forms::ComboBox& combo, const std::string& text) {
  int found = -1;
  for (int i = 0; i < combo.ListCount() && found < 0; ++i)
    if (codepage::EqualsNoCase1252(combo.List(i), text)) found = i;
  // An entry that begins with the text is the second choice. An empty text fits the first entry
  // here.
  for (int i = 0; i < combo.ListCount() && found < 0; ++i)
    if (codepage::EqualsNoCase1252(combo.List(i).substr(0, text.size()), text)) found = i;
  if (found < 0) return false;
  combo.SetListIndex(found);
  return true;
}

// Looks up the leading `length` characters of the combo's own text, which serves entries made of a
// code column and a description. A negative length counts as 0.
bool SelectComboByText(forms::ComboBox& combo, int16_t length) {
  return SelectComboEntry(combo, Trim(combo.Text().substr(0, static_cast<size_t>(std::max<int16_t>(length, 0)))));
}

void CleanTabbedText(forms::Control& target, const forms::Control& source) {
  const std::string text = source.Text();
  const size_t tab = text.find('\t');
  // Keeps what follows the first tab. Without a tab, or when nothing follows it, the whole text is
  // used.
  const std::string part = (tab == std::string::npos || tab + 1 == text.size()) ? text : text.substr(tab + 1);
  std::string clean;
  bool in_run = false;
  for (char c : part) {
    if (c == '\t' || c == '\n' || c == ' ') {
      in_run = true;
      continue;
    }
    // A run of tabs, line feeds and blanks is written as one blank when the next character
    // arrives, and not at all at the front: "  A   B" becomes "A B".
    if (in_run && !clean.empty()) clean += ' ';
    in_run = false;
    clean += c;
  }
  // A run at the end still leaves one blank, unlike a run at the front.
  if (in_run && !clean.empty()) clean += ' ';
  target.SetText(clean);
}

void SetListTabStops(forms::Form& form, forms::TextBox& headings_box, forms::ListBox& list,
                     const std::vector<std::string>& samples, std::vector<std::string>& headings, int16_t count) {
  // The font is set before anything is measured, since the widths below depend on it. The form
  // keeps this font afterwards.
  form.SetFontName("MS Sans Serif");
  form.SetFontBold(false);
  form.SetFontSize(8.25);
  const double average =
      std::nearbyint(PixelWidth(form, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0);
  std::vector<int> stops;
  int position = 0;
  for (int i = 0; i < count && i < static_cast<int>(samples.size()); ++i) {
    const int width = PixelWidth(form, samples[i] + "  ");
    // Tab stops are counted in quarters of the average character width. With an average of 6
    // pixels, a 90 pixel column takes 60 units, and a following one of 45 pixels puts the next
    // stop at 90. The lower bound of 1 avoids a division by zero.
    position += static_cast<int>(std::nearbyint(width / std::max(average, 1.0) * 4));
    stops.push_back(position);
    if (i < static_cast<int>(headings.size()))
      while (!headings[i].empty() && PixelWidth(form, headings[i]) >= width) headings[i].pop_back();
  }
  // A stop marks where the next column begins, so the last column needs none.
  if (!stops.empty()) stops.pop_back();  // the first count - 1 stops
  list.SetTabStops(stops);
  // Both controls get the same stops, so the headings stand above their columns. Headings too wide
  // for their column were already shortened in the caller's vector.
  headings_box.SetTabStops(stops);
  headings_box.SetLocked(true);
  std::string line;
  for (int i = 0; i < count && i < static_cast<int>(headings.size()); ++i) line += headings[i] + "\t";
  headings_box.SetText(line);
}

void ShowScrollBarIfNeeded(forms::TextBox& box, forms::Form& form) {
  std::string text = box.TextWithSoftBreaks();
  JoinWrappedLines(text);
  // The height is measured by the form and not by the box, so the comparison holds only while both
  // use the same font.
  box.SetVerticalScrollBar(form.TextHeight(text) > box.Height());
}

}  // namespace brev::core
