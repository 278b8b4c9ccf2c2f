// The reader rows of this folder's formats with a layout of their own.
#include "engine/readers/formats/format_readers.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/readers/containers/dwg_reader.h"
#include "engine/readers/formats/compuserve_message.h"
#include "engine/readers/formats/message_readers.h"
#include "engine/readers/formats/mp3_reader.h"
#include "engine/readers/formats/presentation_reader.h"
#include "engine/readers/formats/rtf_reader.h"
#include "engine/readers/formats/spreadsheet_readers.h"
#include "engine/readers/formats/word_reader.h"
#include "engine/readers/frame/text_readers.h"

namespace brev::engine {

namespace {

// The streams a workbook lies in, by the versions that wrote it.
std::vector<std::string> Workbook_Streams() { return {"WorkBook", "Workbook", "Book"}; }

}  // namespace

ReaderFormat RTF_Reader_Format() { return Reader_Format_Of(Read_RTF_Character, Is_RTF_Document); }

// The open renders the text into the memory image.
ReaderFormat Word_Reader_Format() {
  ReaderFormat word = Reader_Format_Of(Read_Memory_Image_Character, Check_Word_Document);
  word.streams = {"WordDocument"};
  return word;
}

ReaderFormat Workbook_Reader_Format() {
  ReaderFormat workbook = Reader_Format_Of(Read_Memory_Image_Character, Open_Excel_Workbook);
  workbook.streams = Workbook_Streams();
  return workbook;
}

ReaderFormat Presentation_Reader_Format() {
  ReaderFormat presentation = Reader_Format_Of(Read_Memory_Image_Character, Open_Presentation);
  presentation.streams = {"Text_Content", "PP40", "PowerPoint Document"};
  return presentation;
}

// Any other spreadsheet: its printable runs, from the workbook stream of a
// compound file or from the whole file.
ReaderFormat Spreadsheet_Reader_Format() {
  ReaderFormat spreadsheet = Reader_Format_Of(Read_Printable_Runs);
  spreadsheet.streams = Workbook_Streams();
  spreadsheet.compound_without_stream_as_file = true;
  return spreadsheet;
}

ReaderFormat CompuServe_Reader_Format() {
  return Reader_Format_Of(Ascii_Text_Reader, [](ReaderState& r) {
    return r.buffer_count >= 7 && std::memcmp(r.buffer.data(), "VIS000\x1A", 7) == 0 &&
           Convert_CompuServe_Message(r);
  });
}

ReaderFormat Outlook_Message_Reader_Format() {
  ReaderFormat message = Reader_Format_Of(Read_Memory_Image_Character, Render_Outlook_Message);
  message.reads_storage = true;
  return message;
}

ReaderFormat Annotation_Reader_Format() {
  return Reader_Format_Of(Read_Annotation_Character, Is_Annotation_File);
}

// An MP3 file's text is made from its name and tag at open.
ReaderFormat MP3_Reader_Format() {
  ReaderFormat mp3 = Reader_Format_Of(Read_Memory_Image_Character);
  mp3.open = Open_MP3_Document;
  return mp3;
}

// A drawing's texts are collected into the memory image at open.
ReaderFormat Drawing_Reader_Format() {
  ReaderFormat drawing = Reader_Format_Of(Read_Memory_Image_Character);
  drawing.open = Read_DWG_Document;
  return drawing;
}

}  // namespace brev::engine
