#include "engine/api/desktop/desktop_services.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <string>

#include "codepage/codepage.h"
#include "engine/api/host_extras.h"
#include "paths/paths.h"

namespace brev::engine {
namespace {

Drag_Executor& Executor() {
  static Drag_Executor executor = [](QDrag& drag, Qt::DropAction action) { drag.exec(action, action); };
  return executor;
}

void Put_On_Clipboard(const char* oem_text, int32_t length) {
  const std::string oem(oem_text, static_cast<std::size_t>(length < 0 ? 0 : length));
  const std::string utf8 = codepage::Cp1252ToUtf8(codepage::OemToAnsi(oem));
  QApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void Drag_File(const char* file_name) {
  QWidget* source = QApplication::activeWindow();
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(QString::fromStdString(paths::ToPosix(file_name)))});
  QDrag drag(source != nullptr ? static_cast<QObject*>(source) : static_cast<QObject*>(qApp));
  drag.setMimeData(data);
  Executor()(drag, Qt::CopyAction);
}

}  // namespace

void Use_Desktop_Services() { ::Set_Desktop_Services(&Put_On_Clipboard, &Drag_File); }

Drag_Executor Set_Drag_Executor(Drag_Executor executor) {
  Drag_Executor previous = Executor();
  Executor() = std::move(executor);
  return previous;
}

}  // namespace brev::engine
