#include "engine/frame/output_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace brev::engine {

Output_File::Buffer::Buffer(int fd) : fd_(fd) {
  if (fd_ >= 0) setp(bytes_.data(), bytes_.data() + bytes_.size());
}

bool Output_File::Buffer::Write_Out() {
  const char* next = pbase();
  while (next < pptr()) {
    const ssize_t n = ::write(fd_, next, static_cast<std::size_t>(pptr() - next));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    next += n;
  }
  setp(bytes_.data(), bytes_.data() + bytes_.size());
  return true;
}

Output_File::Buffer::int_type Output_File::Buffer::overflow(int_type c) {
  if (fd_ < 0 || !Write_Out()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int Output_File::Buffer::sync() { return fd_ >= 0 && Write_Out() ? 0 : -1; }

std::streamsize Output_File::Buffer::xsputn(const char* bytes, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    if (pptr() == epptr() && traits_type::eq_int_type(overflow(traits_type::eof()), traits_type::eof())) break;
    const std::streamsize room = std::min<std::streamsize>(epptr() - pptr(), n - done);
    std::memcpy(pptr(), bytes + done, static_cast<std::size_t>(room));
    pbump(static_cast<int>(room));
    done += room;
  }
  return done;
}

bool Output_File::Buffer::Close() {
  if (fd_ < 0) return false;
  const bool written = Write_Out();
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  setp(nullptr, nullptr);
  return written && closed;
}

Output_File::Output_File(int fd) : std::ostream(nullptr), buffer_(fd) {
  rdbuf(&buffer_);
  if (fd < 0) setstate(std::ios::failbit);
}

Output_File::~Output_File() { buffer_.Close(); }

void Output_File::close() {
  if (!buffer_.Close()) setstate(std::ios::failbit);
}

}  // namespace brev::engine
