#include "core/data_dictionary.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/dictionary_fields.h"
#include "core/record_layer.h"
#include "core/show_message.h"
#include "dictionary_slots.h"
#include "layouts/schema.h"

namespace brev::core {

Date MaxKeyDate;
Date MinKeyDate;

namespace {

constexpr int kSecureComponentStore = 4;  // back-end type whose databases are templates

std::function<int()>& BackendTypeSource() {
  static std::function<int()> source;
  return source;
}

int16_t TypeCode(layouts::FieldType type) { return static_cast<int16_t>(type); }

// The field name of a row: its column name without the table prefix.
std::string_view FieldName(const layouts::FileLayout& file, const layouts::ColumnLayout& row) {
  std::string_view name = row.column;
  if (name.size() > file.table.size() && name.substr(0, file.table.size()) == file.table && name[file.table.size()] == '_')
    name.remove_prefix(file.table.size() + 1);
  return name;
}

}  // namespace

void SetBackendTypeSource(std::function<int()> source) { BackendTypeSource() = std::move(source); }

void InitDataDictionary() {
  int slot = 0;
  for (const layouts::FileLayout& file : layouts::AllFileLayouts()) {
    for (const layouts::ColumnLayout& row : file.columns) {
      if (row.use == layouts::FieldUse::ColumnOnly) continue;
      if (slot >= kDictionaryFieldCount) throw std::logic_error("more layout rows than dictionary fields");
      const DictionarySlot& target = kDictionarySlots[slot++];
      // The slots are generated from the same rows; a mismatch means the two
      // tables were edited apart.
      if (target.file_number != file.file_number || FieldName(file, row) != target.field)
        throw std::logic_error("dictionary field " + std::string(target.field) + " does not match its layout row " +
                               std::string(row.column));
      *target.descriptor = FieldDescriptor{row.offset,      row.length,        TypeCode(row.type),
                                           row.repeat,      file.file_number,  std::string(row.caption),
                                           row.flag1,       row.flag2};
    }
  }
  if (slot != kDictionaryFieldCount) throw std::logic_error("fewer layout rows than dictionary fields");

  // Without a source set, the back-end type is the record library's.
  const int backend = BackendTypeSource() ? BackendTypeSource()() : db_io_db_type();
  DB_directory.caption = backend == kSecureComponentStore ? "Template Directory" : "Data Directory";

  MaxKeyDate = Date{9999, 12, 31};
  MinKeyDate = Date{1755, 1, 1};
}

void CheckFieldDescriptor(const FieldDescriptor& field) {
  if (field.file_number == 0 && field.length == 0 && field.repeat_count == 0)
    ShowMessage("Field infomation structure not initialised", 0, "");
}

int DataDictionarySize() { return kDictionaryFieldCount; }

}  // namespace brev::core
