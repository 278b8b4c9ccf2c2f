/*
 * Strips access key marks in one pass; underline positions count in the shown text, so "Save &As"
 * gives "Save As" and position 5.
 */
#include "common_style_text.h"

namespace brev::forms {

MarkedText WithoutAccessKeyMarks(const QString& text, bool hide_marks) {
  MarkedText marked;
  marked.shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (++i == text.size()) break;
      if (text[i] != u'&' && !hide_marks) marked.underlined.push_back(static_cast<int>(marked.shown.size()));
    }
    marked.shown.append(text[i]);
  }
  return marked;
}

}  // namespace brev::forms
