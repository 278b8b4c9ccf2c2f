/*
 * Serves one-line cell layouts from two maps: OneLine searches the current generation, then the
 * previous one, and has LaidOut shape the text when both miss. A text that does not fit is stored
 * as a null pointer, so it is not measured again while kept.
 */
#include "cell_text_layouts.h"

#include <QHashFunctions>

namespace brev::forms {

size_t CellTextLayouts::KeyHash::operator()(const Key& key) const {
  return qHashMulti(0, key.text, key.font, key.width, key.alignment, key.direction);
}

std::unique_ptr<QTextLayout> CellTextLayouts::LaidOut(const Key& key, const QTextOption& option) {
  auto layout = std::make_unique<QTextLayout>(key.text, key.font);
  QTextOption one_line = option;
  one_line.setWrapMode(QTextOption::ManualWrap);
  layout->setTextOption(one_line);
  layout->setCacheEnabled(true);  // drawn from the glyphs shaped here, not shaped again
  layout->beginLayout();
  QTextLine line = layout->createLine();
  if (line.isValid()) {
    line.setLineWidth(key.width);
    line.setPosition(QPointF(0, 0));
  }
  // Without wrapping, a second line means the text holds a break; a text merely too long stays on
  // one line and is caught by its width below.
  const bool whole = line.isValid() && !layout->createLine().isValid();
  layout->endLayout();
  if (!whole || line.naturalTextWidth() > key.width) return nullptr;
  return layout;
}

// The layout stays owned here: callers should draw it at once, as a later call may drop its
// generation.
const QTextLayout* CellTextLayouts::OneLine(const QString& text, const QFont& font, int width,
                                            const QTextOption& option) {
  Key key{text, font, width, static_cast<int>(option.alignment()), static_cast<int>(option.textDirection())};
  if (auto found = current_.find(key); found != current_.end()) {
    ++kept_;
    return found->second.get();
  }
  if (current_.size() >= per_generation_) {
    previous_ = std::move(current_);
    // A moved-from map has no specified content, so it is emptied explicitly.
    current_.clear();
  }
  // Moves the map node itself, so the layout keeps its address.
  if (auto old = previous_.extract(key)) {
    ++kept_;
    return current_.insert(std::move(old)).position->second.get();
  }
  ++made_;
  std::unique_ptr<QTextLayout> layout = LaidOut(key, option);
  return current_.emplace(std::move(key), std::move(layout)).first->second.get();
}

}  // namespace brev::forms
