// The character reader protocol: every document is read as one stream of
// 8-bit characters, one per call of its format's reader, with layout carried
// in the same stream as control codes. This unit holds the reader state of
// the current document, the buffered byte source most readers sit on, the
// in-memory document image, the filter every consumer reads through and the
// repositioning of a reader.
//
// Invariants:
// - Readers never report errors: a failed read is the end of the document,
//   and every further call delivers 0x1A again.
// - The byte source's position is the 1-based index of the next byte of the
//   1,024-byte buffer; count is what the last fill delivered.
// - The whole state is copyable; switching documents saves and restores it
//   as a whole, buffer included, so a reader resumes where it stopped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/compound_file.h"
#include "engine/frame/engine_state.h"
#include "engine/frame/files.h"
#include "engine/readers/frame/tokens.h"

namespace brev::engine {

// Reader_Control_Codes.
namespace rc {
inline constexpr std::uint8_t kNothing = 0x00;
inline constexpr std::uint8_t kPlain = 0x02;
inline constexpr std::uint8_t kBold = 0x03;
inline constexpr std::uint8_t kItalic = 0x04;
inline constexpr std::uint8_t kUnderline = 0x05;
inline constexpr std::uint8_t kFifth = 0x07;
inline constexpr std::uint8_t kIndent = 0x08;
inline constexpr std::uint8_t kTab = 0x09;
inline constexpr std::uint8_t kPage = 0x0C;
inline constexpr std::uint8_t kLine = 0x0D;
inline constexpr std::uint8_t kParagraph = 0x0E;
inline constexpr std::uint8_t kEnd = 0x1A;
}  // namespace rc

inline constexpr int kReaderBufferSize = 1024;

struct ReaderState;
struct ViewerDocument;
// A format's reader: delivers the next character into `current`.
using Reader_Procedure = void (*)(ReaderState& r);

// TMemoryImageOfDocument: while active, the document's characters are the
// bytes 0 .. length - 1 of the buffer.
struct MemoryImage {
  std::vector<std::uint8_t> buffer;
  std::int32_t capacity = 0;
  std::int32_t length = 0;
  bool active = false;
};

struct ReaderPosition {
  std::int32_t offset = 0;      // Reader_Offset
  std::uint32_t secondary = 0;  // the reader's own (page, record, run)
  std::int32_t tertiary = 0;
};

struct ReaderState : StatePart<ReaderState> {
  std::uint8_t current = rc::kParagraph;  // Current_Character
  ReaderPosition position;
  std::uint16_t paragraph = 1;
  std::uint16_t word = 0;
  std::int32_t word_count = 0;  // indexable words of the document so far
  std::int16_t page = 1;
  std::int32_t document_size = 0;
  std::uint8_t format = 0;  // Format_Ordinal
  std::uint16_t flags = 0;  // Document_Flags
  bool raw_markup = false;  // Raw_Markup_Mode
  std::int16_t spacing_mode = 1;
  std::int16_t spacing_counter = 0;
  std::uint8_t left_indent = 1;
  std::uint8_t attribute = rc::kPlain;
  std::uint8_t temporary_indent = 1;
  bool word_limit = false;       // Word_Limit_Flag: a paragraph passed 65,535 words
  bool paragraph_limit = false;  // Paragraph_Limit_Flag: a document passed 65,535 paragraphs

  // Reader_Buffer.
  std::array<std::uint8_t, kReaderBufferSize> buffer{};
  std::int16_t buffer_position = kReaderBufferSize + 1;
  std::int16_t buffer_count = kReaderBufferSize;
  std::int16_t block_size = kReaderBufferSize;
  bool end_of_data = false;
  int io_result = 0;

  std::shared_ptr<RecordFile> file;  // the document file (record size 1)
  StorageRef storage;
  StorageRef sub_storage;
  StreamRef stream;  // replaces the file in every fill when set
  StreamRef second_stream;
  Reader_Procedure reader = nullptr;
  MemoryImage image;

  // Values a format's reader keeps between calls (cached blocks, offsets).
  std::int32_t reader_value = 0;
  std::int32_t reader_value2 = 0;

  // Document source (Part of the document context).
  std::string document_name;
  std::string work_file_name;
  bool document_is_work_file = false;
  std::string external_local_name;
  bool html_converted = false;
  std::uint8_t html_source_format = 0;
  bool open = false;  // Reader_Open_Flag
  std::string meta_title;
  std::string ident_field;
  std::int16_t line_width = 78;
  Word_Rules word_rules;  // the classes of the index, taken at the open
  bool word_rules_loaded = false;
  std::int32_t time_stamp_override = 0;  // Document_Time_Stamp_Override: the source's own date
  std::int32_t opened_file_time = 0;     // noted by sources that open something else than a file
  bool indexing_run = false;             // opened by an indexing run (the run flag of the open)
  std::shared_ptr<ViewerDocument> viewer;  // the viewer's side of a WYSIWYG document
  // Viewer_Reopen_Flag: the document's source was fetched and its file opened
  // before the viewer's open (browsing), which keeps both.
  bool viewer_reopen = false;
};

// The reader state of the current document.
ReaderState& Reader();

// Byte source.
int Fill_Reader_Buffer(ReaderState& r);
void Read_Reader_Byte(ReaderState& r);
std::uint16_t Read_Reader_Word16(ReaderState& r);
std::uint32_t Read_Reader_Word32(ReaderState& r);
void Reset_Line_Layout(ReaderState& r);
// Sets the byte source up so that the first read fills the buffer.
void Reset_Byte_Source(ReaderState& r);

// The filtered read every consumer above the readers uses.
void Read_Reader_Character(ReaderState& r);
std::int32_t Seek_Document_Reader(ReaderState& r, std::int32_t offset, std::uint32_t secondary,
                                  std::int32_t tertiary);

// Memory image.
void Init_Memory_Image(MemoryImage& image);
inline void Clear_Memory_Image(MemoryImage& image) { Init_Memory_Image(image); }
void Restart_Memory_Image(MemoryImage& image);
inline void Activate_Memory_Image(MemoryImage& image) { image.active = true; }
inline std::int32_t Memory_Image_Length(const MemoryImage& image) { return image.length; }
std::string Memory_Image_Text(const MemoryImage& image);
std::int32_t Append_Memory_Image_Byte(MemoryImage& image, std::uint8_t byte);
void Append_Memory_Image_String(MemoryImage& image, std::string_view text);
inline void Append_Memory_Image_Short_String(MemoryImage& image, std::string_view text) {
  Append_Memory_Image_String(image, text.substr(0, 255));
}
void Append_Memory_Image_PChar(MemoryImage& image, const char* text);
void Read_Memory_Image_Character(ReaderState& r);

}  // namespace brev::engine
