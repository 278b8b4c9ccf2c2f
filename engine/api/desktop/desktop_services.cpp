#include "engine/api/desktop/desktop_services.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>
#include <string>

#include "codepage/codepage.h"
#include "engine/api/desktop/x_file_drag.h"
#include "engine/api/host_extras.h"

namespace brev::engine {
namespace {

void Put_On_Clipboard(const char* oem_text, int32_t length) {
  const std::string oem(oem_text, static_cast<std::size_t>(length < 0 ? 0 : length));
  const std::string utf8 = codepage::Cp1252ToUtf8(codepage::OemToAnsi(oem));
  QApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

// The drag runs on the engine's objects (x_file_drag.h). The window it
// began in saw the button go down but, the pointer being the drag's, not
// come up: it is told so once the drag is over.
void Drag_File(const Ombrel_Drag_Objects* objects) {
  const QPointF pressed_at = QCursor::pos();
  QPointer<QWindow> pressed_in = QGuiApplication::topLevelAt(pressed_at.toPoint());
  if (!Run_X_File_Drag(*objects) || pressed_in.isNull()) return;
  QCoreApplication::postEvent(pressed_in, new QMouseEvent(QEvent::MouseButtonRelease, pressed_in->mapFromGlobal(pressed_at),
                                                          pressed_at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

}  // namespace

void Use_Desktop_Services() { ::Set_Desktop_Services(&Put_On_Clipboard, &Drag_File); }

}  // namespace brev::engine
