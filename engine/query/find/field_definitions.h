// What the find and the Field_ exports use of the field definitions (a name
// and a start and an end label of up to 40 characters), which the field
// store's own unit installs here. With nothing installed there are no fields.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace brev::engine {

struct Field_Definition {
  std::string name;         // at most 20 characters, upper case
  std::string start_label;  // line 1, at most 40 characters
  std::string end_label;    // line 2, at most 40 characters
};

struct Field_Definition_Operations {
  std::function<void()> Ensure_Field_Table;  // creates the store when absent
  std::function<std::int32_t()> Count;
  std::function<Field_Definition(std::int32_t n)> Get;
  std::function<void(std::int32_t n, const Field_Definition& definition)> Set;
  std::function<std::int32_t(const Field_Definition& definition)> Add;  // the new number
  std::function<void(std::int32_t n)> Delete;
  std::function<void()> Save_Field_File;
  std::function<void()> Reload_Field_File;  // frees the store and reads TARQ.FLD again
};

Field_Definition_Operations& Field_Definitions();

// The first definition named so (the token compared upper case).
std::optional<Field_Definition> Find_Field_Definition(const std::string& name);

}  // namespace brev::engine
