/*
 * Picks the desktop's documents folder if it exists as a directory, else the home folder, as a
 * Windows-1252 string.
 */
#include "reports/documents_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "forms/text1252.h"

namespace brev::reports {

std::string DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return forms::FromQt(!documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath());
}

}  // namespace brev::reports
