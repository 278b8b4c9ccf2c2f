// What the forms' own text drawing (list cells, labels, buttons) needs to know
// before it draws a text the way the style would: whether the style is one
// whose text drawing is the common style's, whether a text lays out as one
// line, and how access key marks show.
#pragma once

#include <QString>
#include <QStyle>
#include <vector>

namespace brev::forms {

// The styles whose item and text drawing is the common style's. A style
// derived from them (a proxy, a style sheet) may draw otherwise and is left
// to itself.
inline bool IsStyleClass(const QStyle& style, const char* class_name) {
  return qstrcmp(style.metaObject()->className(), class_name) == 0;
}
inline bool DrawsTextAsTheCommonStyle(const QStyle& style) {
  return IsStyleClass(style, "QFusionStyle") || IsStyleClass(style, "QWindowsStyle");
}

// Text that lays out on one line: no line or paragraph break, tab or other
// control character (Qt's text drawing turns these into breaks or spaces, and
// U+009C separates the length variants of a text).
inline bool PlainOneLine(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator)
      return false;
  return true;
}

// A caption's shown text as Qt's text drawing shows a text with access key
// marks: each "&" is dropped, "&&" shows one "&", a last "&" is dropped; the
// character after a single "&" is underlined unless `hide_marks`.
struct MarkedText {
  QString shown;
  std::vector<int> underlined;
};
MarkedText WithoutAccessKeyMarks(const QString& text, bool hide_marks);

}  // namespace brev::forms
