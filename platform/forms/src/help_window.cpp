#include "help_window.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "forms/text1252.h"

namespace brev::forms {

namespace {
constexpr int kContextRole = Qt::UserRole;
}

HelpWindow::HelpWindow()
    : tabs_(new QTabWidget),
      contents_(new QListWidget),
      keyword_(new QLineEdit),
      index_(new QListWidget),
      topic_(new QTextBrowser) {
  setObjectName("HelpWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  contents_->setObjectName("HelpContents");
  keyword_->setObjectName("HelpKeyword");
  index_->setObjectName("HelpIndex");
  topic_->setObjectName("HelpTopic");
  auto* index_page = new QWidget;
  auto* index_layout = new QVBoxLayout(index_page);
  index_layout->addWidget(keyword_);
  index_layout->addWidget(index_);
  tabs_->addTab(contents_, "Contents");
  tabs_->addTab(index_page, "Index");
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addWidget(topic_, 2);
  resize(720, 480);
  auto show_item = [this](QListWidgetItem* item) {
    if (const HelpTopic* topic = document_.Topic(item->data(kContextRole).toInt())) ShowTopic(*topic);
  };
  QObject::connect(contents_, &QListWidget::itemClicked, show_item);
  QObject::connect(index_, &QListWidget::itemClicked, show_item);
  QObject::connect(keyword_, &QLineEdit::textChanged, [this] { FilterIndex(); });
}

void HelpWindow::Load(const std::string& path, HelpDocument document) {
  path_ = path;
  document_ = std::move(document);
  setWindowTitle(ToQt(document_.title.empty() ? "Help" : document_.title));
  contents_->clear();
  keywords_.clear();
  for (const HelpTopic& topic : document_.topics) {
    auto* item = new QListWidgetItem(ToQt(topic.title), contents_);
    item->setData(kContextRole, topic.context);
    for (const std::string& keyword : topic.keywords) keywords_.emplace(ToQt(keyword).toUpper().toStdString(), topic.context);
  }
  FilterIndex();
}

void HelpWindow::ShowProblem(const std::string& path, const std::string& problem) {
  path_.clear();
  document_ = {};
  contents_->clear();
  index_->clear();
  setWindowTitle("Help");
  topic_->setPlainText(ToQt("The help file " + path + " cannot be shown: " + problem + "."));
}

void HelpWindow::ShowTopic(const HelpTopic& topic) {
  QString html = "<h3>" + ToQt(topic.title).toHtmlEscaped() + "</h3>";
  for (const QString& paragraph : ToQt(topic.text).split("\n\n", Qt::SkipEmptyParts))
    html += "<p>" + paragraph.toHtmlEscaped() + "</p>";
  topic_->setHtml(html);
}

void HelpWindow::ShowContext(int context) {
  // Topics are numbered from 1: context 0 is a window's "no topic of its
  // own", which opens the contents.
  if (context == 0) return ShowContents();
  tabs_->setCurrentIndex(0);
  if (const HelpTopic* topic = document_.Topic(context)) {
    ShowTopic(*topic);
    for (int row = 0; row < contents_->count(); ++row)
      if (contents_->item(row)->data(kContextRole).toInt() == context) contents_->setCurrentRow(row);
  } else {
    topic_->setPlainText(QString("This help file has no topic with the context number %1.").arg(context));
  }
}

void HelpWindow::ShowContents() {
  tabs_->setCurrentIndex(0);
  if (!document_.topics.empty()) ShowContext(document_.topics.front().context);
}

void HelpWindow::ShowIndex(const std::string& keyword) {
  tabs_->setCurrentIndex(1);
  keyword_->setText(ToQt(keyword));
  keyword_->setFocus();
  // A key word the user gave in full goes straight to its topic.
  const auto exact = keywords_.find(ToQt(keyword).toUpper().toStdString());
  if (!keyword.empty() && exact != keywords_.end())
    if (const HelpTopic* topic = document_.Topic(exact->second)) ShowTopic(*topic);
}

// The index lists the key words that begin with what the user typed, in
// alphabetical order without regard to case.
void HelpWindow::FilterIndex() {
  index_->clear();
  const QString start = keyword_->text();
  std::vector<std::pair<QString, int>> entries;
  for (const HelpTopic& topic : document_.topics)
    for (const std::string& keyword : topic.keywords)
      if (ToQt(keyword).startsWith(start, Qt::CaseInsensitive)) entries.emplace_back(ToQt(keyword), topic.context);
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
  });
  for (const auto& [keyword, context] : entries) {
    auto* item = new QListWidgetItem(keyword, index_);
    item->setData(kContextRole, context);
  }
}

}  // namespace brev::forms
