// Tab stops of list and text boxes are given in dialog units: a quarter of
// the average width of the font's letters (internal to the runtime).
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <vector>

namespace brev::forms {

inline QList<qreal> TabStopPixels(const QFont& font, const std::vector<int>& dialog_units) {
  QFontMetricsF metrics(font);
  const qreal average =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
  QList<qreal> stops;
  for (int units : dialog_units) stops.append(units * average / 4.0);
  return stops;
}

}  // namespace brev::forms
