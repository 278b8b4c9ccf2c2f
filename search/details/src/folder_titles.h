// The four title lines of a folder record, in order, as the folder and
// box-contents windows show them.
#pragma once

#include "core/dictionary_fields.h"

namespace brev::details {

inline constexpr const core::FieldDescriptor* kFolderTitles[] = {&core::FILE_title1, &core::FILE_title2,
                                                                 &core::FILE_title3, &core::FILE_title4};

}  // namespace brev::details
