/*
 * Defines the shared component entry and the list of page files.
 */
#include "attachments/component_entry.h"

namespace brev::attachments {

ComponentEntry CurrentComponent;
std::vector<std::string> PageFiles;

}  // namespace brev::attachments
