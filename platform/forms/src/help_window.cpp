#include "help_window.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "forms/text1252.h"

namespace brev::forms {

namespace {
constexpr int kContextRole = Qt::UserRole;
constexpr int kIndexTab = 1;

std::vector<int> ContextsOf(const QListWidgetItem& item) {
  std::vector<int> contexts;
  for (const QVariant& context : item.data(kContextRole).toList()) contexts.push_back(context.toInt());
  return contexts;
}
}  // namespace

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
  // A topic shows on a click, and as in any help viewer on Enter or a
  // double-click (the lists' activation).
  const auto show_listed_topic = [this](QListWidgetItem* item) {
    if (const HelpTopic* topic = document_.Topic(item->data(kContextRole).toInt())) ShowTopic(*topic);
  };
  QObject::connect(contents_, &QListWidget::itemClicked, show_listed_topic);
  QObject::connect(contents_, &QListWidget::itemActivated, show_listed_topic);
  const auto show_key_word = [this](QListWidgetItem* item) { ShowKeywordTopics(ContextsOf(*item)); };
  QObject::connect(index_, &QListWidget::itemClicked, show_key_word);
  QObject::connect(index_, &QListWidget::itemActivated, show_key_word);
  QObject::connect(keyword_, &QLineEdit::textChanged, [this] { FilterIndex(); });
  // Enter in the key word box shows the key word chosen in the list, else
  // the first that begins with the text.
  QObject::connect(keyword_, &QLineEdit::returnPressed, [this] {
    QListWidgetItem* item = index_->currentItem() != nullptr ? index_->currentItem() : index_->item(0);
    if (item == nullptr) return;
    index_->setCurrentItem(item);
    ShowKeywordTopics(ContextsOf(*item));
  });
  // The index is looked up by typing: the key word box takes the keys as
  // soon as its tab is chosen.
  QObject::connect(tabs_, &QTabWidget::currentChanged, [this](int tab) {
    if (tab == kIndexTab) keyword_->setFocus(Qt::TabFocusReason);
  });
  // A key word of several topics lists them as links.
  topic_->setOpenLinks(false);
  QObject::connect(topic_, &QTextBrowser::anchorClicked, [this](const QUrl& link) {
    if (const HelpTopic* topic = document_.Topic(link.fragment().toInt())) ShowTopic(*topic);
  });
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
  tabs_->setCurrentIndex(kIndexTab);
  keyword_->setText(ToQt(keyword));
  keyword_->setFocus();
  // A key word the user gave in full goes straight to its topics.
  const auto [first, last] = keywords_.equal_range(ToQt(keyword).toUpper().toStdString());
  std::vector<int> contexts;
  for (auto it = first; it != last; ++it) contexts.push_back(it->second);
  if (!keyword.empty() && !contexts.empty()) ShowKeywordTopics(contexts);
}

void HelpWindow::ShowKeywordTopics(const std::vector<int>& contexts) {
  if (contexts.size() == 1) {
    if (const HelpTopic* topic = document_.Topic(contexts.front())) ShowTopic(*topic);
    return;
  }
  QString html = "<h3>Topics found</h3>";
  for (int context : contexts)
    if (const HelpTopic* topic = document_.Topic(context))
      html += QString("<p><a href=\"#%1\">%2</a></p>").arg(context).arg(ToQt(topic->title).toHtmlEscaped());
  topic_->setHtml(html);
}

// The index lists the key words that begin with what the user typed, in
// alphabetical order without regard to case, each once with the topics
// that give it.
void HelpWindow::FilterIndex() {
  index_->clear();
  const QString start = keyword_->text();
  std::vector<std::pair<QString, QVariantList>> entries;
  for (const HelpTopic& topic : document_.topics)
    for (const std::string& text : topic.keywords) {
      const QString keyword = ToQt(text);
      if (!keyword.startsWith(start, Qt::CaseInsensitive)) continue;
      auto same = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
        return QString::compare(entry.first, keyword, Qt::CaseInsensitive) == 0;
      });
      if (same == entries.end()) same = entries.insert(entries.end(), {keyword, {}});
      if (!same->second.contains(topic.context)) same->second.append(topic.context);
    }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
  });
  for (const auto& [keyword, contexts] : entries) {
    auto* item = new QListWidgetItem(keyword, index_);
    item->setData(kContextRole, contexts);
  }
}

void HelpWindow::ShowBesideModalWindow() {
  QWidget* modal = QApplication::activeModalWidget();
  const bool placed = isVisible();
  JoinWindow(modal);
  if (modal != nullptr && !placed) PlaceBeside(*modal);
  show();
  raise();
  activateWindow();
}

// A window stays usable beside an application-modal window only as a
// window of that one. It leaves it when that is hidden (before the modal
// window goes), for the modal window open below it, if any.
void HelpWindow::JoinWindow(QWidget* owner) {
  if (owner == this || owner == owner_.data()) return;
  if (owner_) owner_->removeEventFilter(this);
  owner_ = owner;
  if (owner_) owner_->installEventFilter(this);
  // A window shown before keeps its place; one never shown has none yet
  // (its geometry would put its frame above the screen's top edge).
  const bool shown = isVisible();
  const QRect place = geometry();
  setParent(owner, windowFlags() | Qt::Window);
  if (shown) {
    setGeometry(place);
    show();
  }
}

// Beside the modal window, right of it or else left of it, where the whole
// frame lies on its screen; where neither side has room the window manager
// places the window as it places a new one. The frame's margins are the
// modal window's, which the window manager framed alike.
void HelpWindow::PlaceBeside(const QWidget& modal) {
  const QScreen* screen = modal.screen();
  if (screen == nullptr) return;
  const QRect room = screen->availableGeometry();
  const QRect modal_frame = modal.frameGeometry();
  const QMargins margins(modal.geometry().left() - modal_frame.left(), modal.geometry().top() - modal_frame.top(),
                         modal_frame.right() - modal.geometry().right(), modal_frame.bottom() - modal.geometry().bottom());
  const QSize frame = size().grownBy(margins);
  const int top = std::clamp(modal_frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height()));
  for (const int left : {modal_frame.right() + 1, modal_frame.left() - frame.width()}) {
    const QRect beside(QPoint(left, top), frame);
    if (room.contains(beside)) {
      move(beside.topLeft());  // a window's position is its frame's
      return;
    }
  }
}

// Escape, which none of the window's boxes and lists takes, closes the
// window as it closes the programs' dialogs.
void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == owner_.data() && event->type() == QEvent::Hide) {
    QWidget* below = QApplication::activeModalWidget();
    JoinWindow(below == watched ? nullptr : below);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace brev::forms
