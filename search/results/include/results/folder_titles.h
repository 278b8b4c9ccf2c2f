// The four title lines of a folder record, in order, as the matched-records
// lists show and sort them.
#pragma once

#include "core/dictionary_fields.h"

namespace brev::results {

inline constexpr const core::FieldDescriptor* kFolderTitles[] = {&core::FILE_title1, &core::FILE_title2,
                                                                 &core::FILE_title3, &core::FILE_title4};

}  // namespace brev::results
