/*
 * Keeps the open database's field definitions in memory and moves them to and from a text file of
 * three-line records. Install_Field_Store_Operations hands out lambdas that work on the one
 * FieldTable in the engine state, with definitions numbered from 1. Load_Field_File fills that
 * table and remembers the full file name, which saving and reloading use until Free_Field_Table
 * clears it.
 */
#include "engine/query/stores/field_store.h"

#include <vector>

#include "engine/frame/code_pages.h"
#include "engine/frame/database_state.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/errors.h"
#include "engine/frame/files.h"
#include "engine/frame/short_strings.h"
#include "engine/frame/store_files.h"
#include "engine/query/find/field_definitions.h"

namespace brev::engine {
namespace {

constexpr std::int16_t kErrorFileRead = 2026;

struct FieldTable : StatePart<FieldTable> {
  // Set by a load, an add or Ensure_Field_Table. While it is false, Save_Field_File writes
  // nothing.
  bool exists = false;
  std::vector<Field_Definition> definitions;
  std::string file_name;  // the full name found at the first load
};

FieldTable& Fields() { return State().Part<FieldTable>(); }

// Splits at LF and drops one CR before it. A final line end adds no line: "A", CR LF, CR LF gives
// "A" and one empty line.
std::vector<std::string> Text_Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}

std::string Field_File_Name() {
  const FieldTable& table = Fields();
  if (!table.file_name.empty()) return table.file_name;
  return Database().database_folder + "TARQ.FLD";
}

}  // namespace

void Install_Field_Store_Operations() {
  Field_Definition_Operations& fields = Field_Definitions();
  fields.Ensure_Field_Table = [] { Fields().exists = true; };
  fields.Count = [] { return static_cast<std::int32_t>(Fields().definitions.size()); };
  fields.Get = [](std::int32_t n) { return Fields().definitions.at(static_cast<std::size_t>(n - 1)); };
  fields.Set = [](std::int32_t n, const Field_Definition& d) { Fields().definitions.at(static_cast<std::size_t>(n - 1)) = d; };
  fields.Add = [](const Field_Definition& d) {
    FieldTable& table = Fields();
    table.exists = true;
    table.definitions.push_back(d);
    return static_cast<std::int32_t>(table.definitions.size());
  };
  // n must be in 1..Count; the definitions after it move down one number.
  fields.Delete = [](std::int32_t n) {
    auto& definitions = Fields().definitions;
    definitions.erase(definitions.begin() + (n - 1));
  };
  fields.Save_Field_File = [] { Save_Field_File(); };
  fields.Reload_Field_File = [] {
    // Copied before the table is freed, because freeing clears the remembered name and the default
    // name would be used instead.
    const std::string name = Field_File_Name();
    Free_Field_Table();
    Load_Field_File(name);
  };
  Store_Neighbours().Load_Field_File = [](const std::string& name) { Load_Field_File(name); };
}

void Load_Field_File(const std::string& file_name) {
  std::string found = file_name;
  if (found.empty() || !File_Exists(found)) {
    // Nothing is cleared before a file is found, so a failed search leaves the table as it was.
    if (!Search_File("TARQ.FLD", found)) return;
  }
  FieldTable& table = Fields();
  table.exists = true;
  table.definitions.clear();
  table.file_name = Expand_File_Name(found);
  std::string bytes;
  if (!Read_File_Contents(table.file_name, bytes)) {
    Raise_Error(kErrorFileRead, table.file_name);
    return;
  }
  const std::vector<std::string> lines = Text_Lines(bytes);
  for (std::size_t i = 0; i < lines.size() && !Aborted(); ++i) {
    const std::string name = Trim_Blanks(lines[i]);
    if (name.empty()) continue;
    Field_Definition definition;
    definition.name = Upper_Case_String(name).substr(0, 20);
    // Labels are taken by position and not trimmed, so an empty one counts: the lines "title",
    // "TI:", "", "" give TITLE with start label "TI:" and no end label, and the fourth line is
    // passed over as the separator.
    if (i + 1 < lines.size()) definition.start_label = lines[++i].substr(0, 40);
    if (i + 1 < lines.size()) definition.end_label = lines[++i].substr(0, 40);
    table.definitions.push_back(std::move(definition));
  }
}

void Save_Field_File() {
  const FieldTable& table = Fields();
  if (!table.exists) return;
  std::string out;
  for (const Field_Definition& d : table.definitions) {
    // Without its name line the record would be misread on loading: the blank line is skipped and
    // the start label taken for the name.
    if (d.name.empty()) continue;
    out += d.name + "\r\n" + d.start_label + "\r\n" + d.end_label + "\r\n\r\n";
  }
  const std::string name = Field_File_Name();
  if (!Replace_File_Contents(name, out)) Raise_Error(kErrorInterrupted, "Error writing " + name);
}

void Free_Field_Table() {
  FieldTable& table = Fields();
  table.exists = false;
  table.definitions.clear();
  table.file_name.clear();
}

}  // namespace brev::engine
