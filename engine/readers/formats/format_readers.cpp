// The format table rows of this folder's readers.
#include "engine/readers/format_readers.h"

#include "engine/readers/document_open.h"
#include "engine/readers/rtf_reader.h"

namespace brev::engine {

void Register_Format_Readers() {
  Register_Reader_Format(20, Reader_Format_Of(Read_RTF_Character, Is_RTF_Document));
}

}  // namespace brev::engine
