// What the layout check's parts measure texts with, and how they quote them.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <string>

#include "forms/text1252.h"

namespace brev::forms::testing {

// Pixels a text or control may run over before it counts as cut: the
// rounding of twips and of the window frame's borders.
inline constexpr int kSlack = 2;

inline std::string Quoted(const QString& text) { return "\"" + FromQt(text) + "\""; }

// The text as a caption shows it: "&" marks the access key, "&&" stands for "&".
inline QString WithoutAccessMarks(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// The widest line of the text in that font.
inline int TextWidth(const QFont& font, const QString& text) {
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}
inline int TextWidth(const QWidget& widget, const QString& text) { return TextWidth(widget.font(), text); }

}  // namespace brev::forms::testing
