/*
 * Turns one command, already split into fields, into the text that answers it, by reading the
 * program's forms and Qt widgets as they stand at that moment. Answer picks the command; the
 * helpers find a form or control by name, go from it to its widget, and turn that into text or a
 * screen rectangle. Nothing is kept between calls. A name that isn't found gives an empty answer
 * or the rectangle "0,0,0,0", not an error. As widgets are touched throughout, the calls belong on
 * the thread that runs the Qt application.
 */
#include "control_answers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <charconv>
#include <optional>

#include "forms/component_controls.h"
#include "forms/forms_collection.h"
#include "forms/run_time_error.h"
#include "forms/testing/layout_check.h"

namespace brev::formcontrol {
namespace {

std::string RectText(const QRect& rect) {
  return std::to_string(rect.left()) + "," + std::to_string(rect.top()) + "," + std::to_string(rect.width()) + "," +
         std::to_string(rect.height());
}

// Where the widget is on the screen (its frame included for a top-level one).
QRect ScreenRect(const QWidget* widget) {
  // A top-level widget's own position is already in screen coordinates, while a child's is
  // relative to its parent and has to be mapped. An MDI child's window is no top-level one, so it
  // takes the second way.
  if (widget->isWindow()) return widget->frameGeometry();
  return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Text that doesn't start with a number, or holds one too large for an int, leaves the -1, which
// no row answers to. Reading stops at the first other character, so "12x" gives 12.
int Number(const std::string& text) {
  int value = -1;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Names are compared exactly, with case. When several loaded forms bear the same name, the first
// in the collection is taken; a form that isn't loaded counts as not found.
forms::Form* FormNamed(const std::string& name) {
  for (forms::Form* form : forms::Forms())
    if (form->IsLoaded() && form->Name() == name) return form;
  return nullptr;
}

forms::Control* ControlNamed(const std::string& form_name, const std::string& name, const std::string& index) {
  forms::Form* form = FormNamed(form_name);
  if (form == nullptr) return nullptr;
  // An empty index asks for a control by name alone; otherwise the index picks one of the controls
  // that share the name. The two are different lookups, so a missing index must not be turned into
  // a number.
  return index.empty() ? form->FindControl(name) : form->FindControl(name, Number(index));
}

// Keeps a text from breaking the answer's form, where "|" parts fields and a line end parts
// records. Each such character becomes one space, so the length stays the same; tabs are left
// alone, which Rows relies on.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '|') c = ' ';
  return text;
}

// The text a user reads on the control: its own text, else the caption of
// the widget that shows it.
std::string ShownText(const forms::Control& control) {
  std::string text = control.HasText() ? control.Text() : std::string();
  if (!text.empty() || control.Widget() == nullptr) return text;
  if (auto* button = qobject_cast<QAbstractButton*>(control.Widget())) return button->text().toStdString();
  if (auto* label = qobject_cast<QLabel*>(control.Widget())) return label->text().toStdString();
  // A viewer control shows its document in a text view.
  QWidget* widget = control.Widget();
  auto* plain = qobject_cast<QPlainTextEdit*>(widget);
  // The control's widget may be the text view itself or only a frame around it, so its descendants
  // are searched when the cast fails. QPlainTextEdit and QTextEdit are unrelated classes in Qt,
  // hence the same two steps for each.
  if (plain == nullptr) plain = widget->findChild<QPlainTextEdit*>();
  if (plain != nullptr) return plain->toPlainText().toStdString();
  auto* rich = qobject_cast<QTextEdit*>(widget);
  if (rich == nullptr) rich = widget->findChild<QTextEdit*>();
  return rich != nullptr ? rich->toPlainText().toStdString() : text;
}

// The item view that a list, box or grid control shows its rows in.
QAbstractItemView* ItemView(QWidget* widget) {
  if (auto* view = qobject_cast<QAbstractItemView*>(widget)) return view;
  return widget != nullptr ? widget->findChild<QAbstractItemView*>() : nullptr;
}

std::vector<std::string> Rows(QWidget* widget) {
  std::vector<std::string> rows;
  // A combo box is no item view, so it is read through its own entries before ItemView is tried.
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    for (int i = 0; i < combo->count(); ++i) rows.push_back(combo->itemText(i).toStdString());
    return rows;
  }
  QAbstractItemView* view = ItemView(widget);
  if (view == nullptr || view->model() == nullptr) return rows;
  const QAbstractItemModel& model = *view->model();
  // Counting under the view's root index gives the rows the view starts from; rows nested deeper
  // in a tree are left out. Rows come from the model, so those scrolled out of sight are listed
  // too.
  for (int row = 0; row < model.rowCount(view->rootIndex()); ++row) {
    std::string line;
    for (int column = 0; column < model.columnCount(view->rootIndex()); ++column) {
      if (column > 0) line += '\t';
      line += model.index(row, column, view->rootIndex()).data().toString().toStdString();
    }
    // Cleaned only after the cells are joined: OneLine spares the tabs between them, while a line
    // end inside a cell becomes a space and the row stays one line.
    rows.push_back(OneLine(line));
  }
  return rows;
}

QRect RowRect(QWidget* widget, int row) {
  QAbstractItemView* view = ItemView(widget);
  if (view == nullptr || view->model() == nullptr) return {};
  // A row below 0 or past the end gives an invalid index, and so the empty rectangle.
  const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
  if (!index.isValid()) return {};
  // Scrolling comes first, since visualRect measures against the viewport as it is now scrolled
  // and a row out of sight would get a place that can't be clicked. This moves the list the user
  // sees.
  view->scrollTo(index);
  QRect rect = view->visualRect(index);
  // The rectangle is relative to the viewport, not to the view, whose frame and headers would
  // shift it. With the viewport at 100,200 on the screen, a row at 0,40 comes out at 100,240. Only
  // the first column's cell is measured.
  return QRect(view->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

QRect MenuItemRect(const std::string& form_name, const std::string& item) {
  forms::Form* form = FormNamed(form_name);
  auto* menu = form != nullptr ? dynamic_cast<forms::Menu*>(form->FindControl(item)) : nullptr;
  // A command a user cannot pick yet (start-up enables the search commands
  // after the window shows) has no place to click.
  if (menu == nullptr || menu->Action() == nullptr || !menu->Action()->isEnabled()) return {};
  QAction* action = menu->Action();
  // An item on the bar has its place there at once. Any other has one only while a menu that holds
  // it is open, so a test must open the menu before it asks for an item inside.
  if (auto* bar = form->findChild<QMenuBar*>(); bar != nullptr && bar->actions().contains(action)) {
    const QRect rect = bar->actionGeometry(action);
    return QRect(bar->mapToGlobal(rect.topLeft()), rect.size());
  }
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* open = qobject_cast<QMenu*>(window);
    if (open == nullptr || !open->isVisible() || !open->actions().contains(action)) continue;
    const QRect rect = open->actionGeometry(action);
    return QRect(open->mapToGlobal(rect.topLeft()), rect.size());
  }
  return {};
}

// The window a user deals with now: a modal one, a pop-up, else the active one.
QWidget* FrontWindow() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  return QApplication::activeWindow();
}

std::string Texts(QWidget* window) {
  // No window gives an empty answer, while a window without texts still gives its title line, so
  // the two can be told apart.
  if (window == nullptr) return {};
  std::string out = window->windowTitle().toStdString() + "\n";
  if (auto* box = qobject_cast<QMessageBox*>(window)) out += box->text().toStdString() + "\n";
  // The search goes through all descendants, so texts inside nested frames and groups are found
  // too.
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (!child->isVisible()) continue;
    if (auto* label = qobject_cast<QLabel*>(child)) {
      if (!label->text().isEmpty()) out += label->text().toStdString() + "\n";
    } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
      if (!button->text().isEmpty()) out += button->text().toStdString() + "\n";
    } else if (auto* edit = qobject_cast<QLineEdit*>(child)) {
      // An empty edit still gives its blank line, whereas empty labels and buttons are left out.
      out += edit->text().toStdString() + "\n";
    } else if (auto* text = qobject_cast<QTextEdit*>(child)) {
      out += text->toPlainText().toStdString() + "\n";
    } else if (auto* choice = qobject_cast<QComboBox*>(child)) {
      out += choice->currentText().toStdString() + "\n";
    }
  }
  return out;
}

// The visible top-level window of that title, or nullptr.
QWidget* WindowTitled(const std::string& title) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->windowTitle().toStdString() == title) return window;
  return nullptr;
}

// The control that holds the focus: the innermost one whose widget is the
// focus widget or holds it (a box inside a frame names the box).
std::string Focus() {
  const QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return {};
  // Climbing from the focus widget outwards makes the first match the innermost control. The focus
  // often lies on an inner part that is no control itself; its parent is then tried. Controls
  // without a widget can't match, as the widget looked for is never null here.
  for (const QWidget* widget = focus; widget != nullptr; widget = widget->parentWidget()) {
    for (forms::Form* form : forms::Forms()) {
      for (forms::Control* control : form->Controls()) {
        if (control->Widget() == widget)
          return form->Name() + "|" + control->Name() + "|" +
                 (control->Index() ? std::to_string(*control->Index()) : std::string());
      }
    }
  }
  return {};
}

}  // namespace

std::string Answer(const std::vector<std::string>& f) {
  // A field the command left out reads as empty, so short commands need no check of their own. The
  // command name itself must be there: at(0) throws on an empty list.
  const auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
  const std::string& command = f.at(0);
  std::string out;
  if (command == "FORMS") {
    for (forms::Form* form : forms::Forms()) {
      if (!form->IsLoaded()) continue;
      const QWidget* window = form->Window();
      out += form->Name() + "|" + OneLine(form->Caption()) + "|" + (form->Visible() ? "1" : "0") + "|" +
             (form->Enabled() ? "1" : "0") + "|" + RectText(ScreenRect(window)) + "|" +
             (form->MdiChild() ? "1" : "0") + "\n";
    }
  } else if (command == "CONTROLS") {
    if (forms::Form* form = FormNamed(field(1))) {
      for (forms::Control* control : form->Controls()) {
        const QWidget* widget = control->Widget();
        std::string line = control->Name() + "|" + (control->Index() ? std::to_string(*control->Index()) : "") + "|";
        // Controls without a window (timers, menus' kin) have no place or state to show.
        try {
          line += OneLine(ShownText(*control)) + "|" + (control->Visible() ? "1" : "0") + "|" +
                  (control->Enabled() ? "1" : "0") + "|" + (widget != nullptr ? RectText(ScreenRect(widget)) : "");
        } catch (const forms::RunTimeError&) {
          // The throw comes before anything is appended, so the line still ends after the index. A
          // control "T" without an index then gives "T|||0|0|", which keeps all six fields.
          line += "|0|0|";
        }
        out += line + "\n";
      }
    }
  } else if (command == "ROWS") {
    if (forms::Control* control = ControlNamed(field(1), field(2), field(3)))
      for (const std::string& row : Rows(control->Widget())) out += row + "\n";
  } else if (command == "ROWRECT") {
    if (forms::Control* control = ControlNamed(field(1), field(2), field(3)))
      out = RectText(RowRect(control->Widget(), Number(field(4))));
  } else if (command == "FRAME") {
    if (forms::MdiForm* main = forms::Forms().MdiMain(); main != nullptr && main->Area() != nullptr)
      out = RectText(ScreenRect(main->Area()->viewport()));
  } else if (command == "MENU") {
    out = RectText(MenuItemRect(field(1), field(2)));
  } else if (command == "WINDOWS") {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible())
        out += std::string(window->metaObject()->className()) + "|" + OneLine(window->windowTitle().toStdString()) +
               "|" + RectText(window->frameGeometry()) + "\n";
  } else if (command == "TEXTS") {
    out = Texts(field(1).empty() ? FrontWindow() : WindowTitled(field(1)));
  } else if (command == "FOCUS") {
    out = Focus();
  } else if (command == "ACTIVE") {
    if (const QWidget* window = QApplication::activeWindow())
      out = std::string(window->metaObject()->className()) + "|" + OneLine(window->windowTitle().toStdString());
  } else if (command == "LAYOUT") {
    // A form by name; without one the active window (a message box, a dialog).
    std::optional<std::vector<std::string>> offences;
    // The active window is judged only when no name was given. A name that matches no loaded form
    // gives no answer, so that another window's offences are not taken for that form's.
    if (forms::Form* form = FormNamed(field(1)))
      offences = forms::testing::LayoutOffences(*form);
    else if (const QWidget* window = QApplication::activeWindow(); window != nullptr && field(1).empty())
      offences = forms::testing::WindowOffences(*window);
    // A window without offences answers "0", which differs from the empty answer when there was
    // nothing to judge.
    if (offences) {
      out = std::to_string(offences->size()) + "\n";
      for (const std::string& offence : *offences) out += offence + "\n";
    }
  } else if (command == "SCREENSHOT") {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window 0 stands for the whole screen, here the primary one. No screen, or a picture that
    // can't be saved, gives "0".
    out = screen != nullptr && screen->grabWindow(0).save(QString::fromStdString(field(1)), "PNG") ? "1" : "0";
  }
  return out;
}

}  // namespace brev::formcontrol
