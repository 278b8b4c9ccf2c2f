/*
 * Moves whole frames over a blocking stream socket: a fixed header first, whose length field tells
 * the reader how many bytes follow. Requests and replies both rest on two loops that carry on
 * after partial transfers. A failure may leave a frame half moved, so the connection cannot be
 * used for another one.
 */
#include "wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace brev::winmsg::wire {

bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // MSG_NOSIGNAL: a peer that went away is an error here, not a signal.
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadExact(int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the stream, a failure here because bytes are still owed.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool SendRequest(int fd, const RequestHeader& header, const std::string& data) {
  return WriteAll(fd, &header, sizeof header) && WriteAll(fd, data.data(), data.size());
}

bool SendReply(int fd, int64_t result, const std::string& data) {
  if (data.size() > kMaxData) return false;
  ReplyHeader header{result, static_cast<uint32_t>(data.size())};
  return WriteAll(fd, &header, sizeof header) && WriteAll(fd, data.data(), data.size());
}

bool ReceiveReply(int fd, int64_t* result, std::string* data) {
  ReplyHeader header;
  // The length is checked before the resize, so a bad header cannot cause an allocation above 1
  // MiB.
  if (!ReadExact(fd, &header, sizeof header) || header.data_length > kMaxData) return false;
  data->resize(header.data_length);
  if (!ReadExact(fd, data->data(), data->size())) return false;
  *result = header.result;
  return true;
}

}  // namespace brev::winmsg::wire
