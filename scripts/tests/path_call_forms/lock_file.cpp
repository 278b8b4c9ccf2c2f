// A lock file made by name beside the file it guards.
#include <QLockFile>
#include <QString>

bool LocksByName(const QString& guarded) {
  QLockFile lock(guarded + QStringLiteral(".lock"));
  return lock.tryLock(0);
}
