// What the forms' own text drawing (list cells, labels) needs to know before
// it draws a text the way the style would: whether the style is one whose
// text drawing is the common style's, and whether a text lays out as one line.
#pragma once

#include <QString>
#include <QStyle>

namespace brev::forms {

// The styles whose item and text drawing is the common style's. A style
// derived from them (a proxy, a style sheet) may draw otherwise and is left
// to itself.
inline bool DrawsTextAsTheCommonStyle(const QStyle& style) {
  const char* name = style.metaObject()->className();
  return qstrcmp(name, "QFusionStyle") == 0 || qstrcmp(name, "QWindowsStyle") == 0;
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

}  // namespace brev::forms
