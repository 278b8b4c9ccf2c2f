// A form: one window of a program, a real Qt widget. A form class derives from
// Form, creates its controls in its constructor with Add<...>, connects their
// events to handlers named after control and event (FileNo_Click), and
// overrides the Form_ handlers it needs. Forms are loaded with Load<...>()
// (forms_collection.h), shown modeless (inside the MDI main window when the
// form is an MDI child) or modal, and unloaded with Unload().
#pragma once

#include <QFont>
#include <QMargins>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/colour.h"
#include "forms/control.h"
#include "forms/run_time_error.h"

class QEventLoop;
class QMdiSubWindow;
class QMenuBar;
class QVBoxLayout;

namespace brev::forms {

class Menu;
class CommandButton;

inline constexpr int vbModeless = 0;
inline constexpr int vbModal = 1;

// Why a form is unloaded (QueryUnload's UnloadMode).
inline constexpr int vbFormControlMenu = 0;  // the user closed the window
inline constexpr int vbFormCode = 1;         // Unload in code
inline constexpr int vbAppWindows = 2;
inline constexpr int vbAppTaskManager = 3;
inline constexpr int vbFormMDIForm = 4;      // the MDI main window is closing
inline constexpr int vbFormOwner = 5;

// Border styles.
inline constexpr int vbBSNone = 0;
inline constexpr int vbFixedSingle = 1;
inline constexpr int vbSizable = 2;
inline constexpr int vbFixedDialog = 3;
inline constexpr int vbFixedToolWindow = 4;
inline constexpr int vbSizableToolWindow = 5;

inline constexpr int vbNormal = 0;
inline constexpr int vbMinimized = 1;
inline constexpr int vbMaximized = 2;

class Form : public QWidget, public Container {
 public:
  // `name` is the form's design name ("pak0"); Forms lists it by this name.
  explicit Form(std::string name);
  ~Form() override;

  QWidget* Surface() override;
  Form& OwnerForm() override { return *this; }

  const std::string& Name() const { return name_; }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  int32_t hWnd() const { return handle_; }

  int WindowState() const;
  void SetWindowState(int state);
  bool Visible() const;
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);

  // Outer position and size in twips (inside the MDI main window for an MDI child).
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int twips) { Move(twips, Top(), Width(), Height()); }
  void SetTop(int twips) { Move(Left(), twips, Width(), Height()); }
  void SetWidth(int twips) { Move(Left(), Top(), twips, Height()); }
  void SetHeight(int twips) { Move(Left(), Top(), Width(), twips); }
  void Move(int left, int top, int width, int height);
  // For a window of its own that its code places on the screen (a strip
  // across its top, the room below that): the rectangle Move gives it stays
  // its outer one, title bar included, also when the window manager frames
  // the window after it was placed. Other windows keep the inside they were
  // shown with.
  void KeepOuterRectOnScreen() { keeps_placed_outer_ = true; }
  // Inside size in twips (below the menu bar).
  int ScaleWidth() const;
  int ScaleHeight() const;

  Colour BackColor() const { return back_colour_; }
  void SetBackColor(Colour colour);
  bool KeyPreview() const { return key_preview_; }
  // The topic of the program's help file that F1 opens on the form; 0: none.
  int HelpContextID() const { return help_context_id_; }
  void SetHelpContextID(int context) { help_context_id_ = context; }
  void SetKeyPreview(bool on) { key_preview_ = on; }
  int MousePointer() const { return mouse_pointer_; }
  void SetMousePointer(int kind);

  // The form's font, used by TextWidth and TextHeight.
  std::string FontName() const;
  void SetFontName(const std::string& name);
  double FontSize() const;
  void SetFontSize(double points);
  bool FontBold() const;
  void SetFontBold(bool bold);
  // Width and height of a text in the form's font, in twips.
  int TextWidth(std::string_view text) const;
  int TextHeight(std::string_view text) const;

  // The window frame: border style, control box (the close button and
  // system menu), minimise and maximise buttons. Fixed borders keep the size.
  int BorderStyle() const { return border_style_; }
  bool SizableBorder() const { return border_style_ == vbSizable || border_style_ == vbSizableToolWindow; }
  void SetBorderStyle(int style);
  void SetControlBox(bool on);
  void SetMinButton(bool on);
  void SetMaxButton(bool on);

  bool MdiChild() const { return mdi_child_; }
  // Set in the constructor: the form shows inside the MDI main window.
  void SetMdiChild(bool on) { mdi_child_ = on; }

  // Every control in creation order: containers' contents and menus included.
  const std::vector<Control*>& Controls() const { return controls_; }
  // By name (without case) and index; nullptr when the form has no such control.
  Control* FindControl(std::string_view name, std::optional<int> index = {}) const;

  // Shows the form; vbModal returns when the form is hidden or unloaded.
  void Show(int modal = vbModeless);
  void Hide();
  // Runs QueryUnload and Unload; false when one of them cancelled.
  bool Unload() { return RunUnload(vbFormCode); }
  bool IsLoaded() const { return loaded_; }
  bool IsModal() const { return modal_loop_ != nullptr; }
  void SetFocus();
  // Brings the window in front of the others (restoring it when minimised is the caller's part).
  void BringToFront();

  // The window that carries the frame: the MDI sub-window of a child, else the form.
  QWidget* Window() const;

  // Used by the runtime. A load that throws unloads the window (running its
  // Unload handler) before the failure goes on to the caller.
  bool RunUnload(int unload_mode);
  void RunLoad();
  // Key preview and the Default/Cancel buttons; true when the key was used up.
  bool PreviewKeyDown(int& key_code, int shift);
  bool PreviewKeyPress(int& key_ascii);
  bool RunDialogKey(int key_code, const Control* focus);

  void RegisterDialogButton(CommandButton* button, bool is_default, bool on);
  void RaiseActivate();
  void RaiseDeactivate();
  void AttachToMdi(QMdiSubWindow* sub_window);

 protected:
  virtual void Form_Load() {}
  virtual void Form_Activate() {}
  virtual void Form_Deactivate() {}
  virtual void Form_QueryUnload(int& /*Cancel*/, int /*UnloadMode*/) {}
  virtual void Form_Unload(int& /*Cancel*/) {}
  virtual void Form_Resize() {}
  virtual void Form_KeyDown(int& /*KeyCode*/, int /*Shift*/) {}
  virtual void Form_KeyPress(int& /*KeyAscii*/) {}
  virtual void Form_MouseDown(int /*Button*/, int /*Shift*/, int /*X*/, int /*Y*/) {}
  // The form itself (not one of its controls) has received the focus.
  virtual void Form_GotFocus() {}

  // Creates a control on the form (or in `where.in`), as a member of a control
  // array when `where.index` is given.
  template <class T>
  T* Add(std::string name, Placement where = {}) {
    Container& in = where.in != nullptr ? *where.in : *this;
    auto control = std::make_unique<T>(in, std::move(name), where.index);
    T* raw = control.get();
    Adopt(std::move(control));
    return raw;
  }
  // A menu of the menu bar, or an item of `parent`. Caption "-" is a separator.
  Menu* AddMenu(std::string name, const std::string& caption, Menu* parent = nullptr,
                std::optional<int> index = {});

  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

  // Runs one of the form's own handlers (its name: "Form_Resize") through the
  // one gate of the event dispatch (event_dispatch.h); true when it ended
  // without an error.
  bool RunOwnHandler(std::string_view name, const std::function<void()>& handler);

  // MDI main windows put their client area here.
  QVBoxLayout* FrameLayout() const { return layout_; }

 private:
  void Adopt(std::unique_ptr<Control> control);
  QMenuBar* MenuBar();
  QRect OuterRect() const;
  // Places the window's outer rectangle (pixels), frame included.
  void PlaceOuter(const QRect& outer);
  QMargins FrameMargins() const;
  void KeepPlacedOuter();
  void ApplyWindowFrame();
  // A child window opens inside the main window's client area where it fits.
  void KeepInsideMainWindow();
  // A form opens with the focus where its code put it, else in its first
  // control by tab order that can take it.
  void FocusFirstInTabOrder();
  void HandleOwnKey(QKeyEvent* event);
  void UnloadAfterFailedLoad() noexcept;
  void ApplyBackColor();

  std::string name_;
  std::string tag_;
  int32_t handle_ = 0;
  QVBoxLayout* layout_ = nullptr;
  QWidget* client_ = nullptr;
  QMenuBar* menu_bar_ = nullptr;
  QMdiSubWindow* sub_window_ = nullptr;
  QRect pending_geometry_;  // outer geometry of an MDI child before it joins the main window
  // The outer rectangle the code gave a window of its own, and the frame it
  // had then (none before the window manager framed it).
  QRect placed_outer_;
  QMargins placed_frame_;
  bool keeps_placed_outer_ = false;
  QFont font_;              // the form's own font for TextWidth/TextHeight (not its controls')
  std::vector<std::unique_ptr<Control>> owned_;
  std::vector<Control*> controls_;
  CommandButton* default_button_ = nullptr;
  CommandButton* cancel_button_ = nullptr;
  Colour back_colour_ = kColourButtonFace;
  bool key_preview_ = false;
  int help_context_id_ = 0;
  int border_style_ = vbSizable;
  bool control_box_ = true;
  bool min_button_ = true;
  bool max_button_ = true;
  int mouse_pointer_ = 0;
  bool mdi_child_ = false;
  bool loaded_ = false;
  bool unloading_ = false;
  bool active_ = false;
  QEventLoop* modal_loop_ = nullptr;
};

}  // namespace brev::forms
