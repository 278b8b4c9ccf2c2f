// Document filters: restrict a find to documents by the path and name in
// their catalogue record and by the date of their time stamp.
//
// Each text holds items separated by ";", upper case. The test remembers its
// last document, because postings of one document come in long runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace brev::engine {

struct DocumentFilterSettings;

struct Document_Filter {
  bool active = false;
  std::string path_contains, path_omits, name_like, name_unlike;  // at most 100 characters each
  std::int32_t dated_after = 0;   // DOS date-times, 0 = no limit; their dates are compared
  std::int32_t dated_before = 0;
  std::int32_t last_document = 0;
  bool last_result = true;
};

// Reads the catalogue name and DOS time stamp of a document.
struct Filter_Document {
  std::string name;
  std::int32_t time_stamp = 0;
};
using Document_Reader = std::function<Filter_Document(std::int32_t document)>;

bool Test_Document_Filter(std::int32_t document, Document_Filter& filter, const Document_Reader& read);
// Reads through the catalogue of the open database (across the chain).
bool Test_Document_Filter(std::int32_t document, Document_Filter& filter);
void Clear_Document_Filter(Document_Filter& filter);
void Reset_Document_Filter_Cache(Document_Filter& filter);
// Fills a filter from its texts and dates: texts upper-cased and cut to 100
// characters; active when any is set; the remembered document cleared.
void Set_Document_Filter(Document_Filter& filter, std::string_view path_contains, std::string_view path_omits,
                         std::string_view name_like, std::string_view name_unlike, std::int32_t dated_after,
                         std::int32_t dated_before);
Document_Filter Filter_From_Settings(const DocumentFilterSettings& settings);
// The name that NameLike and NameUnlike are matched against.
std::string Document_Short_Name(const std::string& name);

}  // namespace brev::engine
