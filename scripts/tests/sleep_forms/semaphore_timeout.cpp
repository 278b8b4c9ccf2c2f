#include <QSemaphore>

// A timed acquire of a semaphore nothing releases: two seconds pass.
bool WaitsOnASemaphoreForATime() {
  QSemaphore never_released;
  return never_released.tryAcquire(1, 2000);
}
