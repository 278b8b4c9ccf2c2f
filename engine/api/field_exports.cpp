// The Field_ exports: definitions read, set, saved and reloaded through the
// field store's operations.
#include <cstring>

#include "engine/frame/code_pages.h"
#include "engine/frame/export_call.h"
#include "engine/frame/short_strings.h"
#include "engine/query/find/field_definitions.h"

namespace brev::engine {
namespace {

// Turns host requests into calls on one shared set of field operations, in which a hook that is
// not set is skipped or ends the request. Text coming in is cut and upper-cased before it is
// stored, and text going out is cut and ended with a zero, so a host needs 21 bytes for a name and
// 41 for each label. Field_Set changes definitions by number, while Field_Save and Field_Undo hand
// over to the file hooks.
void Copy_Out(char* buffer, const std::string& text) {
  if (buffer == nullptr) return;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
}

std::string Field_Text(const char* text, std::size_t limit) {
  // The limit is applied before the upper-casing, and a null text counts as empty, which Field_Set
  // takes as a wish to delete when it is the name.
  return Upper_Case_String(std::string(Cut_Short(text ? text : "")).substr(0, limit));
}

// An export's frame around work on the field store's operations.
template <class Work>
void Field_Export_Call(char* message_buffer, Work work) {
  Export_Call(message_buffer, [&] { work(Field_Definitions()); });
}

}  // namespace
}  // namespace brev::engine

using namespace brev::engine;

extern "C" void Field_Get(int16_t n, char* name, char* line1, char* line2, char* message_buffer) {
  Field_Export_Call(message_buffer, [&](Field_Definition_Operations& fields) {
    if (fields.Ensure_Field_Table) fields.Ensure_Field_Table();
    // The name is emptied before the range check, so a number outside 1 to Count leaves an empty
    // name as the sign that nothing was read.
    Copy_Out(name, "");
    if (!fields.Count || !fields.Get || n < 1 || n > fields.Count()) return;
    const Field_Definition definition = fields.Get(n);
    Copy_Out(name, definition.name.substr(0, 20));
    Copy_Out(line1, definition.start_label.substr(0, 40));
    Copy_Out(line2, definition.end_label.substr(0, 40));
  });
}

extern "C" void Field_Set(int32_t number, const char* name, const char* line1, const char* line2, char* message_buffer) {
  Field_Export_Call(message_buffer, [&](Field_Definition_Operations& fields) {
    if (!fields.Count || !fields.Set || !fields.Add || !fields.Delete) return;
    // Only the low 16 bits count, read as signed: 65535 becomes -1 and is refused below, 65536
    // becomes 0 and adds a definition.
    std::int32_t n = static_cast<std::int16_t>(number & 0xFFFF);
    const Field_Definition definition{Field_Text(name, 20), Field_Text(line1, 40), Field_Text(line2, 40)};
    if (n == 0) {
      if (fields.Ensure_Field_Table) fields.Ensure_Field_Table();
      n = fields.Add(Field_Definition{});
    }
    // A number outside the definitions is refused.
    if (n < 1 || n > fields.Count()) return;
    // An empty name deletes the definition, even one just added for number 0.
    if (definition.name.empty()) fields.Delete(n);
    else fields.Set(n, definition);
  });
}

extern "C" void Field_Save(char* message_buffer) {
  Field_Export_Call(message_buffer, [](Field_Definition_Operations& fields) {
    if (fields.Save_Field_File) fields.Save_Field_File();
  });
}

extern "C" void Field_Undo(char* message_buffer) {
  Field_Export_Call(message_buffer, [](Field_Definition_Operations& fields) {
    if (fields.Reload_Field_File) fields.Reload_Field_File();
  });
}
