// Laid-out texts of list cells kept across paints.
//
// A list's pages repeat many cell texts (dates, locations, categories), and a
// cell painted again (a page turned, a row selected, the window uncovered)
// lays out the same text in the same cell as before. Laying a text out
// shapes each of its characters, the most of a cell's paint; the layouts
// kept here are drawn again without it.
//
// A layout is keyed by all that it reads: the text, the font, the line's
// width and the text option's alignment and direction. It is one line laid
// out as the common style lays a cell's text out (no wrapping, the glyphs
// kept for drawing); a text that does not lay out whole on one line of that
// width is kept as not fitting, without its layout.
//
// Two generations are kept: a layout used is moved into the current one, and
// when that is full, the previous generation is dropped and the current one
// takes its place. Texts of the pages shown lately stay; one-off texts go.
#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <memory>
#include <unordered_map>

namespace brev::forms {

class CellTextLayouts {
 public:
  explicit CellTextLayouts(size_t per_generation = 512) : per_generation_(per_generation) {}

  // The layout of `text` on one line `width` wide, or null when it does not
  // fit there whole (more than a line, or wider than `width`).
  const QTextLayout* OneLine(const QString& text, const QFont& font, int width, const QTextOption& option);

  // Layouts given from those kept, and layouts made (tests show which way a
  // paint took).
  long long Kept() const { return kept_; }
  long long Made() const { return made_; }

 private:
  struct Key {
    QString text;
    QFont font;
    int width;
    int alignment;
    int direction;
    bool operator==(const Key& other) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  using Generation = std::unordered_map<Key, std::unique_ptr<QTextLayout>, KeyHash>;

  static std::unique_ptr<QTextLayout> LaidOut(const Key& key, const QTextOption& option);

  size_t per_generation_;
  Generation current_, previous_;
  long long kept_ = 0;
  long long made_ = 0;
};

}  // namespace brev::forms
