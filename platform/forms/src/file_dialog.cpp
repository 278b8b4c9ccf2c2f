#include "file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QTreeView>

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

void ShowDetailColumnsWhole(QFileDialog& dialog) {
  for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
    auto* files = qobject_cast<QFileSystemModel*>(view->model());
    if (files == nullptr) continue;
    // Each folder's entries come in the background: the columns are fitted
    // once they are there, the name taking what the others leave.
    const auto fit = [view] {
      QHeaderView& header = *view->header();
      int others = 0;
      for (int column = 1; column < header.count(); ++column) {
        view->resizeColumnToContents(column);
        if (!header.isSectionHidden(column)) others += header.sectionSize(column);
      }
      const int room = view->viewport()->width() - others;
      if (room > header.sectionSize(0)) header.resizeSection(0, room);
    };
    QObject::connect(files, &QFileSystemModel::directoryLoaded, view, fit);
    fit();
  }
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
