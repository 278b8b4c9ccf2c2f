#include "core/data_dictionary.h"

#include <string>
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

}  // namespace

void SetBackendTypeSource(std::function<int()> source) { BackendTypeSource() = std::move(source); }

void InitDataDictionary() {
  // The slots are made from these rows, in this order, when the program is
  // built (programcore/tool/dictionary_fields_tool.cpp).
  const DictionarySlot* slot = kDictionarySlots;
  for (const layouts::FileLayout& file : layouts::AllFileLayouts()) {
    for (const layouts::ColumnLayout& row : file.columns) {
      if (row.use == layouts::FieldUse::ColumnOnly) continue;
      *(slot++)->descriptor = FieldDescriptor{row.offset,      row.length,        TypeCode(row.type),
                                              row.repeat,      file.file_number,  std::string(row.caption),
                                              row.flag1,       row.flag2};
    }
  }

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
