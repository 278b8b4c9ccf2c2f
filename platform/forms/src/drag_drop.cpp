/*
 * Carries a control through a Qt drag as a decimal number under a private MIME type. Building the
 * payload enters the source in a table that lasts as long as the program; the receiving side looks
 * the number up there and gets the control back only while its liveness token holds.
 */
#include "forms/drag_drop.h"

#include <QByteArray>
#include <QDrag>
#include <QMimeData>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "forms/control.h"
#include "control_drag.h"

namespace brev::forms {

namespace {

constexpr char kMimeType[] = "application/x-brev-control";

// Sources are named by a number, never by an address: a payload that names a
// control that is gone finds nothing.
struct Source {
  Control* control;
  std::weak_ptr<const void> alive;
};
std::map<uint64_t, Source>& Sources() {
  static std::map<uint64_t, Source> sources;
  return sources;
}
uint64_t g_last_id = 0;

uint64_t IdOf(const Control& source) {
  auto& sources = Sources();
  for (auto it = sources.begin(); it != sources.end();) {
    // Tested before the address: a new control may lie where a destroyed one lay, and would
    // otherwise take over its number, so that an old payload would name the wrong control.
    if (it->second.alive.expired()) {
      it = sources.erase(it);
    } else if (it->second.control == &source) {
      return it->first;
    } else {
      ++it;
    }
  }
  sources[++g_last_id] = {const_cast<Control*>(&source), source.Liveness()};
  return g_last_id;
}

}  // namespace

QMimeData* NewDragData(const Control& source) {
  auto* data = new QMimeData;
  data->setData(kMimeType, QByteArray::number(static_cast<qulonglong>(IdOf(source))));
  return data;
}

Control* DraggedControl(const QMimeData* data) {
  if (data == nullptr || !data->hasFormat(kMimeType)) return nullptr;
  bool ok = false;
  const uint64_t id = data->data(kMimeType).toULongLong(&ok);
  if (!ok) return nullptr;
  auto found = Sources().find(id);
  if (found == Sources().end() || found->second.alive.expired()) return nullptr;
  return found->second.control;
}

void RunDrag(Control& source) {
  QWidget* widget = source.Widget();
  if (widget == nullptr) return;
  auto* drag = new QDrag(widget);
  // The drag takes ownership of the data.
  drag->setMimeData(NewDragData(source));
  drag->exec(Qt::MoveAction | Qt::CopyAction);
}

}  // namespace brev::forms
