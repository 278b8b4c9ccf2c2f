// The test control window of a form program: only a program started with the
// environment variable kTestSwitch serves it. The switch names a folder; the
// program writes its session id to "<folder>/<program>.session" so that a
// test joins the session and reaches the window (class kTestControlClass,
// caption the program's name). A command travels as the viewer's test
// commands do: its text in the named area kTestControlClass + "." + program,
// WM_COPYDATA with its length, the answer's length back and the answer in
// the area. Fields are separated by "|"; rectangles are "left,top,width,height"
// in screen pixels; texts are the programs' own bytes.
//
//   FORMS                 "name|caption|visible|enabled|rect|mdi" per loaded form
//                         (rect: the window with its frame; mdi 1 for a child)
//   CONTROLS|form         "name|index|text|visible|enabled|rect" per control
//   ROWS|form|control|i   the rows of a list, box or grid ("\t" between cells)
//   ROWRECT|form|control|index|row   the rectangle of a row
//   FRAME                 the main window's client area (where children go)
//   MENU|form|item        the rectangle of a menu item on the bar or in its open menu
//   WINDOWS               "class|title|rect" per visible top-level window
//   TEXTS                 the texts of the active modal or pop-up window, one a line
//                         (a choice box by the entry it shows)
//   TEXTS|title           the same of the visible top-level window of that title
//   FOCUS                 "form|control|index" of the control with the focus
//   ACTIVE                "class|title" of the active window, which takes the keys
//   LAYOUT|form           the number of the shown form's layout offences, then
//                         one a line (forms/testing/layout_check.h)
//   LAYOUT|               the same of the active window that is no form (a
//                         message box, a dialog): its title shown whole
//   SCREENSHOT|posix path "1" when the whole screen was saved there as PNG
// An unknown command answers nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace brev::formcontrol {

inline constexpr std::string_view kTestSwitch = "BREVWIN_TEST_CONTROL";
inline constexpr std::string_view kTestControlClass = "BREVWIN.TESTCONTROL";
inline constexpr std::size_t kTestControlAreaSize = 0x40000;

// Serves the window when the switch is set (after the program joined its
// session and connected its event loop); false when it is not set or the
// window can't be made.
bool ServeTestControl(std::string_view program);

}  // namespace brev::formcontrol
