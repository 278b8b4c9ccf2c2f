// The Hangul and Flash converters: outside libraries that turn a document
// into a file the engine reads (text into the memory image, HTML as a work
// file).
#include "engine/readers/formats/outside_converters.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>

#include "engine/frame/checked_reads.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/input_file.h"
#include "engine/frame/outside_library.h"
#include "engine/frame/own_files.h"
#include "engine/readers/frame/document_open.h"
#include "engine/readers/frame/text_readers.h"

namespace brev::engine {
namespace {

// Out buffer of hwp2txt: the name of the text file it wrote.
constexpr int kHangulNameBuffer = 261;
using Hwp2Txt_Function = std::int16_t (*)(const char* document, char* text_file);
using ConvertSwfToHtml_Function = std::int32_t (*)(const char* document, const char* html_file);

// The Hangul library is loaded once for the process; a failed load is not
// tried again.
Hwp2Txt_Function Hangul_Converter() {
  // All three are statics of the process. The call_once body returns normally even when Load
  // fails, so a failure also uses up the one attempt, and every later call answers the null entry.
  static Outside_Library library;
  static Hwp2Txt_Function entry = nullptr;
  static std::once_flag tried;
  std::call_once(tried, [] {
    if (library.Load("TARQhangul.DLL")) entry = library.Entry_As<Hwp2Txt_Function>("hwp2txt");
  });
  return entry;
}

// The library and the entry taken from it belong together: convert points into the library, so it
// is valid only while library is held.
struct FlashConverterState : StatePart<FlashConverterState> {
  std::shared_ptr<Outside_Library> library;
  ConvertSwfToHtml_Function convert = nullptr;
};

FlashConverterState& Flash() { return State().Part<FlashConverterState>(); }

// Answers 0 when the file cannot be opened.
std::int32_t File_Dos_Time(const std::string& name) {
  RecordFile file;
  std::int32_t dos = 0;
  if (file.file.Open(Document_Read_Path(name), FileAccessMode::kRead, OpenDisposition::kOpenExisting) == kIoOk)
    Get_File_Time(file, dos);
  return dos;
}

std::int16_t Open_Hangul_Document(ReaderState& r) {
  return Convert_Hangul_Document(r) ? open_result::kOpened : open_result::kCannotOpen;
}

// Works on a copy of the name, which the conversion replaces with that of the HTML file. The plain
// open then reads that file instead of the movie.
std::int16_t Open_Flash_Document(ReaderState& r) {
  std::string name = r.document_name;
  if (!Convert_Flash_Document(r, name)) return open_result::kCannotOpen;
  return Open_Plain_Document_File(r, name);
}

}  // namespace

bool Convert_Hangul_Document(ReaderState& r) {
  const Hwp2Txt_Function convert = Hangul_Converter();
  if (convert == nullptr) return false;
  char text_file[kHangulNameBuffer] = {};
  const std::string document = r.document_name;
  if (convert(document.c_str(), text_file) == 0) return false;
  // The length is bounded by the buffer, so a name that fills all 261 bytes without a closing zero
  // still ends there.
  const std::string name(text_file, strnlen(text_file, sizeof text_file));
  Input_File in(Document_Read_Path(name));
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The text is in memory by now. The file is closed before the removal because Windows may refuse
  // to delete a file that is still open.
  in.close();
  Remove_Own_File(Host_Path(name));
  Restart_Memory_Image(r.image);
  Append_Memory_Image_String(r.image, text);
  // The size becomes that of the converted text, since the image is what the reader walks from
  // here on.
  r.document_size = Memory_Image_Length(r.image);
  return true;
}

bool Convert_Flash_Document(ReaderState& r, std::string& name) {
  FlashConverterState& flash = Flash();
  if (!flash.library) {
    auto library = std::make_shared<Outside_Library>();
    if (!library->Load("TARQWF.DLL")) return false;
    // A library without the entry is kept all the same, so the next call does not load it again
    // but fails at the null check below.
    flash.convert = library->Entry_As<ConvertSwfToHtml_Function>("ConvertSwfToHtml");
    flash.library = std::move(library);
  }
  if (flash.convert == nullptr) return false;
  const std::string html = Temp_File_Name_With_Ext("HTM");
  if (html.empty()) return false;
  if (flash.convert(name.c_str(), html.c_str()) == 0) {
    // A failed conversion may have left a partial file under the temporary name.
    Remove_Own_File(Host_Path(html));
    return false;
  }
  // Taken while name is still the movie. After the next line it names the new work file, whose
  // time would be that of the conversion.
  r.time_stamp_override = File_Dos_Time(name);
  name = html.substr(0, 255);
  r.document_name = name;
  r.document_is_work_file = true;
  return true;
}

// Clears the pointer along with the library, as it must not be called after the code is gone. The
// next conversion finds no library and loads it again.
void Unload_Flash_Converter() {
  FlashConverterState& flash = Flash();
  flash.library.reset();
  flash.convert = nullptr;
}

ReaderFormat Hangul_Reader_Format() {
  ReaderFormat hangul = Reader_Format_Of(Read_Memory_Image_Character);
  hangul.open = Open_Hangul_Document;
  return hangul;
}

// The converter's HTML, read with its codes as they stand.
ReaderFormat Flash_Reader_Format() {
  ReaderFormat flash = Reader_Format_Of(Raw_Html_Reader, Take_Html_Meta_Title);
  flash.open = Open_Flash_Document;
  return flash;
}

}  // namespace brev::engine
