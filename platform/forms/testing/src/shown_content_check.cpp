#include "shown_content_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeView>

#include <cstdlib>
#include <algorithm>
#include <vector>

#include "layout_measures.h"

namespace brev::forms::testing {
namespace {

// How far the darkest or brightest pixel of a row must stand from the row's
// ground (in luminance, 0-255) for its text to be read: text in the
// palette's colours stands 120 or more away, grid lines and the frame of a
// pale ground less than 80.
constexpr int kReadableContrast = 110;

// The room an item view's cell leaves its text: the focus frame's margin and
// one pixel on each side.
int CellTextMargin(const QWidget& view) {
  return 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
}

int Luminance(QRgb pixel) { return (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000; }

// How far the picture's farthest pixel stands from its ground: the median
// luminance, as the ground covers most of a row (a style may shade it in a
// gradient, so no one colour need be the most frequent).
int ContrastToGround(const QImage& picture) {
  std::vector<int> luminances;
  luminances.reserve(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()));
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) luminances.push_back(Luminance(picture.pixel(x, y)));
  if (luminances.empty()) return 0;
  const auto middle = luminances.begin() + static_cast<std::ptrdiff_t>(luminances.size() / 2);
  std::nth_element(luminances.begin(), middle, luminances.end());
  const int ground = *middle;
  const auto [darkest, brightest] = std::minmax_element(luminances.begin(), luminances.end());
  return std::max(ground - *darkest, *brightest - ground);
}

// Whether every opaque pixel of the picture appears, as it is, somewhere in
// `shown` (drawn unscaled at a whole pixel, as a button draws its picture).
bool ShowsWhole(const QImage& shown, const QImage& picture) {
  std::vector<QPoint> opaque;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qAlpha(picture.pixel(x, y)) == 255) opaque.emplace_back(x, y);
  if (opaque.empty()) return true;
  for (int top = 0; top + picture.height() <= shown.height(); ++top)
    for (int left = 0; left + picture.width() <= shown.width(); ++left) {
      const bool same = std::all_of(opaque.begin(), opaque.end(), [&](const QPoint& p) {
        return (shown.pixel(left + p.x(), top + p.y()) & 0xFFFFFFu) == (picture.pixel(p) & 0xFFFFFFu);
      });
      if (same) return true;
    }
  return false;
}

// Free text (a title, an abstract) is cut at the column's end by design:
// the detail window shows it whole. Its first word, and a value of one word
// (a number, a date, a code), the column shows whole.
QString FirstWord(const QString& value) {
  const auto blank = value.indexOf(QLatin1Char(' '));
  return blank < 0 ? value : value.left(blank);
}

QFont CellFont(const QModelIndex& cell, const QWidget& view) {
  const QVariant font = cell.data(Qt::FontRole);
  return font.isValid() ? font.value<QFont>() : view.font();
}

}  // namespace

void CheckViewColumns(const std::string& name, const QTreeView& view, std::vector<std::string>& offences,
                      bool whole_values) {
  const auto shown_whole = [whole_values](const QString& value) { return whole_values ? value : FirstWord(value); };
  const QHeaderView& header = *view.header();
  const QAbstractItemModel* model = view.model();
  if (model == nullptr) return;
  const int margin = CellTextMargin(view);
  const int heading_margin = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  const QModelIndex root = view.rootIndex();
  for (int column = 0; column < model->columnCount(root); ++column) {
    const int width = header.sectionSize(column);
    // A column shut to nothing is hidden by design.
    if (header.isSectionHidden(column) || width <= 0) continue;
    const QString heading = model->headerData(column, Qt::Horizontal).toString();
    if (!view.isHeaderHidden() && !heading.trimmed().isEmpty()) {
      const int needed = TextWidth(header, heading) + heading_margin;
      if (needed > width + kSlack)
        offences.push_back(name + ": heading " + Quoted(heading) + " needs " + std::to_string(needed) +
                           " px, column " + std::to_string(column + 1) + " has " + std::to_string(width));
    }
    QString cut;
    int needed = 0;
    for (int row = 0; row < model->rowCount(root); ++row) {
      const QModelIndex cell = model->index(row, column, root);
      const QString value = cell.data().toString().trimmed();
      const int need = TextWidth(CellFont(cell, view), shown_whole(value)) + margin;
      if (need > width && need > needed) {
        needed = need;
        cut = value;
      }
    }
    // The list cuts a value that does not fit at once (it ends in an ellipsis).
    if (needed > 0) {
      offences.push_back(name + ": column " + std::to_string(column + 1) + " " + Quoted(heading) + " has " +
                         std::to_string(width) + " px, its value " + Quoted(cut) + " needs " + std::to_string(needed) +
                         (shown_whole(cut) == cut ? "" : " for its first word"));
    }
  }
}

void CheckColumnsInView(const std::string& name, const QTreeView& view, std::vector<std::string>& offences) {
  const QHeaderView& header = *view.header();
  const int room = view.viewport()->width();
  for (int column = 0; column < header.count(); ++column) {
    const int width = header.sectionSize(column);
    if (header.isSectionHidden(column) || width <= 0) continue;
    const int left = header.sectionViewportPosition(column);
    if (left >= 0 && left + width <= room + kSlack) continue;
    const QString heading = view.model() != nullptr ? view.model()->headerData(column, Qt::Horizontal).toString()
                                                    : QString();
    offences.push_back(name + ": column " + std::to_string(column + 1) + " " + Quoted(heading) + " lies from " +
                       std::to_string(left) + " to " + std::to_string(left + width) + " px, its view shows 0 to " +
                       std::to_string(room));
  }
}

void CheckComboTexts(const std::string& name, const QComboBox& combo, std::vector<std::string>& offences) {
  const QString text = combo.currentText();
  if (!text.trimmed().isEmpty()) {
    int room = 0;
    // The box's field keeps a margin of two pixels each side of its text.
    if (const QLineEdit* edit = combo.lineEdit()) {
      const QMargins margins = edit->textMargins();
      room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
    } else {
      QStyleOptionComboBox option;
      option.initFrom(&combo);
      option.frame = combo.hasFrame();
      room = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo).width() - 4;
    }
    const int needed = TextWidth(combo, text);
    if (needed > room + kSlack)
      offences.push_back(name + ": text " + Quoted(text) + " needs " + std::to_string(needed) + " px, its field has " +
                         std::to_string(room));
  }
  // A list that the style opens as a menu is as wide as its entries already.
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.editable = combo.isEditable();
  if (combo.style()->styleHint(QStyle::SH_ComboBox_Popup, &option, &combo) != 0) return;
  const QAbstractItemView& view = *combo.view();
  const bool scrolls = combo.count() > combo.maxVisibleItems();
  const int list_room = std::max(combo.width(), view.minimumWidth()) - 2 * combo.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &combo) -
                        (scrolls ? combo.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &combo) : 0);
  const int margin = CellTextMargin(view);
  QString widest;
  int needed = 0;
  for (int i = 0; i < combo.count(); ++i) {
    const int need = TextWidth(view, combo.itemText(i)) + margin;
    if (need > needed) {
      needed = need;
      widest = combo.itemText(i);
    }
  }
  if (needed > list_room + kSlack)
    offences.push_back(name + ": entry " + Quoted(widest) + " needs " + std::to_string(needed) + " px, its list has " +
                       std::to_string(list_room));
}

void CheckSelectedRowReadable(const std::string& name, const QAbstractItemView& view,
                              std::vector<std::string>& offences) {
  const QAbstractItemModel* model = view.model();
  const QItemSelectionModel* selection = view.selectionModel();
  const QModelIndex current = view.currentIndex();
  if (model == nullptr || selection == nullptr || !current.isValid() || !view.isEnabled()) return;
  QRect row;
  bool has_text = false;
  for (int column = 0; column < model->columnCount(current.parent()); ++column) {
    const QModelIndex cell = model->index(current.row(), column, current.parent());
    const QRect place = view.visualRect(cell);
    if (!selection->isSelected(cell) || place.isEmpty()) continue;
    has_text = has_text || !cell.data().toString().trimmed().isEmpty();
    row |= place;
  }
  row &= view.viewport()->rect();
  if (!has_text || row.isEmpty()) return;
  const QImage shown = const_cast<QWidget*>(view.viewport())->grab(row).toImage();
  const int contrast = ContrastToGround(shown);
  if (contrast < kReadableContrast)
    offences.push_back(name + ": the selected row " + std::to_string(current.row() + 1) +
                       " shows no text on its ground (contrast " + std::to_string(contrast) + ")");
}

void CheckButtonPicture(const std::string& name, const QAbstractButton& button, std::vector<std::string>& offences) {
  if (button.icon().isNull() || !button.isEnabled()) return;
  const QSize size = button.iconSize();
  const QImage picture = button.icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage shown = const_cast<QAbstractButton&>(button).grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const std::string measures = std::to_string(picture.width()) + "x" + std::to_string(picture.height());
  if (!ShowsWhole(shown, picture)) offences.push_back(name + ": its picture (" + measures + ") shows only in part");
  // The caption goes below the picture.
  const QString caption = WithoutAccessMarks(button.text());
  if (caption.trimmed().isEmpty()) return;
  const int frame = 2 * button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
  const int needed = picture.height() + QFontMetrics(button.font()).height() + frame;
  if (needed > button.height() + kSlack)
    offences.push_back(name + ": picture (" + measures + ") and caption " + Quoted(caption) + " need " +
                       std::to_string(needed) + " px in height, has " + std::to_string(button.height()));
}

}  // namespace brev::forms::testing
