/*
 * Answers text commands about the running viewer by calling the viewer host's functions and
 * writing their results as text. Serve_Test_Control makes the viewer window and hands Answer to
 * the command window, which calls it with a request split into fields: the command, then often a
 * document title, then numbers. No state is kept here, so a reply shows the viewer as earlier
 * commands such as GOTO or SELECT left it. Lists come back with one item per line, and actions
 * answer "1" or "0".
 */
#include "pdfviewer/test_control.h"

#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QPixmap>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pdfviewer/viewer_host.h"
#include "winmsg/command_window.h"

namespace brev::pdfviewer {
namespace {

// Text that doesn't start with a number, or one too large for int, leaves -1, which is not a valid
// page or word. Digits followed by something else count up to that point: "12x" gives 12.
int Number(const std::string& text) {
  int value = -1;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// With two documents of the same title the first in Documents() wins; 0 means none has it.
abi::Handle Document_Titled(const std::string& title) {
  for (abi::Handle document : Documents())
    if (Document_Title(document) == title) return document;
  return 0;
}

std::string Rect_Text(const QRect& rect) {
  return std::to_string(rect.left()) + "," + std::to_string(rect.top()) + "," + std::to_string(rect.width()) + "," +
         std::to_string(rect.height());
}

std::string Answer(const std::vector<std::string>& f) {
  const std::string& command = f[0];
  // A missing field reads as empty text, so a short request does not index past the end. The
  // command itself is read directly, so f must hold at least one field.
  const auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
  // Looked up before the command is known. For PICK and SCREENSHOT field 1 is a menu item or a
  // file path, and the result goes unused.
  const abi::Handle document = Document_Titled(field(1));
  std::string out;
  if (command == "DOCUMENTS") {
    for (abi::Handle each : Documents()) out += Document_Title(each) + "\n";
  } else if (command == "CAPTION") {
    out = Document_Caption(document);
  } else if (command == "SHOWN") {
    out = std::to_string(Shown_Page(document));
  } else if (command == "VISIBLE") {
    out = Rect_Text(Visible_Rect(document));
  } else if (command == "WORDRECT") {
    out = Rect_Text(Word_Rect(document, Number(field(2)), Number(field(3))));
  } else if (command == "WORDS") {
    for (const auto& [text, offset] : Page_Word_List(document, Number(field(2))))
      out += text + " " + std::to_string(offset) + "\n";
  } else if (command == "HIGHLIGHTED") {
    for (const auto& [page, word] : Highlighted_Words(document))
      out += std::to_string(page) + ":" + std::to_string(word) + "\n";
  } else if (command == "HIGHLIGHTTEXT") {
    // Only the latest highlight text is given, though the document keeps them all.
    const auto texts = Highlight_Texts(document);
    if (!texts.empty()) out = texts.back();
  } else if (command == "SELECT") {
    out = Select_Words(document, Number(field(2)), Number(field(3)), Number(field(4))) ? "1" : "0";
  } else if (command == "GOTO") {
    out = Go_To_Page(document, Number(field(2))) ? "1" : "0";
  } else if (command == "CLIPBOARD") {
    out = QGuiApplication::clipboard()->text().toStdString();
  } else if (command == "PRINTED") {
    for (const PrintedJob& job : Printed_Jobs())
      out += job.title + "|" + std::to_string(job.pages) + "|" + job.output + "\n";
  } else if (command == "PICK") {
    out = Pick_Menu_Item(field(1)) ? "1" : "0";
  } else if (command == "ALERTS") {
    for (const ShownAlert& alert : Alerts_Shown()) out += alert.message + "\n";
  } else if (command == "SCREENSHOT") {
    out = Viewer_Window()->grab().save(QString::fromStdString(field(1)), "PNG") ? "1" : "0";
  }
  // An unknown command gets an empty answer, the same as a list without items.
  return out;
}

}  // namespace

bool Serve_Test_Control() {
  Viewer_Window();
  return winmsg::ServeCommandWindow(kTestControlName, kTestControlName, kTestControlName, kTestControlAreaSize, Answer);
}

}  // namespace brev::pdfviewer
