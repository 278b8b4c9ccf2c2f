#include "forms/control.h"

#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <cmath>
#include <exception>

#include "forms/event_dispatch.h"
#include "forms/form.h"
#include "forms/keys.h"
#include "forms/run_time_error.h"
#include "forms/screen.h"
#include "forms/text1252.h"
#include "forms/window_handle.h"
#include "control_drag.h"
#include "focus_validation.h"
#include "font_fallback.h"
#include "forms/drag_drop.h"
#include "pointer_shape.h"

namespace brev::forms {

// Turns the widget's Qt events into the control's events: focus, keys (with
// the form's key preview first) and, for labels and pictures, clicks.
class ControlEvents : public QObject {
 public:
  explicit ControlEvents(Control& control) : control_(control) {}

  // Each event the control's handlers hear runs through the one gate
  // (Dispatch, event_dispatch.h) under the handler's own name; what the
  // runtime's own part of it throws is told there too (named only then:
  // every event of the widget passes here).
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != control_.Widget()) return false;
    try {
      return Filter(event);
    } catch (...) {
      const std::exception_ptr failure = std::current_exception();
      RunHandler(&control_.Parent(), HandlerName(control_, "Events"), [failure] { std::rethrow_exception(failure); });
      return false;
    }
  }

 private:
  bool Filter(QEvent* event) {
    switch (event->type()) {
      case QEvent::FocusIn:
        // A popup (a combo box's list) taking the focus is no focus change of the control.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !RestoringFocus())
          Dispatch(control_, "GotFocus", control_.GotFocus);
        return false;
      case QEvent::FocusOut:
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason || RestoringFocus()) return false;
        if (!FocusChangeRefused(control_)) Dispatch(control_, "LostFocus", control_.LostFocus);
        return false;
      case QEvent::DragEnter:
      case QEvent::DragMove:
        return OnDragOver(static_cast<QDragMoveEvent*>(event));
      case QEvent::Drop:
        return OnDrop(static_cast<QDropEvent*>(event));
      case QEvent::MouseMove:
        return OnMouseMove(static_cast<QMouseEvent*>(event));
      case QEvent::KeyPress:
        return replaying_ ? false : OnKeyPress(static_cast<QKeyEvent*>(event));
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = KeyCodeOfQtKey(key->key());
        if (code != 0) Dispatch(control_, "KeyUp", control_.KeyUp, code, ShiftOfQtModifiers(key->modifiers()));
        return false;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        if (SwallowRefusedMouse(control_.Widget())) return true;
        auto* mouse = static_cast<QMouseEvent*>(event);
        int button = mouse->button() == Qt::LeftButton    ? vbLeftButton
                     : mouse->button() == Qt::RightButton ? vbRightButton
                                                          : vbMiddleButton;
        int shift = ShiftOfQtModifiers(mouse->modifiers());
        QPoint p = mouse->position().toPoint();
        int x = Screen::TwipsFromPixelsX(p.x()), y = Screen::TwipsFromPixelsY(p.y());
        if (event->type() == QEvent::MouseButtonPress) {
          if (button == vbLeftButton) press_at_ = p;
          Dispatch(control_, "MouseDown", control_.MouseDown, button, shift, x, y);
        } else {
          Dispatch(control_, "MouseUp", control_.MouseUp, button, shift, x, y);
          if (control_.clicks_from_mouse_ && button == vbLeftButton) Dispatch(control_, "Click", control_.Click);
        }
        return false;
      }
      case QEvent::MouseButtonDblClick:
        if (SwallowRefusedMouse(control_.Widget())) return true;
        if (control_.clicks_from_mouse_) Dispatch(control_, "DblClick", control_.DblClick);
        return false;
      default:
        return false;
    }
  }

  // Only drags of the program's own controls are taken, and only by a control
  // that handles DragDrop; other data keeps the widget's own behaviour.
  bool OnDragOver(QDragMoveEvent* drag) {
    if (DraggedControl(drag->mimeData()) == nullptr) return false;
    if (control_.DragDrop.HasListeners())
      drag->acceptProposedAction();
    else
      drag->ignore();
    return true;
  }

  bool OnDrop(QDropEvent* drop) {
    Control* source = DraggedControl(drop->mimeData());
    if (source == nullptr) return false;
    drop->acceptProposedAction();
    QPoint p = drop->position().toPoint();
    Dispatch(control_, "DragDrop", control_.DragDrop, *source, Screen::TwipsFromPixelsX(p.x()),
             Screen::TwipsFromPixelsY(p.y()));
    return true;
  }

  bool OnMouseMove(QMouseEvent* mouse) {
    if (control_.DragMode() != vbAutomatic || !(mouse->buttons() & Qt::LeftButton)) return false;
    if ((mouse->position().toPoint() - press_at_).manhattanLength() < QApplication::startDragDistance()) return false;
    RunDrag(control_);
    return true;
  }

  bool OnKeyPress(QKeyEvent* key) {
    Form& form = control_.Parent();
    int shift = ShiftOfQtModifiers(key->modifiers());
    int code = KeyCodeOfQtKey(key->key());
    if (code != 0) {
      if (form.PreviewKeyDown(code, shift)) return true;
      Dispatch(control_, "KeyDown", control_.KeyDown, code, shift);
      if (code == 0) return true;
    }
    std::string typed = FromQt(key->text());
    if (typed.size() == 1 && typed[0] != '\t') {
      int ascii = static_cast<unsigned char>(typed[0]);
      const int original = ascii;
      if (form.PreviewKeyPress(ascii)) return true;
      Dispatch(control_, "KeyPress", control_.KeyPress, ascii);
      if (ascii == 0) return true;
      if (ascii != original) {
        // The handler replaced the character: type the new one instead.
        std::string replacement(1, static_cast<char>(ascii));
        QKeyEvent again(QEvent::KeyPress, 0, key->modifiers(), ToQt(replacement));
        replaying_ = true;
        QCoreApplication::sendEvent(control_.Widget(), &again);
        replaying_ = false;
        return true;
      }
    }
    return code != 0 && form.RunDialogKey(code, &control_);
  }

  Control& control_;
  bool replaying_ = false;
  QPoint press_at_;
};

Control::Control(Container& in, std::string name, ControlKind kind, std::optional<int> index,
                 QWidget* widget, bool windowed)
    : form_(in.OwnerForm()), name_(std::move(name)), container_(&in), kind_(kind), index_(index), widget_(widget) {
  widget->setParent(in.Surface());
  widget->setObjectName(QString::fromLatin1(name_.c_str()));
  tab_focus_policy_ = widget->focusPolicy();
  if (windowed) handle_ = NewWindowHandle(widget);
  events_ = std::make_unique<ControlEvents>(*this);
  widget->installEventFilter(events_.get());
  MarkControlWidget(*this, widget);
  widget->setAcceptDrops(true);
  QSize hint = widget->sizeHint();
  width_ = Screen::TwipsFromPixelsX(hint.width());
  height_ = Screen::TwipsFromPixelsY(hint.height());
  widget->show();
}

Control::Control(Form& form, std::string name, ControlKind kind, std::optional<int> index)
    : form_(form), name_(std::move(name)), container_(&form), kind_(kind), index_(index) {}

Control::~Control() {
  if (handle_) ReleaseWindowHandle(*handle_);
  if (widget_) {
    widget_->removeEventFilter(events_.get());
    delete widget_.data();
  }
}

std::optional<int32_t> Control::hWnd() const { return handle_; }

QWidget* Control::RequireWidget() const {
  if (!widget_) throw RunTimeError(kErrNotSupported, "Object doesn't support this property or method");
  return widget_.data();
}

int Control::Width() const { return width_; }
int Control::Height() const { return height_; }

namespace {

// Where a control's surface begins inside its container, in pixels. Controls
// on a tab control's page are placed relative to the tab control's outer
// corner (its first row leaves room for the tab strip): the page begins where
// the style lays out the tab control's contents.
QPoint SurfaceOrigin(const QWidget& control) {
  const QWidget* page = control.parentWidget();
  const QWidget* stack = page != nullptr ? page->parentWidget() : nullptr;
  const auto* tabs = stack != nullptr ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
  if (tabs == nullptr || tabs->indexOf(const_cast<QWidget*>(page)) < 0) return {};
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(tabs);
  frame.rect = tabs->rect();
  frame.shape = tabs->tabBar()->shape();
  frame.tabBarSize = tabs->tabBar()->sizeHint();
  frame.lineWidth = tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
  return tabs->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &frame, tabs).topLeft();
}

}  // namespace

void Control::Move(int left, int top, int width, int height) {
  QWidget* w = RequireWidget();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  const QPoint origin = SurfaceOrigin(*w);
  w->setGeometry(Screen::PixelsFromTwipsX(left) - origin.x(), Screen::PixelsFromTwipsY(top) - origin.y(),
                 Screen::PixelsFromTwipsX(width), Screen::PixelsFromTwipsY(height));
}

bool Control::Visible() const { return !RequireWidget()->isHidden(); }
void Control::SetVisible(bool visible) { RequireWidget()->setVisible(visible); }
bool Control::Enabled() const { return !RequireWidget()->testAttribute(Qt::WA_ForceDisabled); }
void Control::SetEnabled(bool enabled) { RequireWidget()->setEnabled(enabled); }

void Control::SetTabStop(bool tab_stop) {
  QWidget* w = RequireWidget();
  tab_stop_ = tab_stop;
  if (tab_focus_policy_ == Qt::NoFocus) return;
  w->setFocusPolicy(tab_stop ? tab_focus_policy_ : Qt::ClickFocus);
}

std::string Control::ToolTipText() const { return FromQt(RequireWidget()->toolTip()); }
void Control::SetToolTipText(const std::string& text) { RequireWidget()->setToolTip(ToQt(text)); }

void Control::InitColours(Colour back, Colour fore) {
  back_colour_ = back;
  fore_colour_ = fore;
  // Qt hands a parent's palette down to its children; a control inside a
  // container keeps its own colours, so they are set on it from the start.
  // The background is painted only once the colour is set in code.
  SetPaletteColours();
}

Colour Control::BackColor() const {
  RequireWidget();
  return back_colour_;
}

void Control::SetBackColor(Colour colour) {
  RequireWidget();
  back_colour_ = colour;
  ApplyColours();
}

Colour Control::ForeColor() const {
  RequireWidget();
  return fore_colour_;
}

void Control::SetForeColor(Colour colour) {
  RequireWidget();
  fore_colour_ = colour;
  ApplyColours();
}

void Control::SetPaletteColours() {
  QWidget* w = ColourWidget();
  if (w == nullptr) return;
  QPalette p = w->palette();
  const QColor back = ToQColor(back_colour_), fore = ToQColor(fore_colour_);
  // Lists, views, grids and multi-line boxes show the colours in their item
  // area only; their headings and scroll bars keep the desktop's colours.
  const bool item_area_only = qobject_cast<QAbstractScrollArea*>(w) != nullptr;
  const QPalette desktop = QApplication::palette(w);
  // The control's own colours show in an active window and an inactive one.
  // Disabled, it is drawn as the desktop draws a disabled control: its text
  // in the desktop's grey, on its own ground.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const bool enabled = group != QPalette::Disabled;
    const struct {
      QPalette::ColorRole role;
      bool text;
      bool item_area;
    } roles[] = {{QPalette::Base, false, true},       {QPalette::Text, true, true},
                 {QPalette::Window, false, false},    {QPalette::Button, false, false},
                 {QPalette::WindowText, true, false}, {QPalette::ButtonText, true, false}};
    for (const auto& [role, text, item_area] : roles) {
      const bool own = (item_area || !item_area_only) && (enabled || !text);
      p.setColor(group, role, own ? (text ? fore : back) : desktop.color(group, role));
    }
  }
  w->setPalette(p);
}

void Control::ApplyColours() {
  SetPaletteColours();
  if (QWidget* w = ColourWidget()) w->setAutoFillBackground(true);
}

std::string Control::FontName() const { return FromQt(RequireWidget()->font().family()); }
void Control::SetFontName(const std::string& name) {
  QFont f = RequireWidget()->font();
  f.setFamily(ToQt(name));
  ApplyFontFallback(f);
  widget_->setFont(f);
}
double Control::FontSize() const { return RequireWidget()->font().pointSizeF(); }
void Control::SetFontSize(double points) {
  QFont f = RequireWidget()->font();
  f.setPointSizeF(points);
  widget_->setFont(f);
}
bool Control::FontBold() const { return RequireWidget()->font().bold(); }
void Control::SetFontBold(bool bold) {
  QFont f = RequireWidget()->font();
  f.setBold(bold);
  widget_->setFont(f);
}

void Control::SetMousePointer(int kind) {
  QWidget* w = RequireWidget();
  mouse_pointer_ = kind;
  if (kind == vbDefault)
    w->unsetCursor();
  else
    w->setCursor(CursorOfPointer(kind));
}

void Control::SetFocus() { RequireWidget()->setFocus(Qt::OtherFocusReason); }

void Control::Drag(int action) {
  if (action == vbBeginDrag) RunDrag(*this);
}
void Control::Refresh() { RequireWidget()->repaint(); }

std::string Control::Text() const {
  throw RunTimeError(kErrNotSupported, "Object doesn't support this property or method");
}
void Control::SetText(const std::string&) {
  throw RunTimeError(kErrNotSupported, "Object doesn't support this property or method");
}

}  // namespace brev::forms
