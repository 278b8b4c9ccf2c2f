// The viewer's control window for tests in another process: only a program
// started under the test switch serves it. A command travels like a viewer
// link request: its text in the named area kTestControlName, WM_COPYDATA with
// its length to the window of that class and title, the answer's length back
// and the answer in the area. Fields are separated by "|"; a document is
// named by its title.
//
//   DOCUMENTS                 titles, one a line
//   CAPTION|title             the caption of the document's window
//   SHOWN|title               the page shown
//   VISIBLE|title             the visible device rectangle "left,top,width,height"
//   WORDRECT|title|page|word  a word's device rectangle, same form
//   WORDS|title|page          "text offset" per line
//   HIGHLIGHTED|title         "page:word" per line
//   HIGHLIGHTTEXT|title       the last highlight text handed over
//   SELECT|title|page|first|count   "1" when selected
//   GOTO|title|page           "1" when the page is shown
//   CLIPBOARD                 the clipboard's text (UTF-8)
//   PRINTED                   "title|pages|output" per printed job
//   PICK|item                 "1" when a menu item of that name was run
//   ALERTS                    the alerts' messages, one a line
//   SCREENSHOT|posix path     "1" when the window was saved as PNG
// An unknown command answers nothing.
#pragma once

#include <string_view>

namespace brev::pdfviewer {

inline constexpr std::string_view kTestControlName = "BREVPDFVIEW.TESTCONTROL";
inline constexpr std::string_view kTestSwitch = "BREVPDFVIEW_TEST_CONTROL";     // set: serve the window
inline constexpr std::string_view kTestPrintFolder = "BREVPDFVIEW_PRINT_FOLDER";  // print jobs go there
inline constexpr std::size_t kTestControlAreaSize = 0x40000;

// Registers the window and the area; false when either can't be made.
bool Serve_Test_Control();

}  // namespace brev::pdfviewer
