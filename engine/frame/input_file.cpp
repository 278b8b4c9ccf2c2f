/*
 * Turns host paths into descriptors, streams or whole strings. Input_File and Read_Plain_File both
 * go through Open_File_For_Reading, so a rule changed there holds for both. That function and the
 * folder opener first ask whether the path belongs to the held index folder; if it does, they open
 * relative to that folder's descriptor instead of following the path again.
 */
#include "engine/frame/input_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "engine/frame/held_index_folder.h"
#include "files/held_folder.h"

namespace brev::engine {

int Open_File_For_Reading(const std::string& host_path) {
  // Not waiting on a pipe or a device; reads of a plain file never wait.
  std::string name;
  if (const Own_Folder* index = Index_Folder_Holding(host_path, name)) return index->Held().OpenPlainFile(name);
  return files::OpenPlainFile(host_path);
}

int Open_Folder_For_Listing(const std::string& host_path) {
  if (Is_Held_Index_Folder(host_path))
    return ::openat(Held_Index_Folder()->fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return ::open(host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

Input_File::Input_File(const std::string& host_path) : std::istream(nullptr) {
  const int fd = Open_File_For_Reading(host_path);
  if (fd >= 0) buffer_ = std::make_unique<__gnu_cxx::stdio_filebuf<char>>(fd, std::ios::in | std::ios::binary);
  // Setting a buffer also clears the badbit left by the null one, so the failbit must be set after
  // this call, not before.
  rdbuf(buffer_.get());
  if (buffer_ == nullptr) setstate(std::ios::failbit);
}

void Input_File::close() {
  // Detached first, so the stream never points at a destroyed buffer.
  rdbuf(nullptr);
  buffer_.reset();
  setstate(std::ios::failbit);
}

std::optional<std::string> Read_Plain_File(const std::string& host_path) {
  const int fd = Open_File_For_Reading(host_path);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char block[65536];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

}  // namespace brev::engine
