// A settings file read and written by its name.
#include <QSettings>
#include <QString>

void RemembersInAFile(const QString& file) {
  QSettings settings(file, QSettings::IniFormat);
  settings.setValue(QStringLiteral("last"), 1);
}
