/*
 * Supplies the callbacks through which libmspack reads a help file and writes an unpacked stream,
 * gathered in the one table that Decoder_System hands out. Open decides by its mode what a
 * DecoderFile is: a descriptor with a position, or a pointer to the caller's sink. The other
 * callbacks tell the two apart by those fields, so reading, seeking and telling fail on a sink,
 * and writing fails on a help file.
 */
#include "decoder_io.h"

#include <fcntl.h>
#include <mspack.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace brev::helpstore {

namespace {

// An open file of the decoder's: a help file read through its descriptor at
// its own position, or a sink written in memory.
struct DecoderFile {
  int fd = -1;
  off_t position = 0;
  StreamSink* sink = nullptr;
};

// The file header names two fixed GUIDs. Some help compilers (chmcmd among
// them) write the first one twice; the decoder refuses that, although the
// second GUID tells it nothing about the layout. Such a header is read with
// the second GUID in its place.
constexpr off_t kSecondGuidAt = 0x28;
constexpr std::array<std::uint8_t, 16> kFirstGuid = {0x10, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11,
                                                     0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};
constexpr std::array<std::uint8_t, 16> kSecondGuid = {0x11, 0xFD, 0x01, 0x7C, 0xAA, 0x7B, 0xD0, 0x11,
                                                      0x9E, 0x0C, 0x00, 0xA0, 0xC9, 0x22, 0xE6, 0xEC};

void Read_Repeated_First_Guid_As_Second(std::uint8_t* bytes, off_t at, std::size_t count) {
  // Only a read that covers all of bytes 0x28 to 0x37 is changed. A read of 0x60 bytes at 0 has
  // the GUID at bytes + 0x28.
  if (at > kSecondGuidAt || at + static_cast<off_t>(count) < kSecondGuidAt + static_cast<off_t>(kFirstGuid.size()))
    return;
  std::uint8_t* guid = bytes + (kSecondGuidAt - at);
  if (std::equal(kFirstGuid.begin(), kFirstGuid.end(), guid)) std::copy(kSecondGuid.begin(), kSecondGuid.end(), guid);
}

DecoderFile* As_File(mspack_file* file) { return reinterpret_cast<DecoderFile*>(file); }

mspack_file* Open(mspack_system*, const char* name, int mode) {
  auto* file = new DecoderFile;
  if (mode == MSPACK_SYS_OPEN_WRITE) {
    file->sink = reinterpret_cast<StreamSink*>(const_cast<char*>(name));
    // Starting empty keeps the size within the limit, which the subtraction in Write relies on.
    file->sink->bytes.clear();
  } else if (mode != MSPACK_SYS_OPEN_READ || (file->fd = ::open(name, O_RDONLY | O_CLOEXEC)) < 0) {
    delete file;
    return nullptr;
  }
  return reinterpret_cast<mspack_file*>(file);
}

void Close(mspack_file* file) {
  if (As_File(file)->fd >= 0) ::close(As_File(file)->fd);
  delete As_File(file);
}

int Read(mspack_file* file, void* buffer, int bytes) {
  DecoderFile& read_from = *As_File(file);
  if (read_from.fd < 0 || bytes < 0) return -1;
  ssize_t got;
  do {
    got = ::pread(read_from.fd, buffer, static_cast<std::size_t>(bytes), read_from.position);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return static_cast<int>(got);
  // Comes before the position moves on, as it needs the offset at which the buffer began.
  Read_Repeated_First_Guid_As_Second(static_cast<std::uint8_t*>(buffer), read_from.position,
                                     static_cast<std::size_t>(got));
  read_from.position += got;
  return static_cast<int>(got);
}

int Write(mspack_file* file, void* buffer, int bytes) {
  StreamSink* sink = As_File(file)->sink;
  // A write is taken whole or not at all: with a limit of 10 and 8 bytes held, 3 more are refused
  // and the 8 stay.
  if (sink == nullptr || bytes < 0 || static_cast<std::uint64_t>(bytes) > sink->limit - sink->bytes.size())
    return -1;
  const auto* from = static_cast<const std::uint8_t*>(buffer);
  sink->bytes.insert(sink->bytes.end(), from, from + bytes);
  return bytes;
}

int Seek(mspack_file* file, off_t offset, int mode) {
  DecoderFile& seek_in = *As_File(file);
  struct stat info {};
  if (seek_in.fd < 0 || (mode == MSPACK_SYS_SEEK_END && ::fstat(seek_in.fd, &info) != 0)) return -1;
  const off_t from = mode == MSPACK_SYS_SEEK_START ? 0 : mode == MSPACK_SYS_SEEK_CUR ? seek_in.position : info.st_size;
  off_t to = 0;
  if (__builtin_add_overflow(from, offset, &to) || to < 0) return -1;
  seek_in.position = to;
  return 0;
}

off_t Tell(mspack_file* file) { return As_File(file)->fd >= 0 ? As_File(file)->position : -1; }

void Message(mspack_file*, const char*, ...) {}

void* Alloc(mspack_system*, std::size_t bytes) { return std::malloc(bytes); }

void Free(void* memory) { std::free(memory); }

// The source comes first here, the reverse of memmove's order.
void Copy(void* from, void* to, std::size_t bytes) { std::memmove(to, from, bytes); }

// Filled by position, so the order must be that of mspack_system's members. Read and Write have
// the same signature, and the compiler would not notice them swapped.
mspack_system the_system{Open, Close, Read, Write, Seek, Tell, Message, Alloc, Free, Copy, nullptr};

}  // namespace

mspack_system* Decoder_System() { return &the_system; }

// The result is an address and must not be read as a string. The sink has to stay alive until the
// decoder has finished writing.
const char* Sink_Name(StreamSink& sink) { return reinterpret_cast<const char*>(&sink); }

}  // namespace brev::helpstore
