/*
 * A static sleep called through an object: the calling thread pauses.
 */
#include <QThread>

void WaitsThroughAThreadObject() {
  QThread* thread = QThread::currentThread();
  thread->msleep(2000);
}
