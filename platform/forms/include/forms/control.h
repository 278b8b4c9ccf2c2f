// The common part of every control on a form: its name (and index inside a
// control array), kind, window handle, position in twips, the properties all
// controls share and the events they raise. Each control kind is a thin
// wrapper of one Qt widget (control_kinds are in the other headers).
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "forms/colour.h"
#include "forms/drag_drop.h"
#include "forms/event.h"

namespace brev::forms {

class Form;
class Control;

enum class ControlKind {
  Label, TextBox, MaskEdBox, ComboBox, ListBox, DriveListBox, DirListBox,
  CheckBox, OptionButton, CommandButton, Frame, PictureBox, Image,
  SSFrame, SSPanel, SSCheck, SSOption, SSCommand, SSActiveTabs,
  ListView, TreeView, MSFlexGrid, Timer, CommonDialog, Menu,
  Calendar, VScrollBar,
};

// Something controls are placed on: the form, a frame, panel, picture box or tab page.
class Container {
 public:
  virtual ~Container() = default;
  virtual QWidget* Surface() = 0;
  virtual Form& OwnerForm() = 0;
};

// Where a new control goes; `index` makes it a member of a control array.
struct Placement {
  Container* in = nullptr;  // nullptr: the form itself
  std::optional<int> index;
};
inline Placement In(Container& container) { return {&container, std::nullopt}; }
inline Placement Member(int index, Container* in = nullptr) { return {in, index}; }

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  // Only members of a control array have an index.
  std::optional<int> Index() const { return index_; }
  ControlKind Kind() const { return kind_; }
  Form& Parent() const { return form_; }
  // Only windowed controls have a handle (labels, images, menus, timers have none).
  std::optional<int32_t> hWnd() const;
  // nullptr for controls with nothing on screen (timer, common dialog, menu).
  QWidget* Widget() const { return widget_.data(); }
  // Expires when the control is destroyed, for holders that may outlive it.
  std::weak_ptr<const void> Liveness() const { return alive_; }

  // Position and size in twips inside the container.
  int Left() const { return left_; }
  int Top() const { return top_; }
  virtual int Width() const;
  virtual int Height() const;
  void SetLeft(int twips) { Move(twips, top_, width_, height_); }
  void SetTop(int twips) { Move(left_, twips, width_, height_); }
  void SetWidth(int twips) { Move(left_, top_, twips, height_); }
  void SetHeight(int twips) { Move(left_, top_, width_, twips); }
  void Move(int left, int top, int width, int height);

  virtual bool Visible() const;
  virtual void SetVisible(bool visible);
  virtual bool Enabled() const;
  virtual void SetEnabled(bool enabled);
  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool tab_stop);
  // Places the control in front of (0) or behind (1) the others of its container.
  void ZOrder(int position = 0);
  // What the control was placed in: the form, a frame, panel, picture box or
  // tab page.
  Container& ContainerOf() const { return *container_; }
  // Place in the form's tab order, from 0 (tab_order.cpp). Setting it moves
  // the control there; the others keep their order around it.
  int TabIndex() const;
  void SetTabIndex(int index);
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  // The topic of the program's help file that F1 opens on this control; 0
  // for the form's.
  int HelpContextID() const { return help_context_id_; }
  void SetHelpContextID(int context) { help_context_id_ = context; }
  std::string ToolTipText() const;
  void SetToolTipText(const std::string& text);

  Colour BackColor() const;
  void SetBackColor(Colour colour);
  Colour ForeColor() const;
  void SetForeColor(Colour colour);

  std::string FontName() const;
  void SetFontName(const std::string& name);
  double FontSize() const;
  void SetFontSize(double points);
  bool FontBold() const;
  void SetFontBold(bool bold);

  int MousePointer() const { return mouse_pointer_; }
  void SetMousePointer(int kind);

  void SetFocus();
  void Refresh();

  // Whether moving the focus onto this control first asks the control being
  // left to Validate (the default).
  bool CausesValidation() const { return causes_validation_; }
  void SetCausesValidation(bool on) { causes_validation_ = on; }
  // vbManual or vbAutomatic (drag_drop.h).
  int DragMode() const { return drag_mode_; }
  void SetDragMode(int mode) { drag_mode_ = mode; }
  // vbBeginDrag starts dragging this control; the other actions end no drag here.
  void Drag(int action = vbBeginDrag);

  // The default text property: Text of boxes, Caption of labels, buttons and frames.
  virtual bool HasText() const { return false; }
  virtual std::string Text() const;
  virtual void SetText(const std::string& text);
  // The whole caption that the program cut to fit the control's width, or
  // empty when the control shows its caption whole: the layout check names
  // a caption that had to be cut.
  const std::string& CutCaption() const { return cut_caption_; }
  void SetCutCaption(std::string whole) { cut_caption_ = std::move(whole); }

  Event<> Click;
  Event<> DblClick;
  Event<> GotFocus;
  Event<> LostFocus;
  Event<> Change;
  Event<int&, int> KeyDown;  // KeyCode (0 swallows the key), Shift
  Event<int&, int> KeyUp;
  Event<int&> KeyPress;      // KeyAscii (0 swallows it, another value replaces it)
  Event<int, int, int, int> MouseDown;  // Button, Shift, X, Y (twips)
  Event<int, int, int, int> MouseUp;
  // Cancel (non-zero) keeps the focus on this control when it is being left.
  Event<int&> Validate;
  // Source, X, Y (twips): another control of the program was dropped here.
  Event<Control&, int, int> DragDrop;

 protected:
  // `widget` becomes a child of the container's surface; `windowed` gives it a handle.
  Control(Container& in, std::string name, ControlKind kind, std::optional<int> index,
          QWidget* widget, bool windowed);
  // A control with nothing on screen.
  Control(Form& form, std::string name, ControlKind kind, std::optional<int> index);

  // Colour defaults of the kind; applied once by the kind's constructor.
  void InitColours(Colour back, Colour fore);
  // Labels and pictures raise Click/DblClick from the mouse; others from their widget's signals.
  void SetClicksFromMouse(bool on) { clicks_from_mouse_ = on; }
  QWidget* RequireWidget() const;
  // The widget whose palette shows the colours.
  virtual QWidget* ColourWidget() const { return widget_.data(); }

 private:
  friend class ControlEvents;
  void SetPaletteColours();
  void ApplyColours();

  Form& form_;
  std::string name_;
  Container* container_ = nullptr;
  int tab_index_ = -1;  // -1: the place the control was added at
  ControlKind kind_;
  std::optional<int> index_;
  QPointer<QWidget> widget_;
  std::optional<int32_t> handle_;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
  std::unique_ptr<QObject> events_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool tab_stop_ = true;
  Qt::FocusPolicy tab_focus_policy_ = Qt::StrongFocus;
  std::string tag_;
  std::string cut_caption_;
  int help_context_id_ = 0;
  Colour back_colour_ = kColourButtonFace;
  Colour fore_colour_ = kColourButtonText;
  int mouse_pointer_ = 0;
  bool clicks_from_mouse_ = false;
  bool causes_validation_ = true;
  int drag_mode_ = 0;
};

}  // namespace brev::forms
