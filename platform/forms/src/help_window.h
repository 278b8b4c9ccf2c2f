// The help window of the desktop UI services: the topics of one help file
// with its contents and its key-word index. One window at a time; a help
// call for another file loads that file into it.
#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "forms/help_file.h"

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;

namespace brev::forms {

class HelpWindow : public QWidget {
 public:
  HelpWindow();

  void Load(const std::string& path, HelpDocument document);
  const std::string& Path() const { return path_; }
  // The commands of ShowHelp: a topic by context number, the contents, the
  // index at a key word's beginning.
  void ShowContext(int context);
  void ShowContents();
  void ShowIndex(const std::string& keyword);
  // What the window shows instead of topics when the file cannot be read.
  void ShowProblem(const std::string& path, const std::string& problem);
  // Shows the window, usable beside the application-modal window that is
  // open, if any (F1 is asked for most in such windows).
  void ShowBesideModalWindow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowTopic(const HelpTopic& topic);
  // The topic of a key word, or the list of its topics when it has several.
  void ShowKeywordTopics(const std::vector<int>& contexts);
  void FilterIndex();
  void JoinWindow(QWidget* owner);
  void PlaceBeside(const QWidget& modal);

  std::string path_;
  HelpDocument document_;
  std::multimap<std::string, int> keywords_;  // upper-cased key word -> context
  QTabWidget* tabs_;
  QListWidget* contents_;
  QLineEdit* keyword_;
  QListWidget* index_;
  QTextBrowser* topic_;
  // The modal window this window belongs to while that is shown: a window
  // of its own would be blocked by it.
  QPointer<QWidget> owner_;
};

}  // namespace brev::forms
