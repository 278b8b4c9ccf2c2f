// The help window of the desktop UI services: the topics of one help file
// with its contents and its key-word index. One window at a time; a help
// call for another file loads that file into it.
#pragma once

#include <QWidget>

#include <map>
#include <string>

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

 private:
  void ShowTopic(const HelpTopic& topic);
  void FilterIndex();

  std::string path_;
  HelpDocument document_;
  std::multimap<std::string, int> keywords_;  // upper-cased key word -> context
  QTabWidget* tabs_;
  QListWidget* contents_;
  QLineEdit* keyword_;
  QListWidget* index_;
  QTextBrowser* topic_;
};

}  // namespace brev::forms
