// Multiplex code 108: whether documents of a format can be shown converted to
// HTML. That needs the HTML export filter library, looked for once per
// instance in the engine folder's VIEWER32 subfolder and then in the engine
// folder itself, under the rule for outside libraries (KVHTML.DLL is
// libkvhtml.so).
#include <filesystem>
#include <optional>

#include "engine/api/api_services.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/host_path.h"
#include "engine/frame/multiplex.h"
#include "engine/frame/outside_library.h"
#include "engine/readers/frame/format_tables.h"

namespace brev::engine {
namespace {

constexpr char kHtmlExportFilter[] = "KVHTML.DLL";

struct Html_Export_Filter : StatePart<Html_Export_Filter> {
  std::optional<bool> found;  // unset until the first question
};

bool Html_Export_Filter_Found() {
  Html_Export_Filter& filter = State().Part<Html_Export_Filter>();
  if (!filter.found) {
    const std::filesystem::path in_engine = Outside_Library_File(kHtmlExportFilter);
    const std::string in_viewer = Host_Path(State().engine_folder + "VIEWER32\\" + in_engine.filename().string());
    std::error_code error;
    filter.found =
        std::filesystem::is_regular_file(in_viewer, error) || std::filesystem::is_regular_file(in_engine, error);
  }
  return *filter.found;
}

bool Html_Convertible(intptr_t ordinal) {
  // Plain-text and HTML documents are shown as they are.
  if (ordinal == format::kAscii || ordinal == format::kSource || ordinal == format::kHtml || ordinal < 0 ||
      ordinal > 255)
    return false;
  return Html_Export_Filter_Found() && Is_Viewer_Format(static_cast<std::uint8_t>(ordinal));
}

}  // namespace

void Register_HTML_Export_Code() {
  Register_Multiplex_Code(108, [](intptr_t* p1, intptr_t* p2) {
    if (p2) *p2 = p1 != nullptr && Html_Convertible(*p1) ? -1 : 0;
  });
}

}  // namespace brev::engine
