#include "forms/testing/layout_check.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <map>

#include "forms/container_controls.h"
#include "forms/window_title.h"
#include "layout_measures.h"
#include "shown_content_check.h"

namespace brev::forms::testing {

namespace {

std::string NameOf(const Form& form, const Control& control) {
  std::string name = form.Name() + "." + control.Name();
  if (control.Index()) name += "(" + std::to_string(*control.Index()) + ")";
  return name;
}

// What the text needs beside what the control gives it, or 0 when it fits.
struct Need {
  int needed = 0;
  int given = 0;
};

Need LabelNeed(const QLabel& label) {
  const QString text = label.text();
  if (text.trimmed().isEmpty()) return {};
  const QRect room = label.contentsRect();
  if (label.wordWrap()) {
    const QFontMetrics metrics(label.font());
    const int height = metrics.boundingRect(room, Qt::TextWordWrap | static_cast<int>(label.alignment()), text).height();
    return {height, room.height()};
  }
  return {TextWidth(label, text), room.width()};
}

Need ButtonNeed(const QAbstractButton& button) {
  const QString text = WithoutAccessMarks(button.text());
  if (text.trimmed().isEmpty()) return {};
  const QStyle& style = *button.style();
  int frame = 0;
  if (qobject_cast<const QCheckBox*>(&button) != nullptr)
    frame = style.pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &button) +
            style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &button);
  else if (qobject_cast<const QRadioButton*>(&button) != nullptr)
    frame = style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &button) +
            style.pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &button);
  else
    frame = 2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
  // A button's own picture stands above its caption.
  const int picture = button.icon().isNull() ? 0 : button.iconSize().width();
  return {std::max(TextWidth(button, text), picture) + frame, button.width()};
}

Need FrameNeed(const QGroupBox& box) {
  const QString text = WithoutAccessMarks(box.title());
  if (text.trimmed().isEmpty()) return {};
  return {TextWidth(box, text) + 8, box.width()};
}

// A caption the program cut to fit its control: the whole one needs more room.
void CheckCaptionNotCut(const Form& form, const Control& control, std::vector<std::string>& offences) {
  if (control.CutCaption().empty()) return;
  const QWidget& widget = *control.Widget();
  const QString whole = WithoutAccessMarks(ToQt(control.CutCaption()));
  const auto* label = qobject_cast<const QLabel*>(&widget);
  const int room = label != nullptr ? label->contentsRect().width() : widget.width();
  offences.push_back(NameOf(form, control) + ": caption " + Quoted(whole) + " is cut to fit, needs " +
                     std::to_string(TextWidth(widget, whole)) + " px, has " + std::to_string(room));
}

// The caption of a label, button or frame fits the control.
void CheckCaptionFits(const Form& form, const Control& control, std::vector<std::string>& offences) {
  CheckCaptionNotCut(form, control, offences);
  const QWidget& widget = *control.Widget();
  Need need;
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    need = LabelNeed(*label);
    text = label->text();
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    need = ButtonNeed(*button);
    text = button->text();
  } else if (const auto* box = qobject_cast<const QGroupBox*>(&widget)) {
    need = FrameNeed(*box);
    text = box->title();
  }
  if (need.needed > need.given + kSlack)
    offences.push_back(NameOf(form, control) + ": text " + Quoted(text) + " needs " + std::to_string(need.needed) +
                       " px, has " + std::to_string(need.given));
}

// What a shown control shows fits it: its caption, a button's picture, a
// box's text and entries, a list's headings, values and selected row.
void CheckText(const Form& form, const Control& control, std::vector<std::string>& offences) {
  const QWidget& widget = *control.Widget();
  CheckCaptionFits(form, control, offences);
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    CheckButtonPicture(NameOf(form, control), *button, offences);
  } else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
    CheckComboTexts(NameOf(form, control), *combo, offences);
  } else if (const auto* tree = qobject_cast<const QTreeView*>(&widget)) {
    CheckViewColumns(NameOf(form, control), *tree, offences);
    CheckSelectedRowReadable(NameOf(form, control), *tree, offences);
  } else if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget)) {
    CheckSelectedRowReadable(NameOf(form, control), *view, offences);
  }
}

bool Transparent(const QWidget& widget) {
  return qobject_cast<const QLabel*>(&widget) != nullptr && !widget.autoFillBackground();
}

// What a control shows: a label its text, as it is aligned in the label;
// any other control its whole place.
QRect ShownPart(const QWidget& widget) {
  const auto* label = qobject_cast<const QLabel*>(&widget);
  if (label == nullptr || label->text().isEmpty()) return widget.geometry();
  const QFontMetrics metrics(label->font());
  const QRect text = QStyle::alignedRect(Qt::LeftToRight, label->alignment(),
                                         metrics.boundingRect(label->contentsRect(), static_cast<int>(label->alignment()) |
                                                              (label->wordWrap() ? Qt::TextWordWrap : 0), label->text()).size(),
                                         label->contentsRect());
  return text.translated(widget.pos()).intersected(widget.geometry());
}

// A picture that fills its whole container is the window's backdrop: the
// controls drawn over it hide nothing, and its edge may run past the frame.
bool Backdrop(const Control& control) {
  const QWidget& widget = *control.Widget();
  return dynamic_cast<const Image*>(&control) != nullptr && widget.geometry().contains(widget.parentWidget()->rect());
}

// A child window's frame holds exactly the inside of its form: an inside
// larger than the frame's room runs under the border and past the window's
// edge, where its controls are cut; a smaller one leaves an empty band.
void CheckInsideFitsFrame(const Form& form, std::vector<std::string>& offences) {
  const QWidget* window = form.Window();
  if (window == &form || window->layout() == nullptr) return;
  const QRect room = window->layout()->contentsRect();
  const std::string measures = " (" + std::to_string(form.width()) + "x" + std::to_string(form.height()) +
                               ") %s its window's frame (room " + std::to_string(room.width()) + "x" +
                               std::to_string(room.height()) + ")";
  const auto offence = [&](const char* what) {
    std::string text = measures;
    text.replace(text.find("%s"), 2, what);
    offences.push_back(form.Name() + ": its inside" + text);
  };
  if (!room.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(form.geometry()))
    offence("runs past");
  else if (!form.geometry().adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(room))
    offence("leaves an empty band in");
}

std::string RectText(const QRect& rect) {
  return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + "x" +
         std::to_string(rect.height());
}

// A window of its own lies on its screen, title bar and borders included:
// what runs past the screen's edge (a status line at the foot) is cut.
void CheckFrameOnScreen(const Form& form, std::vector<std::string>& offences) {
  if (form.Window() != &form || !form.isVisible() || form.screen() == nullptr) return;
  const QRect screen = form.screen()->geometry(), frame = form.frameGeometry();
  if (!screen.contains(frame))
    offences.push_back(form.Name() + ": its frame (" + RectText(frame) + ") runs past the screen (" +
                       RectText(screen) + ")");
}

}  // namespace

std::vector<std::string> LayoutOffences(Form& form) {
  std::vector<std::string> offences;
  CheckInsideFitsFrame(form, offences);
  CheckFrameOnScreen(form, offences);
  std::map<const QWidget*, const Control*> shown;
  for (const Control* control : form.Controls()) {
    const QWidget* widget = control->Widget();
    if (widget == nullptr || widget->parentWidget() == nullptr) continue;
    // A control the window has not shown yet, in a frame of a later stage or
    // on a tab page behind another, shows its caption there whole all the
    // same; its place and what it covers count once it is shown.
    const QRect place = widget->geometry();
    if (!widget->isVisibleTo(&form)) {
      if (!widget->isHidden() && widget->parentWidget()->rect().intersects(place))
        CheckCaptionFits(form, *control, offences);
      continue;
    }
    shown[widget] = control;
  }
  for (const auto& [widget, control] : shown) {
    const QWidget& container = *widget->parentWidget();
    const QRect place = widget->geometry();
    // A control wholly beyond its container's edge is put out of sight by
    // the design (a collapsed frame, a short stage of the window).
    if (!container.rect().intersects(place) || Backdrop(*control)) continue;
    CheckText(form, *control, offences);
    if (!container.rect().adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(place))
      offences.push_back(NameOf(form, *control) + ": lies partly outside its container (" + std::to_string(place.x()) +
                         "," + std::to_string(place.y()) + " " + std::to_string(place.width()) + "x" +
                         std::to_string(place.height()) + " in " + std::to_string(container.width()) + "x" +
                         std::to_string(container.height()) + ")");
  }
  // Siblings later in their container's list are drawn over the earlier
  // ones. Over a container, only its own shown controls count as hidden: a
  // check box on a frame's edge is the frame's caption.
  for (const auto& [widget, control] : shown) {
    const QObjectList& siblings = widget->parentWidget()->children();
    const auto below = siblings.indexOf(const_cast<QWidget*>(widget));
    for (auto i = below + 1; i < siblings.size(); ++i) {
      const auto* upper = qobject_cast<const QWidget*>(siblings[i]);
      auto found = shown.find(upper);
      if (found == shown.end() || Transparent(*upper)) continue;
      std::vector<std::pair<const QWidget*, QRect>> hidden;
      for (const auto& [inner, inner_control] : shown)
        if (inner->parentWidget() == widget) hidden.emplace_back(inner, inner->geometry().translated(widget->pos()));
      if (hidden.empty()) hidden.emplace_back(widget, ShownPart(*widget));
      for (const auto& [lower, rect] : hidden) {
        if (Backdrop(*shown.at(lower))) continue;
        const QRect covered = rect.intersected(upper->geometry());
        if (covered.width() > 2 * kSlack && covered.height() > 2 * kSlack)
          offences.push_back(NameOf(form, *found->second) + ": covers " + NameOf(form, *shown.at(lower)));
      }
    }
  }
  std::sort(offences.begin(), offences.end());
  return offences;
}

std::vector<std::string> WindowOffences(const QWidget& window) {
  std::vector<std::string> offences;
  const std::string name = "window '" + window.windowTitle().toStdString() + "'";
  const int needed = WidthForTitle(window.windowTitle());
  if (window.width() < needed)
    offences.push_back(name + ": its title needs " + std::to_string(needed) + " pixels, the window is " +
                       std::to_string(window.width()) + " wide");
  // The lists of a dialog (a file dialog's folder in detail) show their
  // columns' headings and values as a form's lists do, every column in view.
  for (const QTreeView* view : window.findChildren<const QTreeView*>()) {
    if (!view->isVisible()) continue;
    const std::string list = name + " " + view->objectName().toStdString();
    CheckViewColumns(list, *view, offences, true);
    CheckColumnsInView(list, *view, offences);
  }
  return offences;
}

}  // namespace brev::forms::testing
