// ID3v2.3 tags at the start of MP3 files: the tag header, the optional
// extended header and the frames, read whole into memory after the tag's
// size is checked against the file. Only major version 3 is parsed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brev::engine {

struct Id3v2Frame {
  std::string identifier;  // 4 characters, A-Z and 0-9
  std::uint32_t position = 0;  // of the data, from the tag body's start
  std::uint32_t size = 0;
  bool tag_alter = false;
  bool file_alter = false;
  bool compressed = false;
  bool encrypted = false;
  bool grouped = false;
  std::uint32_t decompressed_size = 0;
  std::uint8_t encryption_method = 0;
  std::uint8_t group = 0;
  std::vector<std::uint8_t> data;
};

// TFrameIndex: the frames of one tag, in file order. Indexed access outside
// the frames throws std::out_of_range("Array range out of Bounds.").
class TFrameIndex {
 public:
  std::size_t Count() const { return frames_.size(); }
  const Id3v2Frame& At(std::size_t index) const;
  void Add(Id3v2Frame frame) { frames_.push_back(std::move(frame)); }
  void Clear() { frames_.clear(); }

 private:
  std::vector<Id3v2Frame> frames_;
};

// Tid3v2tag.
struct Tid3v2tag {
  std::string file_name;
  std::uint8_t major_version = 0;
  std::uint8_t revision = 0;
  std::uint8_t flags = 0;  // 0x80 unsynchronisation, 0x40 extended header, 0x20 experimental
  std::uint32_t size = 0;  // of the body, after the 10 header bytes
  std::uint32_t extended_size = 0;
  std::uint16_t extended_flags = 0;
  std::uint32_t padding_size = 0;
  std::uint32_t crc = 0;
  bool header_flags_allowed = true;
  std::uint32_t frame_size_limit = 0x10000000;
  TFrameIndex frames;
};

// Load_ID3v2_Tag results: below 256 is success; the high byte names the
// failure, the low byte reports the header flags.
namespace id3_result {
inline constexpr std::uint16_t kCannotOpen = 0x0100;
inline constexpr std::uint16_t kReadError = 0x0300;
inline constexpr std::uint16_t kNoHeader = 0x1000;
inline constexpr std::uint16_t kOtherVersion = 0x1100;
inline constexpr std::uint16_t kTagTooLarge = 0x2000;
inline constexpr std::uint16_t kBadFrameIdentifier = 0x2100;
inline constexpr std::uint16_t kFrameParsingFailed = 0xFE00;
inline constexpr std::uint16_t kHeaderFlags = 0x0010;
inline constexpr std::uint16_t kUnknownHeaderFlags = 0x0080;
}  // namespace id3_result

std::uint16_t Load_ID3v2_Tag(const std::string& file_name, Tid3v2tag& tag, std::int64_t offset = 0);

// The text of the tag's text frames named `identifier` (not "TXXX"); false
// when the tag or the identifier does not allow one.
bool Get_ID3v2_Text_Frame(const Tid3v2tag& tag, const std::string& identifier, std::string& text);

}  // namespace brev::engine
