/*
 * Registers a font file with Qt for this process and returns its family names in UTF-8.
 */
#include "forms/font_files.h"

#include <QFile>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace brev::forms {

std::vector<std::string> AddFontFile(const std::string& posix_path) {
  std::vector<std::string> families;
  const int id = QFontDatabase::addApplicationFont(QFile::decodeName(posix_path.c_str()));
  // Qt gives -1 when loading fails; the list stays empty.
  if (id < 0) return families;
  for (const QString& family : QFontDatabase::applicationFontFamilies(id)) families.push_back(family.toStdString());
  return families;
}

}  // namespace brev::forms
