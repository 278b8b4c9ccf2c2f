#include "file_dialog.h"

#include <algorithm>

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include "forms/component_controls.h"
#include "forms/text1252.h"
#include "forms/desktop_ui_services.h"
#include "forms/window_title.h"
#include "paths/paths.h"

namespace brev::forms {

FileNameRules FileNameRulesOf(int flags) {
  FileNameRules rules;
  rules.ask_create = (flags & cdlOFNCreatePrompt) != 0;
  // The create question lets a new name through after all.
  rules.must_exist = (flags & cdlOFNFileMustExist) != 0 && !rules.ask_create;
  rules.ask_overwrite = (flags & cdlOFNOverwritePrompt) != 0;
  rules.several = (flags & cdlOFNAllowMultiselect) != 0;
  return rules;
}

void SetUpFileDialog(QFileDialog& dialog, const FileDialogRequest& request, const FileNameRules& rules) {
  dialog.setWindowTitle(ToQt(request.title));
  dialog.setFileMode(rules.several      ? QFileDialog::ExistingFiles
                     : rules.must_exist ? QFileDialog::ExistingFile
                                        : QFileDialog::AnyFile);
  // A name that need not exist is typed in as in a save dialog; Qt's own
  // overwrite question is asked only where the flags want it.
  dialog.setAcceptMode(rules.several || rules.must_exist ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !rules.ask_overwrite);
  const QStringList filters = ToQt(QtNameFilters(request.filter)).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    if (request.filter_index >= 1 && request.filter_index <= filters.size())
      dialog.selectNameFilter(filters[request.filter_index - 1]);
  }
  // A folder of the programs' path form ("C:\\OUT\\") is a folder of this
  // machine: the dialog itself would start in the working folder instead.
  const std::string folder = request.initial_dir.empty() || request.initial_dir.front() == '/'
                                 ? request.initial_dir
                                 : paths::ToPosix(request.initial_dir);
  if (!folder.empty()) dialog.setDirectory(ToQt(folder));
  const QString name = ToQt(request.file_name);
  // A pattern ("*.*") stands for no name.
  if (!name.isEmpty() && !name.contains(QLatin1Char('*'))) dialog.selectFile(name);
}

namespace {

// Fits the columns of a dialog's list of files in detail: the columns after
// the name to their contents, and the name to what they leave of the list's
// view, so that every column lies in view. Where the names need more, the
// dialog is first widened as far as its screen allows. It fits again once a
// folder's entries are there (they come in the background), when the dialog
// shows, and whenever the view changes its width (a scroll bar, the user
// resizing the dialog); only the first two widen it, so that a user who
// narrows the dialog keeps it narrow. A dialog it widened is kept wholly on
// its screen, frame and title bar included, once the window system has
// placed it: a wider dialog grows to the right of where it stood, and its
// frame, not known before the window system framed it, adds to its width.
class DetailColumnsFitter : public QObject {
 public:
  DetailColumnsFitter(QFileDialog& dialog, QTreeView& view) : QObject(&view), dialog_(dialog), view_(view) {
    if (auto* files = qobject_cast<QFileSystemModel*>(view.model()))
      QObject::connect(files, &QFileSystemModel::directoryLoaded, this, [this] { Fit(view_.isVisible()); });
    view.viewport()->installEventFilter(this);
    dialog.installEventFilter(this);
    Fit(false);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == view_.viewport() && event->type() == QEvent::Resize) Fit(false);
    // Laid out once shown: its view's width is the one the user sees.
    if (watched == &dialog_ && event->type() == QEvent::Show)
      QTimer::singleShot(0, this, [this] { Fit(view_.isVisible()); });
    if (watched == &dialog_ && placing_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
      QTimer::singleShot(0, this, [this] { KeepOnScreen(); });
    if (watched == &dialog_ && event->type() == QEvent::Hide) placing_ = false;
    return false;
  }

 private:
  void Fit(bool widen) {
    QHeaderView& header = *view_.header();
    int others = 0;
    for (int column = 1; column < header.count(); ++column) {
      if (header.isSectionHidden(column)) continue;
      view_.resizeColumnToContents(column);
      others += header.sectionSize(column);
    }
    // The widest name shown (the item view's own measure, which the tree view keeps protected).
    const int names = std::max(static_cast<const QAbstractItemView&>(view_).sizeHintForColumn(0),
                               header.sectionSizeHint(0));
    if (const int short_by = names - (view_.viewport()->width() - others); widen && short_by > 0) {
      const QScreen* screen = dialog_.screen();
      const QMargins frame = FrameMargins();
      const int spare =
          screen != nullptr ? screen->availableGeometry().width() - dialog_.width() - frame.left() - frame.right() : 0;
      // The view's Resize fits the columns again, at once or once the
      // window system has resized the dialog.
      if (const int grow = std::min(short_by, spare); grow > 0) {
        placing_ = true;
        dialog_.resize(dialog_.width() + grow, dialog_.height());
        KeepOnScreen();
      }
    }
    header.resizeSection(0, std::max(view_.viewport()->width() - others, header.minimumSectionSize()));
  }

  // The margins of the window system's frame around the dialog: its own
  // once it is framed, until then those of the window it belongs to, framed
  // alike.
  QMargins FrameMargins() const {
    const auto margins_of = [](const QWidget& window) {
      const QRect frame = window.frameGeometry(), inner = window.geometry();
      return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                      frame.bottom() - inner.bottom());
    };
    const QMargins own = margins_of(dialog_);
    return own.isNull() && dialog_.parentWidget() != nullptr ? margins_of(*dialog_.parentWidget()->window()) : own;
  }

  // Moves the widened dialog's frame into its screen's available area (and
  // narrows it by what its frame adds beyond that area's width). Done once
  // the window system has framed the dialog where the frame fits already.
  void KeepOnScreen() {
    const QScreen* screen = dialog_.screen();
    if (!placing_ || screen == nullptr || !dialog_.isVisible()) return;
    const QRect area = screen->availableGeometry();
    QRect frame = dialog_.geometry().marginsAdded(FrameMargins());
    if (const int over = frame.width() - area.width(); over > 0) {
      dialog_.resize(dialog_.width() - over, dialog_.height());
      frame.setWidth(area.width());
    }
    const QPoint inside(std::clamp(frame.x(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)),
                        std::clamp(frame.y(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
    if (inside != frame.topLeft()) {
      // The frame's place: the dialog's own is not always its frame's.
      if (QWindow* window = dialog_.windowHandle())
        window->setFramePosition(inside);
      else
        dialog_.move(inside);
    } else if (dialog_.frameGeometry() != dialog_.geometry()) {
      placing_ = false;  // framed, and wholly on its screen
    }
  }

  QFileDialog& dialog_;
  QTreeView& view_;
  bool placing_ = false;  // widened, and not yet seen framed and wholly on its screen
};

}  // namespace

void ShowDetailColumnsWhole(QFileDialog& dialog) {
  for (QTreeView* view : dialog.findChildren<QTreeView*>())
    if (qobject_cast<QFileSystemModel*>(view->model()) != nullptr) new DetailColumnsFitter(dialog, *view);
}

std::optional<QStringList> RunFileDialog(QWidget* parent, const FileDialogRequest& request, bool save) {
  FileNameRules rules = FileNameRulesOf(request.flags);
  if (save) rules.must_exist = rules.several = false;
  QFileDialog dialog(parent);
  SetUpFileDialog(dialog, request, rules);
  ShowDetailColumnsWhole(dialog);
  KeepMessageTitlesShown(dialog);
  // Without a title of the caller's the dialog says what it does, as the
  // common dialog does, rather than showing the program's name: one that
  // takes a new name saves, as its button says.
  if (request.title.empty())
    dialog.setWindowTitle(dialog.acceptMode() == QFileDialog::AcceptSave ? QStringLiteral("Save As")
                                                                          : QStringLiteral("Open"));
  while (dialog.exec() == QDialog::Accepted) {
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) continue;
    if (rules.ask_create && !QFileInfo::exists(chosen.front())) {
      QMessageBox question(QMessageBox::Question, dialog.windowTitle(),
                           QFileInfo(chosen.front()).fileName() +
                               QStringLiteral("\nThis file does not exist.\nCreate the file?"),
                           QMessageBox::Yes | QMessageBox::No, &dialog);
      KeepTitleShown(question);
      if (question.exec() != QMessageBox::Yes) continue;
    }
    return chosen;
  }
  return std::nullopt;
}

}  // namespace brev::forms
