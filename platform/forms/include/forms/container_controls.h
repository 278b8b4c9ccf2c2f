// Controls that hold other controls or show a picture: frames, the 3-D panel,
// picture boxes, images and the tab control with its pages.
#pragma once

#include <QFont>
#include <memory>
#include <string>
#include <vector>

#include "forms/control.h"

class QGroupBox;
class QLabel;
class QTabWidget;

namespace brev::forms {

class Frame : public Control, public Container {
 public:
  Frame(Container& in, std::string name, std::optional<int> index);
  QWidget* Surface() override;
  Form& OwnerForm() override { return Parent(); }
  bool HasText() const override { return true; }
  std::string Text() const override { return Caption(); }
  void SetText(const std::string& text) override { SetCaption(text); }
  std::string Caption() const;
  void SetCaption(const std::string& caption);

 protected:
  Frame(Container& in, std::string name, std::optional<int> index, ControlKind kind);

 private:
  QGroupBox* box_;
};

class SSFrame : public Frame {
 public:
  SSFrame(Container& in, std::string name, std::optional<int> index)
      : Frame(in, std::move(name), index, ControlKind::SSFrame) {}
};

// The 3-D panel: a raised or inset area with an optional centred caption.
class SSPanel : public Control, public Container {
 public:
  SSPanel(Container& in, std::string name, std::optional<int> index);
  QWidget* Surface() override { return Widget(); }
  Form& OwnerForm() override { return Parent(); }
  bool HasText() const override { return true; }
  std::string Text() const override { return Caption(); }
  void SetText(const std::string& text) override { SetCaption(text); }
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // 0 none, 1 raised, 2 inset.
  void SetBevelOuter(int bevel);

 private:
  QLabel* caption_;
};

// A picture box: shows a picture and holds controls.
// One piece of text a picture box drew with Print: where (twips), with which
// font attributes and colour.
struct DrawnText {
  int x = 0;
  int y = 0;
  std::string text;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  Colour colour = 0;
  bool operator==(const DrawnText&) const = default;
};

class PictureBox : public Control, public Container {
 public:
  PictureBox(Container& in, std::string name, std::optional<int> index);
  QWidget* Surface() override { return Widget(); }
  Form& OwnerForm() override { return Parent(); }
  // Loads a picture file (an empty path clears it); error 53 when it cannot be read.
  void SetPicture(const std::string& path);
  bool HasPicture() const;
  void SetAutoSize(bool on);
  void SetBorderStyle(int style);  // 0 none, 1 fixed single

  // Drawing: Paint asks the program to draw the box's contents, which it
  // does with Print at CurrentX/CurrentY in the font attributes and ForeColor
  // set at the time. Paint is raised when the box is shown or resized and by
  // Repaint; the box is cleared first.
  Event<> Paint;
  void Repaint();
  void Cls();
  void Print(const std::string& text);  // advances CurrentX by the text's width
  int CurrentX() const { return current_x_; }
  int CurrentY() const { return current_y_; }
  void SetCurrentX(int twips) { current_x_ = twips; }
  void SetCurrentY(int twips) { current_y_ = twips; }
  bool FontItalic() const { return italic_; }
  void SetFontItalic(bool on) { italic_ = on; }
  bool FontUnderline() const { return underline_; }
  void SetFontUnderline(bool on) { underline_ = on; }
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;
  // What the box shows now, in drawing order.
  const std::vector<DrawnText>& Drawn() const { return drawn_; }

 private:
  QFont RunFont(bool bold) const;
  QLabel* view_;
  bool auto_size_ = false;
  std::vector<DrawnText> drawn_;
  int current_x_ = 0;
  int current_y_ = 0;
  bool italic_ = false;
  bool underline_ = false;
};

// A windowless picture.
class Image : public Control {
 public:
  Image(Container& in, std::string name, std::optional<int> index);
  void SetPicture(const std::string& path);
  bool HasPicture() const;
  void SetStretch(bool on);

 private:
  QLabel* view_;
};

// The tab control: one page per tab, each page a container.
class SSActiveTabs : public Control {
 public:
  SSActiveTabs(Container& in, std::string name, std::optional<int> index);
  ~SSActiveTabs() override;  // out of line: the pages' type is private to the runtime
  // Adds a tab with its page; returns its index from 0.
  int AddTab(const std::string& caption);
  int TabCount() const;
  Container& Page(int tab);
  std::string TabCaption(int tab) const;
  void SetTabCaption(int tab, const std::string& caption);
  void SetTabEnabled(int tab, bool enabled);
  void SetTabVisible(int tab, bool visible);
  // The selected tab from 0; selecting another raises Click.
  int SelectedTab() const;
  void SetSelectedTab(int tab);

 private:
  class TabPage;
  QTabWidget* tabs_;
  std::vector<std::unique_ptr<TabPage>> pages_;
};

}  // namespace brev::forms
