// One file per value in the session folder.
//
// Invariants:
// - A value lives in "v.<encoded name>"; its bytes are the whole file. No file
//   means no value; an empty file is an empty value.
// - A write fills a private temporary file and renames it over the value, so a
//   reader sees the old value or the new one, never a mix.
// - An extract renames the value to a private name first: of two extractors
//   only one gets the value, and a reader never sees half of it.
// - The encoded name holds only letters, digits, '_', '-' and "%XX", so no
//   name reaches outside the folder and names that differ in any byte (case,
//   blanks) stay apart.
#include "ipcstore/ipcstore.h"

#include "session_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace brev::ipcstore {
namespace {

constexpr std::size_t kMaxNameLength = 80;  // encoded at most 3 x 80 bytes + prefix
constexpr off_t kMaxValueLength = 32767;    // lengths cross the interface as int16

bool EncodeName(const char* name, std::string* file_name) {
  if (name == nullptr) return false;
  std::size_t length = std::strlen(name);
  if (length == 0 || length > kMaxNameLength) return false;
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded = "v.";
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '-';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0xF];
    }
  }
  *file_name = std::move(encoded);
  return true;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads a whole value file from an open descriptor.
short ReadValueFile(int fd, std::string* value) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxValueLength) return IPC_IO_ERROR;
  value->resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < value->size()) {
    ssize_t n = read(fd, value->data() + got, value->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return IPC_IO_ERROR;
    got += static_cast<std::size_t>(n);
  }
  return IPC_OK;
}

short ReadValue(int folder, const std::string& file, std::string* value) {
  UniqueFd fd(openat(folder, file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return errno == ENOENT ? IPC_ABSENT : IPC_IO_ERROR;
  return ReadValueFile(fd.get(), value);
}

short ExtractValue(int folder, const std::string& file, std::string* value) {
  std::string taken = "x." + RandomHex(12);
  if (renameat(folder, file.c_str(), folder, taken.c_str()) != 0) {
    return errno == ENOENT ? IPC_ABSENT : IPC_IO_ERROR;
  }
  UniqueFd fd(openat(folder, taken.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  unlinkat(folder, taken.c_str(), 0);
  if (!fd) return IPC_IO_ERROR;
  return ReadValueFile(fd.get(), value);
}

short WriteValue(int folder, const std::string& file, const char* data, std::size_t size) {
  std::string temporary = "t." + RandomHex(12);
  UniqueFd fd(openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return IPC_IO_ERROR;
  bool written = WriteAll(fd.get(), data, size);
  fd.Reset();
  if (!written || renameat(folder, temporary.c_str(), folder, file.c_str()) != 0) {
    unlinkat(folder, temporary.c_str(), 0);
    return IPC_IO_ERROR;
  }
  return IPC_OK;
}

// Copies what fits and reports the full length.
void Deliver(const std::string& value, void* buffer, std::size_t capacity, short* length) {
  std::size_t n = value.size() < capacity ? value.size() : capacity;
  if (n > 0) std::memcpy(buffer, value.data(), n);
  *length = static_cast<short>(value.size());
}

enum class Take { kRead, kExtract };

short Fetch(Take take, const char* name, void* buffer, long capacity, short* length) {
  std::string file;
  if (!EncodeName(name, &file) || length == nullptr || capacity < 0) return IPC_BAD_ARGUMENT;
  if (buffer == nullptr) capacity = 0;
  UniqueFd folder = OpenSessionFolder();
  if (!folder) return IPC_NO_STORE;
  std::string value;
  short status = take == Take::kRead ? ReadValue(folder.get(), file, &value)
                                     : ExtractValue(folder.get(), file, &value);
  if (status != IPC_OK) return status;
  Deliver(value, buffer, static_cast<std::size_t>(capacity), length);
  return IPC_OK;
}

}  // namespace
}  // namespace brev::ipcstore

using namespace brev::ipcstore;

extern "C" {

short ipc_init(const char* name) {
  std::string file;
  if (!EncodeName(name, &file)) return IPC_BAD_ARGUMENT;
  UniqueFd folder = OpenSessionFolder();
  if (!folder) return IPC_NO_STORE;
  if (unlinkat(folder.get(), file.c_str(), 0) != 0 && errno != ENOENT) return IPC_IO_ERROR;
  return IPC_OK;
}

short ipc_write(const char* name, const void* value, short length) {
  std::string file;
  if (!EncodeName(name, &file) || length < 0 || (length > 0 && value == nullptr)) return IPC_BAD_ARGUMENT;
  UniqueFd folder = OpenSessionFolder();
  if (!folder) return IPC_NO_STORE;
  return WriteValue(folder.get(), file, static_cast<const char*>(value), static_cast<std::size_t>(length));
}

// The uncapped forms trust the caller for room, as their old callers expect.
short ipc_read(const char* name, void* buffer, short* length) {
  return Fetch(Take::kRead, name, buffer, kMaxValueLength, length);
}

short ipc_extract(const char* name, void* buffer, short* length) {
  return Fetch(Take::kExtract, name, buffer, kMaxValueLength, length);
}

short ipc_read_cap(const char* name, void* buffer, short capacity, short* length) {
  return Fetch(Take::kRead, name, buffer, capacity, length);
}

short ipc_extract_cap(const char* name, void* buffer, short capacity, short* length) {
  return Fetch(Take::kExtract, name, buffer, capacity, length);
}

}  // extern "C"
