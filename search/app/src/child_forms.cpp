/*
 * Places, finds, unloads and locks the windows inside the main window. Most lookups go by a form's
 * Tag; a detail window is instead known by its caption, built from the fields now in the record
 * layer, so the record must be read first. Cascading shares one program-wide position, which each
 * placement uses and then moves on. Locking a form for a search also disables two main menu items
 * and relies on shared saved states, so each lock needs its matching unlock.
 */
#include "app/child_forms.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include "app/program_state.h"
#include "codepage/codepage.h"
#include "app/search_menu.h"
#include "core/configuration.h"
#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/field_at.h"
#include "core/record_files.h"
#include "core/record_layer.h"
#include "core/session_databases.h"
#include "core/show_message.h"
#include "core/texts.h"
#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/event_dispatch.h"
#include "forms/forms_collection.h"
#include "forms/screen.h"
#include "forms/text_controls.h"
#include "forms/ui_services.h"

namespace brev::app {

// The place for the next cascaded form, and the offset between two of them. CascadeStep is
// measured anew at each cascade; SetCascadeOrigin uses the last one measured, which is 0 before
// the first.
int16_t CascadeLeft = 0;
int16_t CascadeTop = 0;
int16_t CascadeStep = 0;

namespace {

constexpr int kErrOverflow = 6;
constexpr char kMainTag[] = "SearchMenu";

int32_t g_instance_counter = 0;

// The cascade positions are 16-bit: a value beyond them is the run-time
// error the caller's handler reports.
int16_t Narrow(long value) {
  if (value < INT16_MIN || value > INT16_MAX) throw forms::RunTimeError(kErrOverflow, "Overflow");
  return static_cast<int16_t>(value);
}

bool IsMainWindow(const forms::Form& form) { return core::SameText(form.Tag(), kMainTag); }

// Forms with the same Tag as the given form are skipped, so a second window of the same sort does
// not count as another form.
template <size_t N>
bool FindOtherForm(const forms::Form& form, const char* const (&tags)[N]) {
  for (forms::Form* other : forms::Forms()) {
    if (core::SameText(other->Tag(), form.Tag())) continue;
    for (const char* tag : tags)
      if (core::SameText(other->Tag(), tag)) return true;
  }
  return false;
}

// Menu lock: the states before the first lock, and each locked form's controls.
struct MenuStates {
  bool exit_enabled = true;
  bool windows_enabled = true;
};
// Counts the locks over all forms together, because the menu items they disable are shared.
int g_lock_depth = 0;
MenuStates g_saved_menus;
// Enabled states by form, in the order of its Controls(); an entry lives from the lock to the
// unlock of that form.
std::map<const forms::Form*, std::vector<bool>> g_saved_controls;

constexpr const char* kTopMenus[] = {"file", "documents", "windowsmnu", "mnhelp", "box", "SpaceMenu", "global", "todo1"};
constexpr const char* kTextSearchItems[] = {"filetext", "Filephrase", "doctext", "docphrase", "boxtext", "boxphrase",
                                            "global"};

}  // namespace

// A snapshot for walks that may unload forms or run their handlers: a QPointer turns null when its
// form is destroyed, so callers test each entry before using it.
std::vector<QPointer<forms::Form>> LoadedForms() {
  std::vector<QPointer<forms::Form>> list;
  for (forms::Form* form : forms::Forms()) list.emplace_back(form);
  return list;
}

// The main window's inside is its MDI client area (the runtime's own scale
// size of an MDI form is that of its empty control surface).
int InsideWidth(SearchMenu& main) { return forms::Screen::TwipsFromPixelsX(main.Area()->width()); }
int InsideHeight(SearchMenu& main) { return forms::Screen::TwipsFromPixelsY(main.Area()->height()); }

// The window state goes back to normal before the move, so the form fills the client area as an
// ordinary window. False means that nothing was changed.
bool FitMaximisedIntoMain(forms::Form& form) {
  SearchMenu* main = MainWindow();
  if (form.WindowState() != forms::vbMaximized || main == nullptr) return false;
  form.SetWindowState(forms::vbNormal);
  form.Move(0, 0, InsideWidth(*main), InsideHeight(*main));
  return true;
}

// True means only that the fitting is scheduled for the next turn of the event loop. The form is
// the timer's context object, so the call is dropped if the form is destroyed first and the
// captured reference never dangles. FitMaximisedIntoMain tests the state again, since it may have
// changed by then.
bool FitMaximisedIntoMainSoon(forms::Form& form) {
  if (form.WindowState() != forms::vbMaximized || MainWindow() == nullptr) return false;
  QTimer::singleShot(0, &form, [&form] {
    forms::RunHandler(&form, "Form_Resize", [&form] { FitMaximisedIntoMain(form); });
  });
  return true;
}

int32_t NextFormInstance() { return ++g_instance_counter; }

void CascadeChildForm(forms::Form& form, int32_t /*instance*/) {
  SearchMenu* main = MainWindow();
  if (main == nullptr) return;
  const int inside_width = InsideWidth(*main), inside_height = InsideHeight(*main);
  if (inside_height < 5000 || forms::Forms().Count() < 3) CascadeLeft = CascadeTop = 0;
  // The height outside the client area less one side border leaves the title bar and one border.
  // With 405 twips lost in height and 120 in width the step is 405 - 60 = 345, so the next form
  // leaves this one's title bar showing.
  const double step = (form.Height() - form.ScaleHeight()) - (form.Width() - form.ScaleWidth()) / 2.0;
  CascadeStep = Narrow(std::lrint(step));  // to the nearest, ties to even
  // A form that would cross the right or lower edge starts a new cascade at 0, 0, and the one
  // after it goes to one step. With a step of 345, forms land at 0, 345, 690 and so on until one
  // no longer fits.
  if (static_cast<float>(CascadeLeft + form.Width()) <= static_cast<float>(inside_width) &&
      static_cast<float>(CascadeTop + form.Height()) <= static_cast<float>(inside_height)) {
    form.Move(CascadeLeft, CascadeTop, form.Width(), form.Height());
    CascadeLeft = Narrow(long{CascadeLeft} + CascadeStep);
    CascadeTop = Narrow(long{CascadeTop} + CascadeStep);
  } else {
    form.Move(0, 0, form.Width(), form.Height());
    CascadeLeft = CascadeTop = CascadeStep;
  }
}

// Makes the next cascade start one step below and to the right of the active child: with a step of
// 345 and a child at Left 600, CascadeLeft becomes 945. Without an active child the old position
// stays.
void SetCascadeOrigin() {
  SearchMenu* main = MainWindow();
  forms::Form* active = main != nullptr ? main->ActiveForm() : nullptr;
  if (active == nullptr) return;
  CascadeLeft = Narrow(long{CascadeStep} + active->Left());
  CascadeTop = Narrow(long{CascadeStep} + active->Top());
}

// Uses a fixed offset of 285 twips and leaves the cascade position alone. Without an active child
// the form is not moved.
void PlaceBelowActiveForm(forms::Form& form) {
  SearchMenu* main = MainWindow();
  forms::Form* active = main != nullptr ? main->ActiveForm() : nullptr;
  if (active == nullptr) return;
  form.Move(active->Left() + 285, active->Top() + 285, form.Width(), form.Height());
}

// Centres on the screen, not in the main window. A form larger than the screen gets a negative
// position: (12000 - 14000) / 2 = -1000.
void CentreForm(forms::Form& form) {
  form.Move((forms::Screen::Width() - form.Width()) / 2, (forms::Screen::Height() - form.Height()) / 2, form.Width(),
            form.Height());
}

void UnloadChildForms() {
  // The most recently loaded first; the main window stays. A form that
  // refuses to unload stays too, and the walk goes on below it.
  auto loaded = LoadedForms();
  for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
    forms::Form* form = *it;
    // Unloading an earlier form may have unloaded or destroyed this one too, hence both tests
    // before the Tag is read.
    if (form == nullptr || !form->IsLoaded() || IsMainWindow(*form)) continue;
    form->Unload();
  }
}

void UnloadResultForms() {
  for (const char* name : {"BCL0", "sdl0", "sal0"})
    if (forms::Form* form = forms::Forms().FindByName(name); form != nullptr && form->IsLoaded()) form->Unload();
}

// Does not stop at the first match: each form with this Tag is restored if minimised and raised,
// so the last one in the list ends up in front. Case and trailing blanks are ignored.
void BringFormToFront(std::string_view tag) {
  const std::string wanted = codepage::ToUpper1252(core::TrimRight(tag));
  for (auto& form : LoadedForms()) {
    if (form == nullptr || codepage::ToUpper1252(core::TrimRight(form->Tag())) != wanted) continue;
    if (form->WindowState() == forms::vbMinimized) form->SetWindowState(forms::vbNormal);
    form->BringToFront();
  }
}

// Ignores case but, unlike BringFormToFront, counts trailing blanks.
bool IsFormLoaded(std::string_view tag) {
  const std::string wanted = codepage::ToUpper1252(tag);
  for (forms::Form* form : forms::Forms())
    if (codepage::ToUpper1252(form->Tag()) == wanted) return true;
  return false;
}

bool FindBoxSearchForm(const forms::Form& form) {
  static constexpr const char* kTags[] = {"bcl0", "b_phrase_search", "b_text_search"};
  return FindOtherForm(form, kTags);
}

bool FindResultSourceForm(const forms::Form& form) {
  static constexpr const char* kTags[] = {"sdl0", "sal0", "f_phrase_search", "d_phrase_search", "f_text_search",
                                          "d_text_search"};
  return FindOtherForm(form, kTags);
}

bool FindOpenSearchForm(const forms::Form& form) {
  static constexpr const char* kTags[] = {"f_text_search", "d_text_search", "b_text_search",
                                          "f_phrase_search", "d_phrase_search", "b_phrase_search"};
  return FindOtherForm(form, kTags);
}

bool DetailWindowCaption(const std::string& kind, std::string& caption) {
  // A connection handed over for the next form names the database; 0 means none was, and the
  // record layer's current connection is used.
  int16_t connection = NextFormConnection;
  if (connection == 0) core::db_io_get_connection(connection);
  std::string database;
  if (core::FindDbName(connection, database) == 0) {
    core::ShowMessage("Error: FindDbName was unsuccessful. (Function: isWindowOpen)", forms::vbCritical, "");
    return false;
  }
  const std::string in_database = "  (" + database + ")";
  auto document = [&](const std::string& prefix) {
    return DocumentWindowCaption(prefix, core::FieldText(core::DOCS_registration), database);
  };
  if (kind == "File") {
    // The part number, stored as text, read as its figure.
    const int32_t part = core::FieldNumber(
        core::FieldAt(kFile, core::FILE_part_no.offset, core::FILE_part_no.length, core::kFieldNumber));
    caption = FileWindowCaption(core::FieldText(core::FILE_no), std::to_string(part), database);
  } else if (kind == "Document") {
    // A blank flag counts as attached, like "Y"; another value, such as "N", gives a loose
    // document.
    const std::string on_file = core::FieldText(core::DOCS_on_file);
    caption = document(on_file == "Y" || core::IsBlank(on_file) ? "Attached Document - " : "Loose Document - ");
  } else if (kind == "Loose Document") {
    caption = document("Loose Document - ");
  } else if (kind == "Attached Document") {
    caption = document("Attached Document - ");
  } else if (kind == "Box") {
    caption = core::BoxCaptions.at(0) + " " + core::FieldText(core::BOX_no) + in_database;
  } else if (kind == "Space") {
    // The space caption carries no database name, so isWindowOpen matches a space by its number
    // alone.
    caption = core::SpaceCaptions.at(0) + " " + core::FieldText(core::SPCE_no);
  } else {
    core::ShowMessage("Error: Unknown object type.", forms::vbOKOnly, "");
    return false;
  }
  return true;
}

// With the captions "File" and "Part", number "A12 ", part "3", separator ", " and database "Main"
// this gives "File A12, Part 3  (Main)". isWindowOpen compares whole captions, so a change of
// format here must reach the windows' own captions too.
std::string FileWindowCaption(const std::string& file_no, const std::string& part, const std::string& database,
                              const std::string& separator) {
  return core::FileCaptions.at(0) + " " + core::Trim(file_no) + separator + core::FileCaptions.at(1) + " " + part +
         "  (" + database + ")";
}

std::string DocumentWindowCaption(const std::string& prefix, const std::string& registration,
                                  const std::string& database) {
  const std::string shown = core::TrimRight(registration);
  return prefix + core::DocumentCaptions.at(1) + ": " + (shown.empty() ? "<blank>" : shown) + "  (" + database + ")";
}

// A window counts as open when its caption equals, case included, the one the current record would
// give; it is then restored and raised. False also covers a caption that could not be built, for
// which the user has already seen a message.
bool isWindowOpen(const std::string& kind) {
  std::string caption;
  if (!DetailWindowCaption(kind, caption)) return false;
  const std::string wanted = core::Trim(caption);
  for (auto& form : LoadedForms()) {
    if (form == nullptr || IsMainWindow(*form)) continue;
    if (core::Trim(form->Caption()) == wanted) {
      if (form->WindowState() == forms::vbMinimized) form->SetWindowState(forms::vbNormal);
      form->BringToFront();
      return true;
    }
  }
  return false;
}

void DisableMainMenus() {
  SearchMenu* main = MainWindow();
  if (main == nullptr) return;
  for (const char* name : kTopMenus) main->SetCommandEnabled(name, false);
}

void EnableMainMenus() {
  SearchMenu* main = MainWindow();
  if (main == nullptr) return;
  for (const char* name : kTopMenus) main->SetCommandEnabled(name, true);
  forms::DoEvents();
  // DoEvents may have run a handler that closed the main window, so the pointer is fetched again
  // instead of reusing the old one.
  if ((main = MainWindow()) != nullptr) main->Item("file").SetVisible(true);
}

void EnableTextSearchMenus(int16_t flag) {
  SearchMenu* main = MainWindow();
  if (main == nullptr) return;
  for (const char* name : kTextSearchItems) main->SetCommandEnabled(name, flag != 0);
}

// A flag of -1 locks and any other value unlocks. A locked form keeps its frames, labels and
// chosen option buttons as they were, so the user can still read what is being searched; its other
// controls are disabled.
void LockFormDuringSearch(forms::Form& form, int16_t flag) {
  SearchMenu* main = MainWindow();
  const auto& controls = form.Controls();
  if (flag == -1) {
    // Only the first of nested locks saves the menus, so that the last
    // unlock gives back what the user had before any search.
    if (g_lock_depth++ == 0 && main != nullptr) {
      g_saved_menus = {main->Item("finish").Enabled(), main->Item("windowsmnu").Enabled()};
    }
    if (main != nullptr) {
      main->Item("finish").SetEnabled(false);
      main->Item("windowsmnu").SetEnabled(false);
    }
    std::vector<bool>& saved = g_saved_controls[&form];
    saved.clear();
    // All states are recorded before any control is changed, so that a change to one cannot colour
    // what is recorded for a later one.
    for (forms::Control* control : controls) saved.push_back(control->Enabled());
    for (size_t i = 0; i < controls.size(); ++i) {
      forms::Control* control = controls[i];
      if (dynamic_cast<forms::Frame*>(control) != nullptr || dynamic_cast<forms::Label*>(control) != nullptr) {
        control->SetEnabled(saved[i]);
      } else if (auto* option = dynamic_cast<forms::OptionButton*>(control); option != nullptr && option->Value()) {
        // the chosen option stays as it is
      } else {
        control->SetEnabled(false);
      }
    }
    return;
  }
  // The menu items come back only when the count returns to 0: after two locks the first unlock
  // leaves them disabled. An unlock without a lock cannot take the count below 0.
  if (g_lock_depth > 0 && --g_lock_depth == 0 && main != nullptr) {
    main->Item("finish").SetEnabled(g_saved_menus.exit_enabled);
    main->SetCommandEnabled("windowsmnu", g_saved_menus.windows_enabled);
  }
  auto found = g_saved_controls.find(&form);
  if (found == g_saved_controls.end()) return;
  // Moved out first, because erasing the entry destroys the vector it holds.
  const std::vector<bool> saved = std::move(found->second);
  g_saved_controls.erase(found);
  // Runs from the last control to the first, over the shorter of the two lists, so controls added
  // or removed since the lock cannot cause an access out of range. With 3 saved states and 2
  // controls, only 1 and 0 are restored.
  for (size_t i = std::min(saved.size(), controls.size()); i-- > 0;) controls[i]->SetEnabled(saved[i]);
}

int MenuLockDepth() { return g_lock_depth; }

}  // namespace brev::app
