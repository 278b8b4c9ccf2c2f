// Expands the reader column of the format rows (engine/frame/document_formats.h)
// into the format table. Every unit that builds a reader is included here, so
// a row whose builder is missing fails to compile and a unit left out of the
// build fails to link.
#include "engine/readers/format_registration.h"

#include "engine/frame/document_formats.h"
#include "engine/readers/formats/dbase_reader.h"
#include "engine/readers/formats/format_readers.h"
#include "engine/readers/formats/legacy_readers.h"
#include "engine/readers/formats/mail_reader.h"
#include "engine/readers/formats/outside_converters.h"
#include "engine/readers/formats/wordperfect_readers.h"
#include "engine/readers/formats/xml_reader.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/text_readers.h"
#include "engine/readers/sources/act_source.h"
#include "engine/readers/sources/external_module.h"
#include "engine/readers/sources/mail_store_source.h"
#include "engine/readers/sources/notes_source.h"
#include "engine/readers/sources/pdf_module.h"
#include "engine/readers/sources/sql_source.h"
#include "engine/readers/viewer/document_viewer.h"

namespace brev::engine {

namespace {

using Reader_Builder = ReaderFormat (*)();

// The reader column's word for a format whose documents are not read.
constexpr Reader_Builder No_Reader = nullptr;

// Row n's builder at position n, as the rows are numbered by position.
constexpr Reader_Builder kReaderBuilders[] = {
#define BREV_READER_BUILDER(number, constant, name, reader, viewer, keyword, choice, display, elements, attribute, \
                            shown)                                                                          \
  reader,
    BREV_DOCUMENT_FORMATS(BREV_READER_BUILDER)
#undef BREV_READER_BUILDER
};
static_assert(std::size(kReaderBuilders) == kFormatCount);

}  // namespace

void Register_Format_Readers() {
  for (int number = 0; number < kFormatCount; ++number)
    if (const Reader_Builder build = kReaderBuilders[number]; build != nullptr)
      Register_Reader_Format(static_cast<std::uint8_t>(number), build());
}

}  // namespace brev::engine
