/*
 * Looks up a term's KWTH record and returns its category code or its description. Each call reads
 * the record again through ReadTerm, replacing the KWTH buffer, and a term that is not found gives
 * an empty string.
 */
#include "core/record_category.h"

#include <vector>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/record_layer.h"
#include "core/texts.h"
#include "core/unreachable_records.h"

namespace brev::core {
namespace {

// Reads the term's KWTH record into the buffer: true when found.
bool ReadTerm(const std::string& term) {
  core::ClearRecordBuffer(kKwth);
  core::SetField(KWTH_term, term);
  core::db_io_read(kKwth, 1, 0);
  return core::RecordFound(kKwth);
}

}  // namespace

std::string GetRecordCategoryId(const std::string& term) {
  if (!ReadTerm(term)) return "";
  return core::TrimRight(core::FieldText(KWTH_category_code));
}

std::string GetRecordCategoryCode(const std::string& term) { return GetRecordCategoryId(term); }

std::string GetRecordCategoryDesc(const std::string& term) {
  if (!ReadTerm(term)) return "";
  std::vector<core::FieldValue> lines;
  core::GetFieldArray(KWTH_description, lines);
  std::string description;
  for (const core::FieldValue& line : lines) {
    std::string text = core::Trim(core::ValueText(line));
    // Blank lines are skipped before the separator is added, so "Land", "" and "use" give "Land
    // use" with a single space.
    if (text.empty()) continue;
    if (!description.empty()) description += ' ';
    description += text;
  }
  return description;
}

}  // namespace brev::core
