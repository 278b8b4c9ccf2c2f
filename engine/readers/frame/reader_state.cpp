// Reader state, byte source, memory image and the character filter.
#include "engine/readers/frame/reader_state.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "engine/frame/case_tables.h"
#include "engine/frame/index_config.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine {

// Feeds a document to its consumers in layers. Read_Reader_Character calls the format's reader
// through r.reader and filters what it delivers; such a reader can draw on Read_Reader_Byte, which
// refills the buffer from a stream or file, or on Read_Memory_Image_Character, which walks an
// image built by the append functions. Seek_Document_Reader stores a position, offers it to the
// format's own seek, and otherwise moves the source and refills. The layers share the ReaderState
// passed in, whose buffer position, count and end flag have to change together.
ReaderState& Reader() { return State().Part<ReaderState>(); }

void Reset_Byte_Source(ReaderState& r) {
  // Position 1025 lies past a count of 1024, which looks like a full block just used up, so the
  // next Read_Reader_Byte fills. A smaller count would be taken for the end of the data.
  r.buffer_position = kReaderBufferSize + 1;
  r.buffer_count = kReaderBufferSize;
  r.block_size = kReaderBufferSize;
  r.end_of_data = false;
}

int Fill_Reader_Buffer(ReaderState& r) {
  // The clamp keeps the read inside the 1,024-byte buffer whatever block_size holds.
  const auto wanted = static_cast<std::uint32_t>(std::clamp<int>(r.block_size, 0, kReaderBufferSize));
  int result = 0;
  if (r.stream) {
    std::uint32_t got = 0;
    Stream_Read(r.stream, r.buffer.data(), wanted, got);
    r.buffer_count = static_cast<std::int16_t>(got);
  } else if (r.file && r.file->file.is_open()) {
    std::int16_t got = 0;
    r.file->io_result = 0;
    Block_Read(*r.file, r.buffer.data(), static_cast<std::int16_t>(wanted), got);
    result = r.file->io_result;
    // A failed read counts as zero bytes, which Read_Reader_Byte then turns into the end.
    r.buffer_count = result == 0 ? got : 0;
  } else {
    result = 103;  // file not open
    r.buffer_count = 0;
  }
  r.buffer_position = 1;
  r.io_result = result;
  return result;
}

void Read_Reader_Byte(ReaderState& r) {
  r.end_of_data = false;
  if (r.buffer_position > r.buffer_count) {
    // Another fill follows a full block alone; a short one means the source has run out. With
    // 1,500 bytes the fills give 1024 and 476, and position 477 is the end. With 2,048 bytes a
    // third fill delivers 0, and that count keeps later calls at the end.
    if (r.buffer_count == kReaderBufferSize) {
      Fill_Reader_Buffer(r);
      if (r.buffer_count <= 0) r.end_of_data = true;
    } else {
      r.end_of_data = true;
    }
  }
  if (r.end_of_data) {
    r.current = rc::kEnd;
    return;
  }
  r.current = r.buffer[static_cast<std::size_t>(r.buffer_position - 1)];
  ++r.buffer_position;
  ++r.position.offset;
}

// Low byte first: 0x34 then 0x12 gives 0x1234. Past the end each missing byte reads as 0x1A, so a
// caller has to look at end_of_data to tell data from the end.
std::uint16_t Read_Reader_Word16(ReaderState& r) {
  Read_Reader_Byte(r);
  const std::uint16_t low = r.current;
  Read_Reader_Byte(r);
  return static_cast<std::uint16_t>(low | (r.current << 8));
}

std::uint32_t Read_Reader_Word32(ReaderState& r) {
  const std::uint32_t low = Read_Reader_Word16(r);
  const std::uint32_t high = Read_Reader_Word16(r);
  return low | (high << 16);
}

void Reset_Line_Layout(ReaderState& r) {
  r.left_indent = 1;
  r.attribute = rc::kPlain;
  r.temporary_indent = 1;
}

namespace {

void CallReader(ReaderState& r) {
  if (r.reader) {
    r.reader(r);
  } else {
    r.current = rc::kEnd;
  }
}

bool IsOemFormat(std::uint8_t format) {
  return format == format::kAscii || format == format::kSource || format == format::kExternal || format == format::kSql;
}

// An angle-bracket tag in raw markup mode whose first character is in
// r.current: collected up to '>', the end or 80 characters, the first 8 kept
// in upper case. True when the tag yields a character (left in r.current).
bool DecodeMarkupTag(ReaderState& r) {
  std::string tag;
  for (int length = 0; r.current != '>' && r.current != rc::kEnd && length < 80; ++length) {
    if (tag.size() < 8) tag.push_back(static_cast<char>(Upper_Case_Char(r.current)));
    CallReader(r);
  }
  // The end stays in r.current, by which the caller tells an unclosed tag from one that yields
  // nothing.
  if (r.current == rc::kEnd) return false;
  if (!tag.empty() && std::all_of(tag.begin(), tag.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // At most 8 digits were kept, so the number fits a long.
    const long n = std::stol(tag);
    if (n > 127) return false;
    // Control values other than 9 and 13 become a blank, so a tag such as <26> cannot pass for the
    // end code 0x1A.
    r.current = n == 9 || n == 13 ? static_cast<std::uint8_t>(n) : n < 32 ? std::uint8_t{' '} : static_cast<std::uint8_t>(n);
    return true;
  }
  if (tag == "R" || tag == "T") {
    r.current = tag == "R" ? rc::kLine : rc::kTab;
    return true;
  }
  return false;
}

}  // namespace

void Read_Reader_Character(ReaderState& r) {
  for (;;) {
    CallReader(r);
    if (r.raw_markup) {
      // A single '>' is dropped and the character after it is taken as it stands, so '>>' yields
      // one '>'.
      if (r.current == '>') {
        CallReader(r);
      } else if (r.current == '<') {
        CallReader(r);
        // '<<' stands for a literal '<'; a tag that yields no character is skipped and the loop
        // reads on.
        if (r.current != '<' && !DecodeMarkupTag(r)) {
          if (r.current == rc::kEnd) return;
          continue;
        }
      }
    }
    if (r.current == rc::kNothing) continue;
    break;
  }
  if (r.spacing_mode > 1) {
    if (r.current == rc::kParagraph) {
      ++r.spacing_counter;
      // In a run of paragraph marks, mode 2 turns the first into a line end and keeps the second;
      // mode 3 keeps the third. Any other character restarts the count.
      if (r.spacing_counter < r.spacing_mode) {
        r.current = rc::kLine;
      } else {
        r.spacing_counter = 0;
      }
    } else {
      r.spacing_counter = 0;
    }
  }
  if (r.current >= 0x80 && (r.flags & 0x80) != 0 && IsOemFormat(r.format))
    r.current = State().oem_to_ansi[r.current - 0x80];
  // Clears a fill's error, so consumers of this filter see a failed read as the end code.
  r.io_result = 0;
}

std::int32_t Seek_Document_Reader(ReaderState& r, std::int32_t offset, std::uint32_t secondary,
                                  std::int32_t tertiary) {
  if (r.format == format::kSql) {
    secondary = r.position.secondary;
    tertiary = r.position.tertiary;
  }
  r.position = ReaderPosition{offset, secondary, tertiary};
  if (const ReaderFormat* entry = Find_Reader_Format(r.format); entry != nullptr && entry->seek) {
    // A status from the format's seek finishes the call; an empty result lets the common path
    // below go on.
    if (const auto status = entry->seek(r)) return *status;
  }
  // An active image is read by position.offset, so storing the position was enough.
  if (r.image.active) return 0;
  if (r.format == format::kWordPerfect && offset == -1) return 0;
  int result = 0;
  if (r.stream) {
    std::uint32_t ignored = 0;
    Stream_Seek(r.stream, offset, 0, ignored);
  } else if (r.file && r.file->file.is_open()) {
    r.file->io_result = 0;
    Record_File_Seek(*r.file, std::max<std::int32_t>(offset, 0));
    result = r.file->io_result;
  }
  r.end_of_data = false;
  const int fill = Fill_Reader_Buffer(r);
  // The buffer is refilled even after a failed seek, but the seek's error is the one reported.
  // r.current is not touched here; the caller reads the next character itself.
  return result != 0 ? result : fill;
}

void Init_Memory_Image(MemoryImage& image) {
  image.buffer.clear();
  image.buffer.shrink_to_fit();
  image.capacity = 0;
  image.length = 0;
  image.active = false;
}

void Restart_Memory_Image(MemoryImage& image) {
  // Buffer and capacity stay, so new text overwrites the old without allocating again.
  image.length = 0;
  image.active = true;
}

std::string Memory_Image_Text(const MemoryImage& image) {
  if (!image.active) return {};
  const auto n = static_cast<std::size_t>(std::min<std::int32_t>(255, image.length));
  return std::string(reinterpret_cast<const char*>(image.buffer.data()), n);
}

namespace {

void AppendBytes(MemoryImage& image, const void* bytes, std::size_t n) {
  if (n == 0) return;
  const auto count = static_cast<std::int32_t>(n);
  if (image.capacity < image.length + count) {
    // Capacity mirrors the vector's size. Growing by at least count always makes room, since
    // length never exceeds capacity: 5,000 bytes into an empty image give 5000, one byte more
    // gives 9096.
    image.capacity += std::max<std::int32_t>(4096, count);
    image.buffer.resize(static_cast<std::size_t>(image.capacity));
  }
  std::memcpy(image.buffer.data() + image.length, bytes, n);
  image.length += count;
}

}  // namespace

std::int32_t Append_Memory_Image_Byte(MemoryImage& image, std::uint8_t byte) {
  if (image.capacity < image.length + 1) {
    image.capacity += 4096;
    image.buffer.resize(static_cast<std::size_t>(image.capacity));
  }
  image.buffer[static_cast<std::size_t>(image.length)] = byte;
  return image.length++;
}

void Append_Memory_Image_String(MemoryImage& image, std::string_view text) {
  AppendBytes(image, text.data(), text.size());
}

void Append_Memory_Image_PChar(MemoryImage& image, const char* text) {
  if (text != nullptr) AppendBytes(image, text, std::strlen(text));
}

void Read_Memory_Image_Character(ReaderState& r) {
  if (r.position.offset < 0 || r.position.offset >= r.image.length) {
    r.current = rc::kEnd;
    return;
  }
  r.current = r.image.buffer[static_cast<std::size_t>(r.position.offset)];
  ++r.position.offset;
}

}  // namespace brev::engine
