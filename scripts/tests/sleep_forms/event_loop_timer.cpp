/*
 * An event loop that runs until a timer quits it, two seconds on.
 */
#include <QEventLoop>
#include <QTimer>

void WaitsOnAnEventLoopThatATimerEnds() {
  QEventLoop loop;
  QTimer::singleShot(2000, &loop, &QEventLoop::quit);
  loop.exec();
}
