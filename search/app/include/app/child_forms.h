// What every child form of the main window shares: placing a new child,
// numbering instances, finding open forms by Tag or by the caption of a
// record's detail window, unloading children, and switching the main
// window's menus (and a search form's controls) off and on around a search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QPointer>

#include "forms/form.h"

namespace brev::app {

// Cascade state in twips: where the next child goes and the step between two.
extern int16_t CascadeLeft;
extern int16_t CascadeTop;
extern int16_t CascadeStep;

class SearchMenu;
// The inside of the main window (its MDI client area), in twips.
int InsideWidth(SearchMenu& main);
int InsideHeight(SearchMenu& main);

// A maximised window inside the main window becomes a normal one at its top
// left with the main window's inner size; false when it was not maximised.
bool FitMaximisedIntoMain(forms::Form& form);
// The same from the window's Resize handling: the window system finishes
// maximising after the handler, so the change waits for the next turn of
// the event loop (whose resize lays the window out). True when it waits.
bool FitMaximisedIntoMainSoon(forms::Form& form);

int32_t NextFormInstance();
void CascadeChildForm(forms::Form& form, int32_t instance);
void SetCascadeOrigin();
void PlaceBelowActiveForm(forms::Form& form);
void CentreForm(forms::Form& form);

// The loaded forms now, in load order (the collection changes while forms unload).
std::vector<QPointer<forms::Form>> LoadedForms();

void UnloadChildForms();
void UnloadResultForms();
void BringFormToFront(std::string_view tag);
bool IsFormLoaded(std::string_view tag);
bool FindBoxSearchForm(const forms::Form& form);
bool FindResultSourceForm(const forms::Form& form);
bool FindOpenSearchForm(const forms::Form& form);
// kind: "File", "Document", "Loose Document", "Attached Document", "Box" or "Space".
bool isWindowOpen(const std::string& kind);
// The caption the detail window of the record in the buffer carries; false
// (after its message) when the kind is unknown or the database has no name.
bool DetailWindowCaption(const std::string& kind, std::string& caption);

// The captions the detail windows give themselves: folder caption, file
// number, the separator (a line feed while minimised), part caption, part;
// the document kind ("Loose Document - "), registration caption and the
// right-trimmed registration ("<blank>" when empty); then the database name
// in parentheses after two blanks.
std::string FileWindowCaption(const std::string& file_no, const std::string& part, const std::string& database,
                              const std::string& separator = " ");
std::string DocumentWindowCaption(const std::string& prefix, const std::string& registration,
                                  const std::string& database);

void DisableMainMenus();
void EnableMainMenus();
void EnableTextSearchMenus(int16_t flag);
// flag -1 locks the form and the Exit and Windows menus; any other value unlocks.
void LockFormDuringSearch(forms::Form& form, int16_t flag);
// How many locks are in force (tests).
int MenuLockDepth();

}  // namespace brev::app
