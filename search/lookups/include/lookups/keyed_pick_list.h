// The keyed pick-list window: a key box (or two) over a list view that shows
// one page of records in key order, with OK, Cancel and the four paging
// buttons down its right side. Typing re-keys the page after a pause; the
// paging buttons and keys fill the page forward or backward from its edge
// rows. `KeyedPickList` owns the page, the paging, the re-key timer, the
// layout steps and the error guard; each list describes itself with a
// `KeyedPickListSpec` and keeps only what it does differently: how a page is
// read, what a fill writes into its boxes, its keys and its OK.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/form.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"
#include "layouts/record_file.h"
#include "lookups/page_fill.h"
#include "lookups/page_table.h"

namespace brev::lookups {

// A row's place in the key order: its key text and, where the key alone is
// not unique, a second part (a folder's part, a record number).
struct PageKey {
  std::string key;
  std::string second;
};

struct ControlPlace {
  int left, top, width, height;
};

struct KeyedPickListSpec {
  const char* form_name;   // the window's object name and tag
  const char* shown_name;  // what Ctrl + right click names
  const char* list_name;   // the list view's object name
  ControlPlace list_place;
  int last_column;        // the page's columns
  const char* item_key;   // prefix of the list items' keys
  int last_shown_column;  // the page's columns the list shows
  int16_t grid;           // slot of the list's saved column layout
  // The button column's object names and paging captions, as on the form.
  const char* ok = "OK";
  const char* cancel = "CANCEL";
  const char* previous = "Prv";
  const char* previous_caption = "&PrvPage";
  const char* next = "Nxt";
  const char* next_caption = "&NxtPage";
  int rekey_milliseconds = 700;  // the pause after typing before the page re-keys
};

class KeyedPickList : public forms::Form {
 public:
  const PageTable& Page() const { return page_; }

 protected:
  enum class Direction { Forward, Backward };
  // What the list showed when a fill began.
  struct ListBefore {
    int selected;
    int items;
    int rows;
  };

  explicit KeyedPickList(const KeyedPickListSpec& spec);

  // The window's own names for the shared controls.
  struct ControlNames {
    forms::ListView*& list;
    forms::CommandButton *&ok, *&cancel, *&previous, *&up, *&down, *&next;
    forms::Timer*& timer;
  };
  // Adds the list view, the button column and the re-key timer after the
  // list's own labels and boxes, connects them to the handlers below and
  // gives them their names in the window.
  void AddPickList(const ControlNames& names);

  // The first steps of every load: focus hooks, the list's connection and
  // its instance number (which places it in the cascade).
  void OpenList(int16_t connection);
  void Form_Unload(int& Cancel) override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;

  // ---- The page ----
  int RowsPerPage();
  // Paints the page into the list view once the window is ready, and
  // highlights the row OK takes: the one highlighted before where OK still
  // takes it, else the first that OK takes, else none.
  void ShowPage();
  void ResetPage() { page_.Reset(spec_.last_column); }
  void ClearDefaultButtons();
  void EnablePaging(bool on);
  // Enables the paging buttons as far as the fill found rows.
  void ShowPagingFrom(const PageFill& fill);
  bool Filling() const { return fill_busy_; }
  // Fills the page from `start` (re-entry is ignored), enables the paging
  // buttons, then lets the list write its boxes and choose its default
  // button. A read that failed (core::RecordReadError) leaves the page
  // empty, its paging off and Cancel the default, and is told: false then.
  bool Fill(Direction direction, const PageKey& start, int count);
  // The page again from the key: forward, or else the row before it (true
  // then).
  bool RekeyFrom(const PageKey& start);
  // Fills `count` rows on from the last row or back from the first; nothing
  // on an empty page.
  void FillFromEdge(bool forward, int count);
  // The same, then the page shown.
  void MoveFromEdge(bool forward, int count);
  void RestartRekeyTimer();
  // A change of a key box may be a scanned barcode, which the test rewrites
  // into the boxes: OK then opens its record at once. True when it was one.
  bool TookScan(const std::function<bool()>& scan_test);
  // Writes a box without the change counting as typing: the value alone.
  void WriteBox(forms::TextBox& box, const std::string& text);
  // Up or Down while no row is highlighted: row 1 is highlighted and goes
  // into the boxes as a click on it does, and the key goes no further. True
  // when it did so.
  bool FirstRowOnArrowKey(int& KeyCode);

  // ---- Layout ----
  // Buttons right-aligned at `right`.
  void PlaceButtons(int right);
  // The list and buttons fill the window inside margins; at `min_width` or
  // narrower the list is `narrow_width` wide and the buttons stay put when
  // maximised; the window never gets smaller than its minimum.
  void LayOutInMargins(int min_width, int narrow_width);
  // Buttons and list fill the window's own size (its client area follows
  // only after the resize event).
  void FitToWindowSize();
  // A maximised list opening a detail window first becomes a normal window
  // filling the main one; its re-layout re-keys the page through the record
  // buffer of `file`, so the record read for the detail window is kept.
  void NormaliseKeeping(RecordFile file);

  // Runs a step and shows a failure's description instead of letting it
  // escape the event.
  void Guarded(const std::function<void()>& step);
  // Runs an event's handler; a read that failed in it (core::RecordReadError:
  // OK's look-up, a row's record) is told in its own words, never as a
  // record that is not there (app::TellingFailedReads).
  void TellingFailedReads(const std::function<void()>& handler);

  // ---- What each list does its own way ----
  virtual PageFill Fetch(Direction direction, const PageKey& start, int count, int rows) = 0;
  // After a fill: the boxes and the default button (and any other paging
  // the list allows).
  virtual void AfterFill(Direction direction, const PageFill& fill, const ListBefore& before) = 0;
  virtual PageKey KeyOfRow(int row) const { return {page_.Cell(row, 1), ""}; }
  // A paging button: by default a move from the page's edge.
  virtual void Paging(bool forward, int count) { MoveFromEdge(forward, count); }
  virtual void RekeyTimerElapsed() = 0;
  virtual void RowClicked() = 0;
  // Whether OK, as the boxes stand, takes this row: a highlighted row is
  // always the one OK takes.
  virtual bool OkTakesRow(int row) const = 0;
  virtual void RowDoubleClicked() { OkClicked(); }
  virtual void OkClicked() = 0;
  virtual void CancelClicked() { Unload(); }

  const KeyedPickListSpec& spec_;
  PageTable page_;
  forms::ListView* list_ = nullptr;
  forms::CommandButton *ok_ = nullptr, *cancel_ = nullptr, *previous_ = nullptr, *up_ = nullptr, *down_ = nullptr,
                       *next_ = nullptr;
  forms::Timer* rekey_timer_ = nullptr;
  int16_t list_connection_ = 0;
  int32_t instance_ = 0;
  bool ready_ = false;           // loaded and not in a programmatic re-size
  bool program_change_ = false;  // the boxes are being written, not typed in
  bool laying_out_ = false;

 private:
  bool fill_busy_ = false;
};

}  // namespace brev::lookups
