/*
 * Filters Qt's messages: one known warning is dropped, the others go to the handler that was there
 * before.
 */
#include "forms/qt_notices.h"

#include <QString>
#include <QtGlobal>

namespace brev::forms {

namespace {

QtMessageHandler g_qt_handler = nullptr;

void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  g_qt_handler(type, context, message);
}

}  // namespace

void PassOnQtNotices() {
  // Installed twice, PassOn would be returned as the earlier handler and call itself without end.
  if (g_qt_handler != nullptr) return;
  g_qt_handler = qInstallMessageHandler(PassOn);
}

}  // namespace brev::forms
