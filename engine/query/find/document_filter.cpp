/*
 * Decides whether a document passes a find's filter, by comparing the name and date in its
 * catalogue record with lists of text items and two date limits. Setting a filter upper-cases its
 * texts, works out whether it is active and clears the remembered document. A test then reads the
 * record through a reader function, applies the conditions until one fails, and stores the answer
 * in the filter, so testing changes the filter.
 */
#include "engine/query/find/document_filter.h"

#include "engine/frame/code_pages.h"
#include "engine/frame/database_open.h"
#include "engine/frame/doc_catalogue.h"
#include "engine/frame/document_files.h"
#include "engine/frame/index_config.h"
#include "engine/frame/names.h"
#include "engine/frame/settings_state.h"
#include "engine/frame/short_strings.h"

namespace brev::engine {
namespace {

constexpr std::size_t kFilterTextLength = 100;

// Calls `test` with each ";"-separated item, left to right; true when one passes.
template <class Test>
bool Any_Item(const std::string& items, Test test) {
  // For "AB;C" the items are [0,2) and [3,4); start then becomes 5, past the size of 4, and the
  // loop ends.
  std::size_t start = 0;
  while (start <= items.size()) {
    const std::size_t end = std::min(items.find(';', start), items.size());
    if (test(items.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

std::string File_Name_After_Backslash(const std::string& name) {
  const std::size_t slash = name.rfind('\\');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The cut comes before the upper-casing and ignores ";", so an item that crosses the 100th
// character is kept only in part.
std::string Filter_Text(std::string_view text) {
  return Upper_Case_String(text.substr(0, kFilterTextLength));
}

}  // namespace

std::string Document_Short_Name(const std::string& name) {
  if (Is_Zip_Member_Name(name)) return File_Name_After_Backslash(Trim_Blanks(Container_Member_Of(name).member));
  if (Is_Mail_Store_Name(name)) {
    // Takes the last "[" at or before the first "]", so "Box [12] x" gives "Box". Without a "]"
    // the last "[" of the name is used, and without a "[" the name stays whole.
    const std::size_t close = name.find(']');
    const std::size_t open = name.rfind('[', close == std::string::npos ? std::string::npos : close);
    return open == std::string::npos ? name : Trim_Blanks(name.substr(0, open));
  }
  return File_Name_After_Backslash(name);
}

bool Test_Document_Filter(std::int32_t document, Document_Filter& filter, const Document_Reader& read) {
  if (!filter.active) return true;
  // The remembered answer holds only for the present texts and dates: code that changes those
  // fields directly must also reset the cache.
  if (document == filter.last_document) return filter.last_result;
  const Filter_Document doc = read(document);
  const std::string name = Upper_Case_String(doc.name);
  // The high 16 bits of a DOS date-time are the date. The cast to unsigned comes first because
  // dates from 2044 on set the sign bit and would otherwise compare as negative.
  const std::uint32_t date = static_cast<std::uint32_t>(doc.time_stamp) >> 16;
  auto date_of = [](std::int32_t dos) { return static_cast<std::uint32_t>(dos) >> 16; };
  bool result = true;
  // Both limits are inclusive: a document stamped on the limit's own day passes, whatever its
  // time.
  if (filter.dated_after != 0) result = date >= date_of(filter.dated_after);
  if (result && filter.dated_before != 0) result = date_of(filter.dated_before) >= date;
  auto contains = [&](const std::string& item) { return name.find(item) != std::string::npos; };
  // Made from the upper-cased name, so that it matches the upper-cased items whatever the case in
  // the catalogue.
  const std::string short_name = Upper_Case_String(Document_Short_Name(name));
  auto like = [&](const std::string& item) { return Wildcard_Match(short_name, item); };
  if (result && !filter.path_contains.empty()) result = Any_Item(filter.path_contains, contains);
  if (result && !filter.path_omits.empty()) result = !Any_Item(filter.path_omits, contains);
  if (result && !filter.name_like.empty()) result = Any_Item(filter.name_like, like);
  if (result && !filter.name_unlike.empty()) result = !Any_Item(filter.name_unlike, like);
  filter.last_document = document;
  filter.last_result = result;
  return result;
}

bool Test_Document_Filter(std::int32_t document, Document_Filter& filter) {
  return Test_Document_Filter(document, filter, [](std::int32_t n) {
    TDocumentRecord record{};
    Read_Document_Record(record, n);
    return Filter_Document{Record_Name(record), record.file_time};
  });
}

void Clear_Document_Filter(Document_Filter& filter) {
  filter = Document_Filter{};
  filter.last_result = false;
}

void Reset_Document_Filter_Cache(Document_Filter& filter) {
  filter.last_document = 0;
  filter.last_result = true;
}

void Set_Document_Filter(Document_Filter& filter, std::string_view path_contains, std::string_view path_omits,
                         std::string_view name_like, std::string_view name_unlike, std::int32_t dated_after,
                         std::int32_t dated_before) {
  filter.path_contains = Filter_Text(path_contains);
  filter.path_omits = Filter_Text(path_omits);
  filter.name_like = Filter_Text(name_like);
  filter.name_unlike = Filter_Text(name_unlike);
  filter.dated_after = dated_after;
  filter.dated_before = dated_before;
  filter.active = !filter.path_contains.empty() || !filter.path_omits.empty() || !filter.name_like.empty() ||
                  !filter.name_unlike.empty() || dated_after != 0 || dated_before != 0;
  Reset_Document_Filter_Cache(filter);
}

Document_Filter Filter_From_Settings(const DocumentFilterSettings& settings) {
  Document_Filter filter;
  Set_Document_Filter(filter, settings.path_contains, settings.path_omits, settings.name_like, settings.name_unlike,
                      settings.dated_after, settings.dated_before);
  // Settings that are switched off keep their texts and dates in the filter, but the test then
  // passes every document without reading its record.
  filter.active = filter.active && settings.active;
  return filter;
}

}  // namespace brev::engine
