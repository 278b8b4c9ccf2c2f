// A folder listed by its name: another folder may stand there by then.
#include <QDirIterator>
#include <QString>

int CountsByName(const QString& folder) {
  int count = 0;
  for (QDirIterator it(folder, QDir::Files); it.hasNext(); it.next()) ++count;
  return count;
}
