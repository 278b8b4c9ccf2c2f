/*
 * Holds process-wide mutable state with external linkage: integers start at zero, strings start
 * empty, and a value persists until some code overwrites it.
 */
#include "core/detail_window_values.h"

namespace brev::core {

int16_t ExtendedFormMode = 0;
std::string ExtendedFormKey;
std::string ExtendedFormIntNo;
std::string AttachmentRegistrationNo;
int16_t AttachmentAccessMode = 0;
std::string RecoveryDumpFile;
int32_t RecoveryDumpCount = 0;
int16_t RecoveryViewOnly = 0;
int16_t RecoveryFailed = 0;
std::string CurrentDocRegNo;
std::array<std::string, 10> SupplementalMarkings;
std::string GlobImageDir;

}  // namespace brev::core
