#include "engine/api/desktop/desktop_services.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>
#include <string>

#include <optional>
#include <vector>

#include "codepage/codepage.h"
#include "engine/api/desktop/drop_targets.h"
#include "engine/api/host_extras.h"
#include "engine/query/stores/file_drop.h"
#include "filedrag/x_file_drag.h"

namespace brev::engine {
namespace {

// The engine's drop objects as the desktop's drag asks them: the keys as
// the drop source's MK_ flags, the data object's formats under the names the
// desktop knows them by, and its file drop as the desktop's list of URLs.
class Engine_Drag_Source final : public filedrag::DragSource {
 public:
  explicit Engine_Drag_Source(const Ombrel_Drag_Objects& objects) : objects_(objects) {}

  filedrag::DragStep Step(bool escape_pressed, const filedrag::HeldKeys& held) override {
    const std::int32_t answer =
        objects_.query_continue_drag(objects_.objects, escape_pressed ? -1 : 0, Key_State(held));
    if (answer == drop::kDrop) return filedrag::DragStep::kDrop;
    return answer == drop::kCancel ? filedrag::DragStep::kCancel : filedrag::DragStep::kGoOn;
  }

  bool ShowsDesktopCursor(bool copies) override {
    return objects_.give_feedback(objects_.objects, copies ? drop::kEffectCopy : drop::kEffectNone) ==
           drop::kDefaultCursors;
  }

  // The formats the enumerator lists, in its order.
  std::vector<std::string> Targets() override {
    std::uint16_t formats[16] = {};
    const std::int32_t count = objects_.offered_formats(objects_.objects, formats, 16);
    std::vector<std::string> targets;
    for (std::int32_t k = 0; k < count; ++k)
      for (const std::string& name : x_drop::Targets_Of_Format(formats[k])) targets.push_back(name);
    return targets;
  }

  // The data as a target names it, as the data object serves it; nothing for
  // a format the data object refuses.
  std::optional<std::string> Data(const std::string& target) override {
    const std::uint16_t format = x_drop::Format_Of_Target(target);
    if (objects_.query_get_data(objects_.objects, format, drop::kGlobalMedium) != drop::kOk) return std::nullopt;
    std::int32_t size = 0;
    if (objects_.get_data(objects_.objects, format, drop::kGlobalMedium, nullptr, &size) != drop::kOk || size <= 0)
      return std::nullopt;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(size));
    if (objects_.get_data(objects_.objects, format, drop::kGlobalMedium, block.data(), &size) != drop::kOk)
      return std::nullopt;
    // The file drop is the one format the desktop hands over.
    if (format != drop::kFileDropFormat) return std::nullopt;
    return x_drop::Uri_List(block);
  }

 private:
  static std::uint32_t Key_State(const filedrag::HeldKeys& held) {
    std::uint32_t state = 0;
    if (held.left_button) state |= drop::kLeftButton;
    if (held.middle_button) state |= drop::kMiddleButton;
    if (held.right_button) state |= drop::kRightButton;
    if (held.shift) state |= drop::kShiftKey;
    if (held.control) state |= drop::kControlKey;
    if (held.alt) state |= drop::kAltKey;
    return state;
  }

  const Ombrel_Drag_Objects& objects_;
};

void Put_On_Clipboard(const char* oem_text, int32_t length) {
  const std::string oem(oem_text, static_cast<std::size_t>(length < 0 ? 0 : length));
  const std::string utf8 = codepage::Cp1252ToUtf8(codepage::OemToAnsi(oem));
  QApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

// The drag runs on the engine's objects (filedrag/x_file_drag.h). The
// window it began in saw the button go down but, the pointer being the
// drag's, not come up: it is told so once the drag is over.
void Drag_File(const Ombrel_Drag_Objects* objects) {
  const QPointF pressed_at = QCursor::pos();
  QPointer<QWindow> pressed_in = QGuiApplication::topLevelAt(pressed_at.toPoint());
  Engine_Drag_Source source(*objects);
  if (!filedrag::RunXFileDrag(source) || pressed_in.isNull()) return;
  QCoreApplication::postEvent(pressed_in, new QMouseEvent(QEvent::MouseButtonRelease, pressed_in->mapFromGlobal(pressed_at),
                                                          pressed_at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

}  // namespace

void Use_Desktop_Services() { ::Set_Desktop_Services(&Put_On_Clipboard, &Drag_File); }

}  // namespace brev::engine
