#include "forms/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/context_help.h"
#include "forms/event_dispatch.h"
#include "forms/forms_collection.h"
#include "forms/keys.h"
#include "forms/screen.h"
#include "forms/text1252.h"
#include "forms/text_controls.h"
#include "forms/window_handle.h"
#include "access_keys.h"
#include "focus_validation.h"
#include "font_fallback.h"
#include "mdi_arrangement.h"
#include "pointer_shape.h"

namespace brev::forms {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The window whose activation a modal box took (ModalBoxShown), until it
// or another window is activated again.
QPointer<Form>& WindowLentToABox() {
  static QPointer<Form> lender;
  return lender;
}

// A modal window up that is none of the program's forms: a message box, an
// input box, a common dialog.
bool ModalBoxShown() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal != nullptr && dynamic_cast<Form*>(modal) == nullptr;
}

// Resets a flag when the scope ends, also when a handler throws.
struct FlagGuard {
  bool& flag;
  explicit FlagGuard(bool& f) : flag(f) { flag = true; }
  ~FlagGuard() { flag = false; }
};

// The selection of a list in a window that is not the active one shows in
// the style's pale inactive highlight: its text keeps the window text colour
// (the style's white highlighted text would vanish on it).
void UseReadableInactiveSelection() {
  static const bool done = [] {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
    QApplication::setPalette(palette);
    return true;
  }();
  (void)done;
}

}  // namespace

Form::Form(std::string name) : name_(std::move(name)) {
  UseDesignFonts();
  UseReadableInactiveSelection();
  GiveWindowsAccessKeysFirst();
  setObjectName(QString::fromLatin1(name_.c_str()));
  handle_ = NewWindowHandle(this);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  client_ = new QWidget(this);
  layout_->addWidget(client_, 1);
  setFocusPolicy(Qt::StrongFocus);
  font_ = QApplication::font();
}

Form::~Form() {
  // Controls go first, the last created first, while their widgets still exist.
  while (!owned_.empty()) owned_.pop_back();
  controls_.clear();
  ReleaseWindowHandle(handle_);
  Forms().Remove(this);
}

QWidget* Form::Surface() { return client_; }

QWidget* Form::Window() const {
  return sub_window_ != nullptr ? static_cast<QWidget*>(sub_window_) : const_cast<Form*>(this);
}

void Form::Adopt(std::unique_ptr<Control> control) {
  controls_.push_back(control.get());
  owned_.push_back(std::move(control));
}

Control* Form::FindControl(std::string_view name, std::optional<int> index) const {
  for (Control* c : controls_)
    if (SameName(c->Name(), name) && c->Index() == index) return c;
  return nullptr;
}

QMenuBar* Form::MenuBar() {
  if (menu_bar_ == nullptr) {
    menu_bar_ = new QMenuBar(this);
    menu_bar_->setNativeMenuBar(false);
    layout_->setMenuBar(menu_bar_);
  }
  return menu_bar_;
}

Menu* Form::AddMenu(std::string name, const std::string& caption, Menu* parent, std::optional<int> index) {
  auto* action = new QAction;
  if (parent != nullptr)
    parent->SubMenu()->addAction(action);
  else
    MenuBar()->addAction(action);
  auto menu = std::make_unique<Menu>(*this, std::move(name), index, action);
  menu->SetCaption(caption);
  Menu* raw = menu.get();
  Adopt(std::move(menu));
  return raw;
}

// ---- properties ----

std::string Form::Caption() const { return FromQt(windowTitle()); }

void Form::SetCaption(const std::string& caption) {
  setWindowTitle(ToQt(caption));
  if (sub_window_ != nullptr) sub_window_->setWindowTitle(ToQt(caption));
}

int Form::WindowState() const {
  Qt::WindowStates s = Window()->windowState();
  if (s & Qt::WindowMinimized) return vbMinimized;
  if (s & Qt::WindowMaximized) return vbMaximized;
  return vbNormal;
}

void Form::SetWindowState(int state) {
  Qt::WindowState s = state == vbMinimized   ? Qt::WindowMinimized
                      : state == vbMaximized ? Qt::WindowMaximized
                                             : Qt::WindowNoState;
  // An MDI child already in the normal state keeps its size: the sub-window's
  // own restore would give it the size it had before it was ever shown.
  const bool was_normal = WindowState() == vbNormal;
  const QRect kept = OuterRect();
  // The active flag stays: a sub-window that loses it lays itself out anew,
  // hidden for a moment, and its focus moves on to the next control.
  Window()->setWindowState((Window()->windowState() & Qt::WindowActive) | s);
  if (state == vbNormal && sub_window_ != nullptr) {
    sub_window_->showNormal();
    if (was_normal) sub_window_->setGeometry(kept);
  }
}

bool Form::Visible() const { return Window()->isVisible(); }

void Form::SetVisible(bool visible) {
  if (visible)
    Show();
  else
    Hide();
}

bool Form::Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
void Form::SetEnabled(bool enabled) { setEnabled(enabled); }

QRect Form::OuterRect() const {
  if (sub_window_ != nullptr) return sub_window_->geometry();
  if (pending_geometry_.isValid()) return pending_geometry_;
  return frameGeometry();
}

int Form::Left() const { return Screen::TwipsFromPixelsX(OuterRect().x()); }
int Form::Top() const { return Screen::TwipsFromPixelsY(OuterRect().y()); }
int Form::Width() const { return Screen::TwipsFromPixelsX(OuterRect().width()); }
int Form::Height() const { return Screen::TwipsFromPixelsY(OuterRect().height()); }

void Form::Move(int left, int top, int width, int height) {
  PlaceOuter(QRect(Screen::PixelsFromTwipsX(left), Screen::PixelsFromTwipsY(top), Screen::PixelsFromTwipsX(width),
                   Screen::PixelsFromTwipsY(height)));
}

QMargins Form::FrameMargins() const {
  const QRect frame = frameGeometry(), inside = geometry();
  return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
          frame.bottom() - inside.bottom()};
}

void Form::PlaceOuter(const QRect& outer) {
  // A fixed border keeps the size the code gives it.
  const bool fixed = !SizableBorder();
  if (fixed) {
    Window()->setMinimumSize(0, 0);
    Window()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  if (sub_window_ != nullptr) {
    sub_window_->setGeometry(outer);
  } else if (mdi_child_ || !isVisible()) {
    // Applied when the form joins the main window, or once the window has its frame.
    pending_geometry_ = outer;
    if (!mdi_child_) move(outer.topLeft());
    resize(outer.size());
  } else {
    // The frame around the inside keeps its size: move the frame, size the inside.
    QRect frame = frameGeometry(), inside = geometry();
    int extra_w = frame.width() - inside.width(), extra_h = frame.height() - inside.height();
    move(outer.topLeft());
    resize(std::max(0, outer.width() - extra_w), std::max(0, outer.height() - extra_h));
  }
  if (fixed) Window()->setFixedSize(Window()->size());
  if (sub_window_ == nullptr && !mdi_child_) {
    placed_outer_ = outer;
    placed_frame_ = FrameMargins();
  }
}

// The window manager frames a window after it is shown: a window placed on
// the screen before keeps the outer rectangle it was given, title bar and
// borders included, once its frame is known (else the frame would run past
// the place given, and off the screen). A frame that stays as it was placed
// (the user moving or sizing the window) changes nothing.
void Form::KeepPlacedOuter() {
  if (!keeps_placed_outer_ || sub_window_ != nullptr || mdi_child_ || !isVisible() || placed_outer_.isNull()) return;
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  if (FrameMargins() == placed_frame_) return;
  PlaceOuter(placed_outer_);
}

void Form::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  KeepPlacedOuter();
}

// The main window's inside is its MDI area: its own control surface takes no room.
static const QWidget& InsideOf(const Form& form, const QWidget& client) {
  const auto* main = dynamic_cast<const MdiForm*>(&form);
  return main != nullptr && main->Area() != nullptr ? *main->Area() : client;
}

// Layouts place a hidden window's inside only when it first shows, and a
// form lays out its controls by its inside from Load on: the child window's
// frame and the form's own layout are applied first.
static const QWidget& LaidOutInside(const Form& form, QWidget& window, QLayout& layout, const QWidget& client) {
  if (!window.isVisible()) {
    if (window.layout() != nullptr) window.layout()->activate();
    layout.activate();
  }
  return InsideOf(form, client);
}

int Form::ScaleWidth() const {
  return Screen::TwipsFromPixelsX(LaidOutInside(*this, *Window(), *layout_, *client_).width());
}
int Form::ScaleHeight() const {
  return Screen::TwipsFromPixelsY(LaidOutInside(*this, *Window(), *layout_, *client_).height());
}

void Form::SetBackColor(Colour colour) {
  back_colour_ = colour;
  ApplyBackColor();
}

void Form::ApplyBackColor() {
  // The main window shows its back colour behind its child forms.
  if (auto* main = dynamic_cast<MdiForm*>(this); main != nullptr && main->Area() != nullptr)
    main->Area()->setBackground(QBrush(ToQColor(back_colour_)));
  QPalette p = client_->palette();
  p.setColor(QPalette::Window, ToQColor(back_colour_));
  client_->setPalette(p);
  client_->setAutoFillBackground(true);
}

void Form::SetMousePointer(int kind) {
  mouse_pointer_ = kind;
  if (kind == 0)
    unsetCursor();
  else
    setCursor(CursorOfPointer(kind));
}

std::string Form::FontName() const { return FromQt(font_.family()); }
void Form::SetFontName(const std::string& name) {
  font_.setFamily(ToQt(name));
  ApplyFontFallback(font_);
}
double Form::FontSize() const { return font_.pointSizeF(); }
void Form::SetFontSize(double points) { font_.setPointSizeF(points); }
bool Form::FontBold() const { return font_.bold(); }
void Form::SetFontBold(bool bold) { font_.setBold(bold); }

int Form::TextWidth(std::string_view text) const {
  QFontMetrics metrics(font_);
  int widest = 0;
  for (const QString& line : ToQt(text).split(QStringLiteral("\r\n")))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  return Screen::TwipsFromPixelsX(widest);
}

int Form::TextHeight(std::string_view text) const {
  QFontMetrics metrics(font_);
  auto lines = ToQt(text).split(QStringLiteral("\r\n")).size();
  return Screen::TwipsFromPixelsY(metrics.height() * static_cast<int>(lines));
}

void Form::SetBorderStyle(int style) {
  if (style < vbBSNone || style > vbSizableToolWindow) throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  border_style_ = style;
  ApplyWindowFrame();
}

void Form::SetControlBox(bool on) {
  control_box_ = on;
  ApplyWindowFrame();
}

void Form::SetMinButton(bool on) {
  min_button_ = on;
  ApplyWindowFrame();
}

void Form::SetMaxButton(bool on) {
  max_button_ = on;
  ApplyWindowFrame();
}

void Form::ApplyWindowFrame() {
  if (mdi_child_ && sub_window_ == nullptr) return;  // applied when it joins the main window
  QWidget* window = Window();
  const bool was_visible = window->isVisible();
  const bool tool = border_style_ == vbFixedToolWindow || border_style_ == vbSizableToolWindow;
  Qt::WindowFlags flags = sub_window_ != nullptr ? Qt::SubWindow : (tool ? Qt::Tool : Qt::Window);
  if (border_style_ == vbBSNone) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (control_box_) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Fixed dialogs have neither button, whatever the properties say.
    if (control_box_ && border_style_ != vbFixedDialog && !tool) {
      if (min_button_) flags |= Qt::WindowMinimizeButtonHint;
      if (max_button_) flags |= Qt::WindowMaximizeButtonHint;
    }
  }
  window->setWindowFlags(flags);
  if (SizableBorder()) {
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    window->setFixedSize(window->size());
  }
  if (was_visible) window->show();
}

// ---- load, show, unload ----

void Form::AttachToMdi(QMdiSubWindow* sub_window) {
  sub_window_ = sub_window;
  // The child window's frame keeps a fixed border's size from now on; the
  // form inside it takes the frame's room, whatever size it was fixed to
  // while it was a window of its own.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  sub_window_->setAttribute(Qt::WA_DeleteOnClose, false);
  sub_window_->setWindowTitle(windowTitle());
  if (pending_geometry_.isValid()) sub_window_->setGeometry(pending_geometry_);
  pending_geometry_ = QRect();
  ApplyWindowFrame();
  sub_window_->hide();
}

void Form::RunLoad() {
  MdiForm* main = Forms().MdiMain();
  if (mdi_child_ && main != nullptr && main != this) AttachToMdi(main->Area()->addSubWindow(this));
  loaded_ = true;
  try {
    Form_Load();
  } catch (...) {
    UnloadAfterFailedLoad();
    throw;
  }
}

// A window whose load failed is not kept half filled, to be shown again
// empty by the next command that finds it loaded. Its Unload handler gives
// back what the load took (hooks, locks); the load's failure is the one told,
// so the handler's own is not.
void Form::UnloadAfterFailedLoad() noexcept {
  if (!loaded_) return;  // the load unloaded the window itself
  {
    FlagGuard guard(unloading_);
    int cancel = 0;
    try {
      Form_Unload(cancel);
    } catch (...) {
      // The load's failure goes on to the caller.
    }
  }
  loaded_ = false;
  Forms().Remove(this);
  Window()->hide();
  Window()->deleteLater();
}

void Form::Show(int modal) {
  if (!loaded_) return;
  QWidget* window = Window();
  const bool opening = !window->isVisible();
  if (modal == vbModal) {
    if (modal_loop_ != nullptr) return;
    if (sub_window_ != nullptr) throw RunTimeError(kErrInvalidCall, "An MDI child form cannot be shown modal");
    setWindowModality(Qt::ApplicationModal);
  }
  window->show();
  if (opening) KeepInsideMainWindow();
  if (sub_window_ == nullptr && pending_geometry_.isValid()) {
    QRect outer = pending_geometry_;
    pending_geometry_ = QRect();
    Move(Screen::TwipsFromPixelsX(outer.x()), Screen::TwipsFromPixelsY(outer.y()),
         Screen::TwipsFromPixelsX(outer.width()), Screen::TwipsFromPixelsY(outer.height()));
  }
  window->raise();
  if (sub_window_ != nullptr) {
    if (MdiForm* main = Forms().MdiMain()) main->Area()->setActiveSubWindow(sub_window_);
  } else {
    activateWindow();
  }
  // The opener may still move the window once Show returns (a place below
  // the active window): it is kept inside once more when the opening ends.
  // Activate has had its say; a form whose code chose no control starts in
  // the first by tab order.
  if (opening) FocusFirstInTabOrder();
  if (opening) QTimer::singleShot(0, this, [this] { KeepInsideMainWindow(); });
  if (modal != vbModal) return;

  QEventLoop loop;
  modal_loop_ = &loop;
  if (Forms().Observer()) {
    QTimer::singleShot(0, &loop, [this] {
      if (modal_loop_ != nullptr && Forms().Observer()) Forms().Observer()(*this);
    });
  }
  loop.exec();
  modal_loop_ = nullptr;
  setWindowModality(Qt::NonModal);
  // An unload inside the modal loop left the deletion to here.
  if (!loaded_) Window()->deleteLater();
}

void Form::KeepInsideMainWindow() {
  MdiForm* main = Forms().MdiMain();
  if (sub_window_ == nullptr || main == nullptr || !main->isVisible()) return;
  const QSize room = main->ClientSize();
  if (!room.isEmpty()) sub_window_->setGeometry(KeptInside(sub_window_->geometry(), room));
}

void Form::Hide() {
  Window()->hide();
  if (modal_loop_ != nullptr) modal_loop_->quit();
}

void Form::BringToFront() {
  Window()->raise();
  if (sub_window_ != nullptr) {
    if (MdiForm* main = Forms().MdiMain()) main->Area()->setActiveSubWindow(sub_window_);
  } else {
    activateWindow();
  }
}

void Form::SetFocus() {
  if (sub_window_ != nullptr) {
    if (MdiForm* main = Forms().MdiMain()) main->Area()->setActiveSubWindow(sub_window_);
  } else {
    activateWindow();
  }
  setFocus(Qt::OtherFocusReason);
}

bool Form::RunUnload(int unload_mode) {
  if (!loaded_) return true;
  if (unloading_) return false;
  {
    FlagGuard guard(unloading_);
    int cancel = 0;
    Form_QueryUnload(cancel, unload_mode);
    if (cancel != 0) return false;
    if (this == Forms().MdiMain()) {
      // The main window takes its child forms with it, the last loaded first.
      std::vector<Form*> children;
      for (Form* f : Forms())
        if (f != this && f->sub_window_ != nullptr) children.push_back(f);
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!(*it)->RunUnload(vbFormMDIForm)) return false;
    }
    cancel = 0;
    Form_Unload(cancel);
    if (cancel != 0) return false;
  }
  loaded_ = false;
  Forms().Remove(this);
  Window()->hide();
  if (modal_loop_ != nullptr)
    modal_loop_->quit();
  else
    Window()->deleteLater();
  return true;
}

// ---- events ----

// The handlers below run from the window system's event loop, each through
// the one gate (event_dispatch.h) under the form's handler name.

bool Form::RunOwnHandler(std::string_view name, const std::function<void()>& handler) {
  return RunHandler(this, name, handler);
}

void Form::closeEvent(QCloseEvent* event) {
  if (!loaded_ || unloading_) {
    event->accept();
    return;
  }
  bool unloaded = false;
  RunOwnHandler("Form_QueryUnload", [&] { unloaded = RunUnload(vbFormControlMenu); });
  if (unloaded)
    event->accept();
  else
    event->ignore();
}

void Form::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  KeepPlacedOuter();
  if (!loaded_) return;
  RunOwnHandler("Form_Resize", [this] { Form_Resize(); });
}

void Form::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Minimising, maximising and restoring count as a resize, even when the
  // window keeps its size.
  if (event->type() == QEvent::WindowStateChange) {
    constexpr Qt::WindowStates kSizeStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    const Qt::WindowStates old_state = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    if (!loaded_ || ((old_state ^ windowState()) & kSizeStates) == 0) return;
    RunOwnHandler("Form_Resize", [this] { Form_Resize(); });
    return;
  }
  if (event->type() != QEvent::ActivationChange || sub_window_ != nullptr || !loaded_) return;
  if (isActiveWindow()) {
    // A window that lent its activation to a box and did not get it back
    // is left now.
    const QPointer<Form> lender = std::exchange(WindowLentToABox(), nullptr);
    if (lender && lender != this) lender->RaiseDeactivate();
    RaiseActivate();
  } else if (active_ && ModalBoxShown()) {
    // A message box or dialog the window's own code shows takes the
    // activation for a moment: the window stays the active form, and gets
    // no Activate when the box gives it back, so the focus stays where its
    // code put it.
    WindowLentToABox() = this;
  } else {
    RaiseDeactivate();
  }
}

void Form::RaiseActivate() {
  if (active_ || !loaded_) return;
  active_ = true;
  RunOwnHandler("Form_Activate", [this] { Form_Activate(); });
}

void Form::RaiseDeactivate() {
  if (!active_ || !loaded_) return;
  active_ = false;
  RunOwnHandler("Form_Deactivate", [this] { Form_Deactivate(); });
}

// A key whose preview failed is used up: the action it began did not go through.
bool Form::PreviewKeyDown(int& key_code, int shift) {
  if (!key_preview_) return false;
  return !RunOwnHandler("Form_KeyDown", [&] { Form_KeyDown(key_code, shift); }) || key_code == 0;
}

bool Form::PreviewKeyPress(int& key_ascii) {
  if (!key_preview_) return false;
  return !RunOwnHandler("Form_KeyPress", [&] { Form_KeyPress(key_ascii); }) || key_ascii == 0;
}

void Form::RegisterDialogButton(CommandButton* button, bool is_default, bool on) {
  CommandButton*& slot = is_default ? default_button_ : cancel_button_;
  if (on) {
    if (slot != nullptr && slot != button) {
      if (is_default)
        slot->SetDefault(false);
      else
        slot->SetCancel(false);
    }
    slot = button;
  } else if (slot == button) {
    slot = nullptr;
  }
}

bool Form::RunDialogKey(int key_code, const Control* focus) {
  if (key_code == vbKeyF1) return ShowContextHelp(*this, focus);
  if (key_code == vbKeyReturn && default_button_ != nullptr) {
    // Enter stays in buttons (they click themselves) and in multi-line boxes (a new line).
    if (focus != nullptr) {
      if (focus->Kind() == ControlKind::CommandButton || focus->Kind() == ControlKind::SSCommand) return false;
      if (auto* box = dynamic_cast<const TextBox*>(focus); box != nullptr && box->MultiLine()) return false;
    }
    default_button_->PerformClick();
    return true;
  }
  if (key_code == vbKeyEscape && cancel_button_ != nullptr) {
    cancel_button_->PerformClick();
    return true;
  }
  return false;
}

// Keys reach the form itself only when no control has the focus; keys that a
// control leaves unused have been through the key preview already.
void Form::keyPressEvent(QKeyEvent* event) {
  if (QApplication::focusWidget() != this) {
    event->ignore();
    return;
  }
  HandleOwnKey(event);
}

void Form::HandleOwnKey(QKeyEvent* event) {
  int shift = ShiftOfQtModifiers(event->modifiers());
  int code = KeyCodeOfQtKey(event->key());
  if (code != 0) {
    if (!RunOwnHandler("Form_KeyDown", [&] { Form_KeyDown(code, shift); }) || code == 0) return;
  }
  std::string typed = FromQt(event->text());
  if (typed.size() == 1) {
    int ascii = static_cast<unsigned char>(typed[0]);
    if (!RunOwnHandler("Form_KeyPress", [&] { Form_KeyPress(ascii); }) || ascii == 0) return;
  }
  if (code != 0 && RunDialogKey(code, nullptr)) return;
  QWidget::keyPressEvent(event);
}

void Form::mousePressEvent(QMouseEvent* event) {
  int button = event->button() == Qt::LeftButton    ? vbLeftButton
               : event->button() == Qt::RightButton ? vbRightButton
                                                    : vbMiddleButton;
  QPoint p = client_->mapFrom(this, event->position().toPoint());
  // A press a control let through (a frame, a label) was that control's own.
  if (ControlOfWidget(childAt(event->position().toPoint())) != nullptr) {
    QWidget::mousePressEvent(event);
    return;
  }
  RunOwnHandler("Form_MouseDown", [&] {
    Form_MouseDown(button, ShiftOfQtModifiers(event->modifiers()), Screen::TwipsFromPixelsX(p.x()),
                   Screen::TwipsFromPixelsY(p.y()));
  });
  QWidget::mousePressEvent(event);
}

}  // namespace brev::forms
