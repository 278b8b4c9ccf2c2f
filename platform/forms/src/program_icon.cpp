/*
 * Draws the program's icon in code, a light bold letter on a dark rounded square, anew at each of
 * four sizes so that the icon has a picture made for each.
 */
#include "forms/program_icon.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace brev::forms {

namespace {

QPixmap IconPicture(int side) {
  QPixmap picture(side, side);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // The half pixel keeps the smoothed edge inside the picture: at side 16 the square runs from 0.5
  // to 15.5, its corners rounded by about 2.7.
  shape.addRoundedRect(QRectF(0.5, 0.5, side - 1, side - 1), side / 6.0, side / 6.0);
  painter.fillPath(shape, QColor(0x1A, 0x3A, 0x5C));
  QFont font("DejaVu Sans");
  font.setPixelSize(side * 3 / 4);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0xC0, 0xFF, 0xFF));
  painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("B"));
  return picture;
}

}  // namespace

QIcon ProgramIcon() {
  QIcon icon;
  for (int side : {16, 24, 32, 48}) icon.addPixmap(IconPicture(side));
  return icon;
}

}  // namespace brev::forms
