/*
 * Gives the form runtime its container and picture controls by wrapping Qt widgets in Control.
 * Each constructor hands a new widget to the Control base, which parents it to the container's
 * surface and later deletes it; the typed pointers kept here are views of that same widget. Text
 * drawn on a PictureBox is recorded as a list of runs that its label shares, so drawing code
 * changes the list and then requests an update. Tab pages act as containers in their own right, so
 * controls can be built directly on them.
 */
#include "forms/container_controls.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTabWidget>

#include "drawing_surface.h"
#include "forms/event_dispatch.h"
#include "forms/form.h"
#include "forms/run_time_error.h"
#include "forms/screen.h"
#include "forms/text1252.h"

namespace brev::forms {

namespace {

// An empty path gives a null pixmap, which clears the picture when set. Any load failure throws
// before the caller reaches setPixmap, so the picture shown until then stays.
QPixmap LoadPicture(const std::string& path) {
  QPixmap picture;
  if (!path.empty() && !picture.load(ToQt(path))) throw RunTimeError(53, "File not found");
  return picture;
}

}  // namespace

// ---- Frame ----

Frame::Frame(Container& in, std::string name, std::optional<int> index)
    : Frame(in, std::move(name), index, ControlKind::Frame) {}

// The Control base is built before box_, so Widget() already returns the new group box here. The
// cast relies on that widget being a QGroupBox whatever kind is passed.
Frame::Frame(Container& in, std::string name, std::optional<int> index, ControlKind kind)
    : Control(in, std::move(name), kind, index, new QGroupBox, true), box_(static_cast<QGroupBox*>(Widget())) {
  InitColours(kColourButtonFace, kColourButtonText);
}

QWidget* Frame::Surface() { return box_; }
std::string Frame::Caption() const { return FromQt(box_->title()); }
void Frame::SetCaption(const std::string& caption) { box_->setTitle(ToQt(caption)); }

// ---- SSPanel ----

SSPanel::SSPanel(Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), ControlKind::SSPanel, index, new QFrame, true) {
  InitColours(kColourButtonFace, kColourButtonText);
  auto* frame = static_cast<QFrame*>(Widget());
  frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  caption_ = new QLabel(frame);
  caption_->setAlignment(Qt::AlignCenter);
  // Mouse events pass through to the frame, the widget whose events the control's filter watches;
  // otherwise a press on the caption would not reach it there.
  caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
  caption_->hide();
}

std::string SSPanel::Caption() const { return FromQt(caption_->text()); }

void SSPanel::SetCaption(const std::string& caption) {
  caption_->setText(ToQt(caption));
  caption_->setGeometry(Widget()->rect());
  caption_->setVisible(!caption.empty());
  // Puts the label beneath the frame's other children, so a caption does not cover controls placed
  // on the panel.
  caption_->lower();
}

// 0 removes the bevel, 2 sinks it, and every other value raises it.
void SSPanel::SetBevelOuter(int bevel) {
  auto* frame = static_cast<QFrame*>(Widget());
  frame->setFrameStyle(bevel == 0 ? QFrame::NoFrame
                                  : QFrame::Panel | (bevel == 2 ? QFrame::Sunken : QFrame::Raised));
}

// ---- PictureBox ----

PictureBox::PictureBox(Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), ControlKind::PictureBox, index, new DrawingLabel, true),
      view_(static_cast<QLabel*>(Widget())) {
  InitColours(kColourButtonFace, kColourButtonText);
  auto* surface = static_cast<DrawingLabel*>(view_);
  // The label holds the address of drawn_, not a copy, so Print and Cls only need to request an
  // update.
  surface->drawn = &drawn_;
  surface->font_of = [this](bool bold, bool italic, bool underline) {
    QFont font = RunFont(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
  };
  surface->repaint_needed = [this] { Repaint(); };
  SetClicksFromMouse(true);
  view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  view_->setFrameStyle(QFrame::Box | QFrame::Plain);
}

void PictureBox::SetPicture(const std::string& path) {
  view_->setPixmap(LoadPicture(path));
  // Runs the sizing again because the new picture may differ in size from the last.
  if (auto_size_) SetAutoSize(true);
}

bool PictureBox::HasPicture() const { return !view_->pixmap().isNull(); }

// The flag is stored even with no picture loaded, so a later SetPicture does the resizing. The
// frame is added on both sides: a 100 by 50 pixel picture with a frame width of 1 makes the
// control 102 by 52 pixels, converted to twips for Move.
void PictureBox::SetAutoSize(bool on) {
  auto_size_ = on;
  if (!on || !HasPicture()) return;
  QSize size = view_->pixmap().size() + QSize(2 * view_->frameWidth(), 2 * view_->frameWidth());
  Move(Left(), Top(), Screen::TwipsFromPixelsX(size.width()), Screen::TwipsFromPixelsY(size.height()));
}

void PictureBox::SetBorderStyle(int style) {
  view_->setFrameStyle(style == 0 ? QFrame::NoFrame : QFrame::Box | QFrame::Plain);
}

// Clears first, so the runs the Paint handler prints replace the earlier ones and start again from
// 0, 0.
void PictureBox::Repaint() {
  Cls();
  Dispatch(*this, "Paint", Paint);
  view_->update();
}

void PictureBox::Cls() {
  drawn_.clear();
  current_x_ = current_y_ = 0;
  view_->update();
}

QFont PictureBox::RunFont(bool bold) const {
  QFont font = view_->font();
  font.setBold(bold);
  return font;
}

void PictureBox::Print(const std::string& text) {
  // The run keeps the font styles and colour of this moment, so later changes affect only later
  // text. It must be stored before current_x_ advances: if the first text is 600 twips wide, the
  // next run starts at x 600 on the same line.
  drawn_.push_back({current_x_, current_y_, text, FontBold(), italic_, underline_, ForeColor()});
  current_x_ += TextWidth(text);
  view_->update();
}

// Measures in twips with bold and italic applied, as both can change the advance; underline does
// not.
int PictureBox::TextWidth(const std::string& text) const {
  QFont font = RunFont(FontBold());
  font.setItalic(italic_);
  return Screen::TwipsFromPixelsX(QFontMetrics(font).horizontalAdvance(ToQt(text)));
}

int PictureBox::TextHeight(const std::string&) const {
  return Screen::TwipsFromPixelsY(QFontMetrics(RunFont(FontBold())).height());
}

// ---- Image ----

Image::Image(Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), ControlKind::Image, index, new QLabel, false),
      view_(static_cast<QLabel*>(Widget())) {
  InitColours(kColourButtonFace, kColourButtonText);
  // A QLabel has no click signal, so a left button release is what raises Click.
  SetClicksFromMouse(true);
}

void Image::SetPicture(const std::string& path) { view_->setPixmap(LoadPicture(path)); }
bool Image::HasPicture() const { return !view_->pixmap().isNull(); }
void Image::SetStretch(bool on) { view_->setScaledContents(on); }

// ---- SSActiveTabs ----

class SSActiveTabs::TabPage : public Container {
 public:
  // Controls built with this page as their container take their parent widget from Surface() and
  // their form from OwnerForm().
  TabPage(Form& form, QWidget* page) : form_(form), page_(page) {}
  QWidget* Surface() override { return page_; }
  Form& OwnerForm() override { return form_; }

 private:
  Form& form_;
  // Not owned here: addTab passes the page to the tab widget.
  QWidget* page_;
};

SSActiveTabs::SSActiveTabs(Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), ControlKind::SSActiveTabs, index, new QTabWidget, true),
      tabs_(static_cast<QTabWidget*>(Widget())) {
  InitColours(kColourButtonFace, kColourButtonText);
  // The signal also fires when code changes the selection, so SetSelectedTab raises Click if the
  // tab really changes.
  QObject::connect(tabs_, &QTabWidget::currentChanged, [this] { Dispatch(*this, "Click", Click); });
}

SSActiveTabs::~SSActiveTabs() = default;

int SSActiveTabs::AddTab(const std::string& caption) {
  auto* page = new QWidget;
  // The first tab becomes the selected one; that is no click of the user's
  // (the form is usually still being built).
  const QSignalBlocker quiet(tabs_);
  // Tabs are appended to both the widget and pages_, so the returned index serves for either: 0
  // for the first, 1 for the second. Page() depends on the two staying in step.
  int tab = tabs_->addTab(page, ToQt(caption));
  pages_.push_back(std::make_unique<TabPage>(Parent(), page));
  return tab;
}

int SSActiveTabs::TabCount() const { return tabs_->count(); }

Container& SSActiveTabs::Page(int tab) {
  // Negative values are refused before the cast to size_t, which would turn -1 into a huge index.
  if (tab < 0 || tab >= static_cast<int>(pages_.size())) throw RunTimeError(kErrSubscript, "Subscript out of range");
  return *pages_[static_cast<size_t>(tab)];
}

std::string SSActiveTabs::TabCaption(int tab) const { return FromQt(tabs_->tabText(tab)); }
void SSActiveTabs::SetTabCaption(int tab, const std::string& caption) { tabs_->setTabText(tab, ToQt(caption)); }
void SSActiveTabs::SetTabEnabled(int tab, bool enabled) { tabs_->setTabEnabled(tab, enabled); }
void SSActiveTabs::SetTabVisible(int tab, bool visible) { tabs_->setTabVisible(tab, visible); }
// Gives -1 while there are no tabs.
int SSActiveTabs::SelectedTab() const { return tabs_->currentIndex(); }

void SSActiveTabs::SetSelectedTab(int tab) {
  // Qt ignores an index out of range, so the check is what turns it into an error.
  if (tab < 0 || tab >= tabs_->count()) throw RunTimeError(kErrInvalidProperty, "Invalid property value");
  tabs_->setCurrentIndex(tab);
}

}  // namespace brev::forms
