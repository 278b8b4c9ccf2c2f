// Controls that hold other controls or show a picture: frames, the 3-D panel,
// picture boxes, images and the tab control with its pages.
#pragma once

#include <memory>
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

 private:
  QLabel* view_;
  bool auto_size_ = false;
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
