// The format table rows of this folder's readers.
#include "engine/readers/formats/format_readers.h"

#include <cstring>

#include "engine/readers/containers/dwg_reader.h"
#include "engine/readers/formats/compuserve_message.h"
#include "engine/readers/formats/dbase_reader.h"
#include "engine/readers/formats/legacy_readers.h"
#include "engine/readers/formats/message_readers.h"
#include "engine/readers/formats/mp3_reader.h"
#include "engine/readers/formats/outside_converters.h"
#include "engine/readers/formats/presentation_reader.h"
#include "engine/readers/formats/rtf_reader.h"
#include "engine/readers/formats/spreadsheet_readers.h"
#include "engine/readers/formats/word_reader.h"
#include "engine/readers/formats/wordperfect_readers.h"
#include "engine/readers/formats/xml_reader.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/text_readers.h"

namespace brev::engine {

void Register_Format_Readers() {
  Register_Reader_Format(20, Reader_Format_Of(Read_RTF_Character, Is_RTF_Document));
  // Both ordinals of Word documents share one reader; the open renders the
  // text into the memory image.
  ReaderFormat word = Reader_Format_Of(Read_Memory_Image_Character, Check_Word_Document);
  word.streams = {"WordDocument"};
  Register_Reader_Format(25, word);
  Register_Reader_Format(42, word);
  ReaderFormat workbook = Reader_Format_Of(Read_Memory_Image_Character, Open_Excel_Workbook);
  workbook.streams = {"WorkBook", "Workbook", "Book"};
  Register_Reader_Format(52, workbook);
  ReaderFormat presentation = Reader_Format_Of(Read_Memory_Image_Character, Open_Presentation);
  presentation.streams = {"Text_Content", "PP40", "PowerPoint Document"};
  Register_Reader_Format(47, presentation);
  ReaderFormat spreadsheet = Reader_Format_Of(Read_Printable_Runs);
  spreadsheet.streams = workbook.streams;
  spreadsheet.compound_without_stream_as_file = true;
  Register_Reader_Format(32, spreadsheet);
  Register_Reader_Format(43, Reader_Format_Of(Ascii_Text_Reader, [](ReaderState& r) {
                           return r.buffer_count >= 7 && std::memcmp(r.buffer.data(), "VIS000\x1A", 7) == 0 &&
                                  Convert_CompuServe_Message(r);
                         }));
  ReaderFormat message = Reader_Format_Of(Read_Memory_Image_Character, Render_Outlook_Message);
  message.reads_storage = true;
  Register_Reader_Format(54, message);
  Register_Reader_Format(44, Reader_Format_Of(Read_Annotation_Character, Is_Annotation_File));
  // An MP3 file's text is made from its name and tag at open.
  ReaderFormat mp3 = Reader_Format_Of(Read_Memory_Image_Character);
  mp3.open = Open_MP3_Document;
  Register_Reader_Format(60, mp3);
  Register_XML_Reader();
  Register_Converter_Readers();
  Register_DBase_Reader();
  // A drawing's texts are collected into the memory image at open.
  ReaderFormat drawing = Reader_Format_Of(Read_Memory_Image_Character);
  drawing.open = Read_DWG_Document;
  Register_Reader_Format(55, drawing);
  Register_WordPerfect_Readers();
  Register_Legacy_Readers();
}

}  // namespace brev::engine
