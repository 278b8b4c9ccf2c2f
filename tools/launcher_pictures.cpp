// Draws the launcher's pictures once into a folder (launcher/pictures in the
// source tree, where they are kept): for each of the 28 module buttons a grey
// picture (module not running) and a hot one (running, or under the mouse),
// greyNN.png and hotNN.png by module index; the splash window's picture and
// the about box's title picture.
//
//   launcher_pictures FOLDER
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <array>
#include <cstdio>
#include <string>

namespace {

// The two letters on each module's button, by module index.
constexpr std::array<const char*, 28> kMarks = {"Se", "PL", "Rp", "Wr", "Rs", "FM", "DM", "Bc", "Dm", "Fm",
                                                "BM", "Bv", "Rt", "Ac", "Lt", "Df", "Cd", "Ix", "Us", "Db",
                                                "Pu", "Au", "Lb", "Th", "FN", "DN", "Cf", "CD"};
// The colour of each group (Active, Inactive, Workflow, Admin) by module index.
QColor GroupColour(int index) {
  if (index <= 9) return QColor(0x2E, 0x7D, 0x32);
  if (index <= 12) return QColor(0x6D, 0x4C, 0x41);
  if (index <= 15) return QColor(0x15, 0x65, 0xC0);
  return QColor(0xC6, 0x28, 0x28);
}

QImage ButtonPicture(int index, bool hot) {
  constexpr int kSide = 32;
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor base = hot ? GroupColour(index) : QColor(0x80, 0x80, 0x80);
  QLinearGradient ground(0, 0, 0, kSide);
  ground.setColorAt(0, base.lighter(hot ? 150 : 130));
  ground.setColorAt(1, base);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(1.5, 1.5, kSide - 3, kSide - 3), 6, 6);
  painter.fillPath(shape, ground);
  painter.setPen(QPen(base.darker(160), 1.5));
  painter.drawPath(shape);
  QFont font("DejaVu Sans");
  font.setPixelSize(13);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(hot ? QColor(Qt::white) : QColor(0xE8, 0xE8, 0xE8));
  painter.drawText(QRect(0, 0, kSide, kSide), Qt::AlignCenter, QString::fromLatin1(kMarks[static_cast<size_t>(index)]));
  return image;
}

// The splash window's picture (5745 x 4860 twips): a flat band at the top
// for the labels, which have the band's colour as their ground.
QImage SplashPicture() {
  QImage image(383, 324, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRect(0, 0, 383, 100), QColor(0x1A, 0x3A, 0x5C));
  QLinearGradient ground(0, 100, 0, 324);
  ground.setColorAt(0, QColor(0x1A, 0x3A, 0x5C));
  ground.setColorAt(1, QColor(0x0B, 0x1A, 0x2B));
  painter.fillRect(QRect(0, 100, 383, 224), ground);
  painter.setPen(QPen(QColor(0xC0, 0xFF, 0xFF, 60), 1));
  // Shelves of boxes, the records the system keeps.
  for (int shelf = 0; shelf < 3; ++shelf) {
    const int y = 170 + shelf * 45;
    painter.drawLine(20, y + 36, 363, y + 36);
    for (int box = 0; box < 9; ++box) painter.drawRect(24 + box * 38, y + 6, 32, 30);
  }
  return image;
}

// The about box's title: the product name on a band (5745 twips wide).
QImage AboutTitlePicture() {
  QImage image(383, 50, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient ground(0, 0, 383, 0);
  ground.setColorAt(0, QColor(0x1A, 0x3A, 0x5C));
  ground.setColorAt(1, QColor(0x3C, 0x6E, 0x9E));
  painter.fillRect(image.rect(), ground);
  QFont font("DejaVu Sans");
  font.setPixelSize(26);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(QColor(0xC0, 0xFF, 0xFF));
  painter.drawText(QRect(16, 0, 360, 50), Qt::AlignVCenter | Qt::AlignLeft, "Brevant");
  return image;
}

bool Save(const QImage& image, const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  if (image.save(QString::fromStdString(path), "PNG")) return true;
  std::fprintf(stderr, "launcher_pictures: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: launcher_pictures FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const std::string folder = argv[1];
  bool saved = true;
  for (int index = 0; index < static_cast<int>(kMarks.size()); ++index) {
    char number[4];
    std::snprintf(number, sizeof number, "%02d", index);
    saved &= Save(ButtonPicture(index, false), folder, std::string("grey") + number + ".png");
    saved &= Save(ButtonPicture(index, true), folder, std::string("hot") + number + ".png");
  }
  saved &= Save(SplashPicture(), folder, "splash.png");
  saved &= Save(AboutTitlePicture(), folder, "about_title.png");
  return saved ? 0 : 1;
}
