// Names both programs agree on for the search program's main window, so that
// the launcher can find it among the session's top-level windows.
#pragma once

namespace brev::core {

// Window class of the search program's MDI main window.
inline constexpr char kSearchMainWindowClass[] = "SearchMenu";
// Caption the search program's main window shows.
inline constexpr char kSearchMainWindowCaption[] = "Search";

}  // namespace brev::core
