/*
 * Carries the host's PDF viewer calls into the bound module through one template, Forward. Each
 * export packs its arguments into a lambda that takes the module's entries; Forward opens the
 * export frame, binds the module and then runs the lambda. The message buffer stays with the frame
 * and is not handed to the module, while other pointers go through as the host gave them.
 */
#include "engine/api/pdf_viewer_exports.h"

#include "engine/frame/export_call.h"
#include "engine/readers/sources/pdf_module.h"

namespace brev::engine {
namespace {

// The module's function of the export's name, inside the export frame.
template <class Call>
auto Forward(char* message_buffer, Call call) {
  // The type comes from the lambda without a call, since decltype does not evaluate its operand,
  // so the entries are not read before the module is bound. The braces make the answer 0 until the
  // frame's body assigns it.
  decltype(call(PDF_Module())) result{};
  Export_Call(message_buffer, [&] {
    // Binding has to precede the read of PDF_Module() below. It runs in each export, so the host
    // needs no opening call.
    Bind_PDF_Module();
    result = call(PDF_Module());
  });
  return result;
}

}  // namespace
}  // namespace brev::engine

using brev::engine::Forward;
using brev::engine::PdfModuleEntries;

extern "C" int32_t PDF_Create_Viewer(int32_t host_window, uint8_t* installed, char* message_buffer) {
  return Forward(message_buffer, [&](const PdfModuleEntries& m) { return m.PDF_Create_Viewer(host_window, installed); });
}

extern "C" int32_t PDF_Show_Document(int32_t viewer_window, int16_t document, uint8_t* sent, uint8_t* has_previous,
                                     uint8_t* has_next, char* message_buffer) {
  // Capturing by reference is enough because Forward runs the lambda before it returns.
  return Forward(message_buffer, [&](const PdfModuleEntries& m) {
    return m.PDF_Show_Document(viewer_window, document, sent, has_previous, has_next);
  });
}

extern "C" int32_t PDF_Show_Unfound_Document(int32_t viewer_window, const char* path, char* message_buffer) {
  return Forward(message_buffer,
                 [&](const PdfModuleEntries& m) { return m.PDF_Show_Unfound_Document(viewer_window, path); });
}

extern "C" int32_t PDF_Nav_Next_Hit(int32_t viewer_window, uint8_t* has_previous, uint8_t* has_next,
                                    char* message_buffer) {
  return Forward(message_buffer,
                 [&](const PdfModuleEntries& m) { return m.PDF_Nav_Next_Hit(viewer_window, has_previous, has_next); });
}

extern "C" int32_t PDF_Nav_Prev_Hit(int32_t viewer_window, uint8_t* has_previous, uint8_t* has_next,
                                    char* message_buffer) {
  return Forward(message_buffer,
                 [&](const PdfModuleEntries& m) { return m.PDF_Nav_Prev_Hit(viewer_window, has_previous, has_next); });
}

extern "C" int32_t PDF_Exec_Command(int32_t viewer_window, int32_t command, intptr_t unused1, intptr_t unused2,
                                    char* message_buffer) {
  return Forward(message_buffer, [&](const PdfModuleEntries& m) {
    return m.PDF_Exec_Command(viewer_window, command, unused1, unused2);
  });
}

extern "C" void PDF_Destroy_Viewer(int32_t viewer_window, char* message_buffer) {
  // The lambda answers a 0 that is dropped: Forward declares a variable of the lambda's return
  // type, and a void one would not compile.
  Forward(message_buffer, [&](const PdfModuleEntries& m) {
    m.PDF_Destroy_Viewer(viewer_window);
    return 0;
  });
}

extern "C" int32_t PDF_Get_Highlight_XML(int16_t document, char* destination, int32_t* length, char* message_buffer) {
  return Forward(message_buffer,
                 [&](const PdfModuleEntries& m) { return m.PDF_Get_Highlight_XML(document, destination, length); });
}

extern "C" int32_t PDF_Get_Acrobat_Path(char* destination, int32_t* length, char* message_buffer) {
  return Forward(message_buffer, [&](const PdfModuleEntries& m) { return m.PDF_Get_Acrobat_Path(destination, length); });
}

extern "C" int32_t PDF_Install_Acrobat_PlugIn(char* message_buffer) {
  return Forward(message_buffer, [&](const PdfModuleEntries& m) { return m.PDF_Install_Acrobat_PlugIn(); });
}
