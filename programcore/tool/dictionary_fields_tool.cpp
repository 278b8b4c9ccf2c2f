// Writes the data dictionary's named descriptors from the layout rows, one per
// row that is a field (every row but a column-only one), named
// <file code>_<field> (the field: the row's column name after the table name
// and "_"; a code several files share, PL, takes each file's number):
//   core/dictionary_fields.h   the descriptors' declarations, and for rows
//                              numbered from 1 under one name (title1 …
//                              title4) a table of them in order, named
//                              <file code>_<name>_rows;
//   dictionary_fields.cpp      their definitions and the slot table, in the
//                              order InitDataDictionary walks the rows;
//   dictionary_slots.h         the slot table's declaration.
// The build runs it whenever the layouts change (programcore/CMakeLists.txt).
//
//   dictionary_fields_tool <folder>     writes the three files under <folder>
//
// A row whose column does not begin with its table's name, or two rows making
// one name, are refused.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "layouts/schema.h"

namespace {

using namespace brev::layouts;

struct DictionaryField {
  int file_number;
  std::string field;  // the row's field name
  std::string name;   // the descriptor's name
};

// Fields of one file numbered 1, 2 … under one name: <name>1 starts a run when
// <name>2 follows, and the run takes each next number there is. Unnamed rows
// (x<offset>) make no run.
struct FieldRun {
  std::string name;                // the table's name
  std::vector<std::string> fields;  // the descriptors' names, in order
};

std::vector<FieldRun> FieldRuns(const std::vector<DictionaryField>& fields, const std::set<std::string>& names) {
  std::vector<FieldRun> runs;
  for (const DictionaryField& field : fields) {
    const std::string& own = field.field;
    if (own.size() < 2 || own.back() != '1' || (own[own.size() - 2] >= '0' && own[own.size() - 2] <= '9')) continue;
    if (own[0] == 'x' && own[1] >= '0' && own[1] <= '9') continue;
    const std::string base = field.name.substr(0, field.name.size() - 1);
    FieldRun run{base + "_rows", {field.name}};
    for (int n = 2; names.count(base + std::to_string(n)); ++n) run.fields.push_back(base + std::to_string(n));
    if (run.fields.size() < 2) continue;
    if (names.count(run.name)) throw std::runtime_error("a field is named " + run.name + " like a table of rows");
    runs.push_back(std::move(run));
  }
  return runs;
}

std::string NameCode(const FileLayout& file) {
  int files_with_code = 0;
  for (const FileLayout& other : AllFileLayouts()) files_with_code += other.code == file.code;
  return std::string(file.code) + (files_with_code > 1 ? std::to_string(file.file_number) : "");
}

std::vector<DictionaryField> DictionaryFields() {
  std::vector<DictionaryField> fields;
  std::set<std::string> names;
  for (const FileLayout& file : AllFileLayouts()) {
    const std::string prefix = std::string(file.table) + "_";
    for (const ColumnLayout& row : file.columns) {
      if (row.use == FieldUse::ColumnOnly) continue;
      if (!row.column.starts_with(prefix) || row.column.size() == prefix.size())
        throw std::runtime_error("column " + std::string(row.column) + " does not begin with " + prefix);
      std::string field(row.column.substr(prefix.size()));
      std::string name = NameCode(file) + "_" + field;
      if (!names.insert(name).second) throw std::runtime_error("two fields named " + name);
      fields.push_back({file.file_number, std::move(field), std::move(name)});
    }
  }
  return fields;
}

constexpr char kMadeBy[] =
    "// Made at build time from the record layouts (platform/layouts/*.cpp) by\n"
    "// programcore/tool/dictionary_fields_tool.cpp: a field is added or renamed in\n"
    "// its layout row, never here.\n";

std::string FieldsHeader(const std::vector<DictionaryField>& fields, const std::vector<FieldRun>& runs) {
  std::string text =
      "// The named descriptors of the data dictionary, one per field of every laid-out\n"
      "// file: <file code>_<field>, with the picking-list blocks as PL18, PL27 and PL28.\n"
      "// InitDataDictionary fills them.\n" +
      std::string(kMadeBy) +
      "#pragma once\n"
      "\n"
      "#include \"core/data_dictionary.h\"\n"
      "\n"
      "namespace brev::core {\n"
      "\n";
  for (const DictionaryField& field : fields) text += "extern FieldDescriptor " + field.name + ";\n";
  text += "\n// Rows numbered from 1 under one name, in order.\n";
  for (const FieldRun& run : runs) {
    text += "inline constexpr const FieldDescriptor* " + run.name + "[] = {";
    for (size_t i = 0; i < run.fields.size(); ++i) text += (i ? ", &" : "&") + run.fields[i];
    text += "};\n";
  }
  return text + "\n}  // namespace brev::core\n";
}

std::string FieldsSource(const std::vector<DictionaryField>& fields) {
  std::string text = std::string(kMadeBy) +
                     "#include \"core/dictionary_fields.h\"\n"
                     "\n"
                     "#include \"dictionary_slots.h\"\n"
                     "\n"
                     "namespace brev::core {\n"
                     "\n";
  for (const DictionaryField& field : fields) text += "FieldDescriptor " + field.name + ";\n";
  text += "\n// In the order InitDataDictionary walks the layouts: files by number, fields by row.\n"
          "const DictionarySlot kDictionarySlots[" + std::to_string(fields.size()) + "] = {\n";
  for (const DictionaryField& field : fields)
    text += "    {" + std::to_string(field.file_number) + ", \"" + field.field + "\", &" + field.name + "},\n";
  return text + "};\n\n}  // namespace brev::core\n";
}

std::string SlotsHeader(const std::vector<DictionaryField>& fields) {
  return "// The named descriptors in the order the layout rows that fill them are\n"
         "// walked: files by number, rows in table order, column-only rows skipped.\n" +
         std::string(kMadeBy) +
         "#pragma once\n"
         "\n"
         "#include <cstdint>\n"
         "\n"
         "#include \"core/data_dictionary.h\"\n"
         "\n"
         "namespace brev::core {\n"
         "\n"
         "inline constexpr int kDictionaryFieldCount = " + std::to_string(fields.size()) + ";\n"
         "\n"
         "struct DictionarySlot {\n"
         "  int16_t file_number;\n"
         "  const char* field;  // the row's field name: its column name after the table prefix\n"
         "  FieldDescriptor* descriptor;\n"
         "};\n"
         "\n"
         "extern const DictionarySlot kDictionarySlots[kDictionaryFieldCount];\n"
         "\n"
         "}  // namespace brev::core\n";
}

void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dictionary_fields_tool <folder>\n";
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    const std::vector<DictionaryField> fields = DictionaryFields();
    std::set<std::string> names;
    for (const DictionaryField& field : fields) names.insert(field.name);
    Write(folder / "include" / "core" / "dictionary_fields.h", FieldsHeader(fields, FieldRuns(fields, names)));
    Write(folder / "dictionary_fields.cpp", FieldsSource(fields));
    Write(folder / "dictionary_slots.h", SlotsHeader(fields));
  } catch (const std::exception& error) {
    std::cerr << "dictionary_fields_tool: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
