// Frames on a window socket.
//
// One connection carries one request and, for everything but a post, one
// reply; then both sides close it. All numbers are little-endian.
//   request: RequestHeader, then data_length bytes
//   reply:   ReplyHeader, then data_length bytes
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brev::winmsg::wire {

static_assert(std::endian::native == std::endian::little, "frames are little-endian");

inline constexpr uint32_t kMagic = 0x4D57'4256;  // protocol version 1
inline constexpr uint32_t kMaxData = 1u << 20;

enum class Kind : uint8_t {
  kSend = 1,   // msg: the message; the reply's result is the handler's
  kPost = 2,   // no reply
  kQuery = 3,  // msg: a Query; answered by the window registry, not the handlers
};

enum class Query : uint32_t {
  kIsWindow = 1,
  kClassName = 2,     // reply data: the class name
  kCaption = 3,       // reply data: the caption
  kGetPlacement = 4,  // reply data: an encoded placement
  kSetPlacement = 5,  // request data: an encoded placement
  kShow = 6,          // wparam: the show command
  kForeground = 7,
  kVisible = 9,
  kChildren = 8,  // hwnd: the parent, 0 for the process's top-level windows;
                  // reply data: ChildEntry records
  kParent = 10,     // result: the parent window, 0 for a top-level one
  kSetParent = 11,  // wparam: the new parent; result: 1 when set
};

struct [[gnu::packed]] RequestHeader {
  uint32_t magic;
  uint8_t kind;
  uint8_t reserved[3];
  int32_t hwnd;
  uint32_t msg;
  int64_t wparam;
  int64_t lparam;
  uint32_t data_length;
};
static_assert(sizeof(RequestHeader) == 36);
static_assert(offsetof(RequestHeader, hwnd) == 8);
static_assert(offsetof(RequestHeader, wparam) == 16);
static_assert(offsetof(RequestHeader, data_length) == 32);

struct [[gnu::packed]] ReplyHeader {
  int64_t result;
  uint32_t data_length;
};
static_assert(sizeof(ReplyHeader) == 12);

struct [[gnu::packed]] ChildEntry {
  int32_t hwnd;
  int64_t z_order;  // larger is nearer the top
};
static_assert(sizeof(ChildEntry) == 12);

// Writes all bytes to a blocking descriptor; false on error.
bool WriteAll(int fd, const void* data, std::size_t size);
// Reads exactly `size` bytes from a blocking descriptor; false on error or end.
bool ReadExact(int fd, void* data, std::size_t size);

bool SendRequest(int fd, const RequestHeader& header, std::string_view data);
bool SendReply(int fd, int64_t result, const std::string& data);
// Reads a reply from a blocking descriptor.
bool ReceiveReply(int fd, int64_t* result, std::string* data);

}  // namespace brev::winmsg::wire
