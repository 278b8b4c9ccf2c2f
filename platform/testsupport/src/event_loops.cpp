/*
 * Spins Qt's event loop: one helper ends its own run by a zero timer, the other awaits a quit.
 */
#include "testsupport/event_loops.h"

#include <QCoreApplication>
#include <QTimer>

namespace brev::testsupport {

void ForgetPendingQuit() {
  QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

int RunUntilQuit() { return QCoreApplication::exec(); }

}  // namespace brev::testsupport
