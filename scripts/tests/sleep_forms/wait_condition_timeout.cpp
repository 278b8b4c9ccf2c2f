#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

// A timed wait on a condition nothing wakes: two seconds pass.
void WaitsOnAConditionForATime() {
  QMutex mutex;
  QWaitCondition never_woken;
  QMutexLocker locked(&mutex);
  never_woken.wait(&mutex, 2000);
}
