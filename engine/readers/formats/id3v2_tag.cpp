/*
 * Loads an ID3v2.3 tag from a file into memory and looks up text in the frames it kept.
 * Load_ID3v2_Tag checks the ten header bytes, reads the whole body, undoes unsynchronisation,
 * steps over the extended header and hands the rest to Read_Frames, which appends each frame to
 * the tag. Get_ID3v2_Text_Frame works only on that filled tag and never touches the file, so a
 * load has to come first. Failure codes and header-flag bits travel together in one result.
 */
#include "engine/readers/formats/id3v2_tag.h"

#include <algorithm>
#include <stdexcept>

#include "engine/readers/formats/byte_fields.h"
#include "engine/readers/formats/file_range.h"

namespace brev::engine {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The body as the frames see it: every 0x00 after 0xFF dropped.
Bytes Remove_Unsynchronisation(const Bytes& body) {
  Bytes out;
  out.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    // Looks at the input, not at what was kept, so one zero goes per 0xFF: FF 00 00 becomes FF 00.
    if (body[i] == 0x00 && i > 0 && body[i - 1] == 0xFF) continue;
    out.push_back(body[i]);
  }
  return out;
}

// The caller must make sure four bytes exist at `at`; the loop condition in Read_Frames does so.
bool Is_Frame_Identifier(const Bytes& b, std::size_t at) {
  return std::all_of(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 4),
                     [](std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The frames of the body from `at`; a result code as Load_ID3v2_Tag's.
std::uint16_t Read_Frames(const Bytes& body, std::size_t at, Tid3v2tag& tag) {
  // Fewer than ten bytes left cannot hold a frame header, so such a tail ends the loop as success.
  // Frames added before a failure stay in the tag.
  while (at + 10 <= body.size()) {
    if (std::all_of(body.begin() + static_cast<std::ptrdiff_t>(at), body.begin() + static_cast<std::ptrdiff_t>(at + 10),
                    [](std::uint8_t c) { return c == 0; }))
      break;  // padding
    if (!Is_Frame_Identifier(body, at)) return id3_result::kBadFrameIdentifier;
    Id3v2Frame frame;
    frame.identifier.assign(body.begin() + static_cast<std::ptrdiff_t>(at),
                            body.begin() + static_cast<std::ptrdiff_t>(at + 4));
    frame.size = Big32(body, at + 4);
    const std::uint8_t status = body[at + 8];
    const std::uint8_t format = body[at + 9];
    frame.tag_alter = (status & 0x80) != 0;
    frame.file_alter = (status & 0x40) != 0;
    frame.compressed = (format & 0x80) != 0;
    frame.encrypted = (format & 0x40) != 0;
    frame.grouped = (format & 0x20) != 0;
    at += 10;
    // The header was inside the body, so the subtraction cannot wrap; comparing with what is left
    // also avoids overflowing at + size.
    if (frame.size > tag.frame_size_limit || frame.size > body.size() - at) return id3_result::kFrameParsingFailed;
    std::size_t data = at;
    const std::size_t end = at + frame.size;
    // The optional fields lie ahead of the data in this fixed order and count towards the frame
    // size. With all three flags and a size of 20, six bytes go to them and 14 remain as data.
    if (frame.compressed) {
      if (end - data < 4) return id3_result::kFrameParsingFailed;
      frame.decompressed_size = Big32(body, data);
      data += 4;
    }
    if (frame.encrypted) {
      if (end - data < 1) return id3_result::kFrameParsingFailed;
      frame.encryption_method = body[data++];
    }
    if (frame.grouped) {
      if (end - data < 1) return id3_result::kFrameParsingFailed;
      frame.group = body[data++];
    }
    // An index into the body after unsynchronisation was undone, so it can be lower than the
    // matching offset in the file.
    frame.position = static_cast<std::uint32_t>(data);
    frame.data.assign(body.begin() + static_cast<std::ptrdiff_t>(data), body.begin() + static_cast<std::ptrdiff_t>(end));
    tag.frames.Add(std::move(frame));
    at = end;
  }
  return 0;
}

}  // namespace

const Id3v2Frame& TFrameIndex::At(std::size_t index) const {
  if (index >= frames_.size()) throw std::out_of_range("Array range out of Bounds.");
  return frames_[index];
}

std::uint16_t Load_ID3v2_Tag(const std::string& file_name, Tid3v2tag& tag, std::int64_t offset) {
  tag = Tid3v2tag();
  tag.file_name = file_name;
  FileRange file;
  if (file.Open(file_name) != 0) return id3_result::kCannotOpen;
  Bytes header;
  if (offset < 0 || offset + 10 > file.Size()) return id3_result::kNoHeader;
  if (!file.Read(offset, 10, header)) return id3_result::kReadError;
  // Each size byte carries seven bits; OR-ing the four finds a set top bit in whichever of them
  // has one.
  if (header[0] != 'I' || header[1] != 'D' || header[2] != '3' || header[3] == 0xFF || header[4] == 0xFF ||
      (header[6] | header[7] | header[8] | header[9]) >= 0x80)
    return id3_result::kNoHeader;
  tag.major_version = header[3];
  tag.revision = header[4];
  tag.flags = header[5];
  // Bytes 00 00 02 01 give 2 * 128 + 1 = 257. Four times seven bits keep the size below
  // 0x10000000.
  tag.size = (std::uint32_t{header[6]} << 21) | (std::uint32_t{header[7]} << 14) | (std::uint32_t{header[8]} << 7) |
             header[9];
  // Failure codes leave the low byte zero, so these bits can be joined to them from here on. Flags
  // of 0x81 give 0x10 | 0x80 = 0x90.
  std::uint16_t flag_bits = 0;
  if (tag.flags != 0 && tag.header_flags_allowed) flag_bits |= id3_result::kHeaderFlags;
  if ((tag.flags & 0x1F) != 0) flag_bits |= id3_result::kUnknownHeaderFlags;
  if (tag.major_version != 3) return id3_result::kOtherVersion | flag_bits;
  if (offset + 10 + static_cast<std::int64_t>(tag.size) > file.Size()) return id3_result::kTagTooLarge | flag_bits;
  Bytes body;
  if (!file.Read(offset + 10, tag.size, body)) return id3_result::kReadError | flag_bits;
  // The header's size counts the bytes as stored, so this comes after the read; it precedes
  // parsing because the offsets below index the restored body.
  if ((tag.flags & 0x80) != 0) body = Remove_Unsynchronisation(body);
  std::size_t at = 0;
  if ((tag.flags & 0x40) != 0) {
    if (body.size() < 10) return id3_result::kFrameParsingFailed | flag_bits;
    tag.extended_size = Big32(body, 0);
    tag.extended_flags = static_cast<std::uint16_t>((body[4] << 8) | body[5]);
    tag.padding_size = Big32(body, 6);
    at = 10;
    if ((tag.extended_flags & 0x8000) != 0) {
      if (body.size() < 14) return id3_result::kFrameParsingFailed | flag_bits;
      tag.crc = Big32(body, 10);
      at = 14;
    }
    // The stated size counts the bytes after itself.
    if (tag.extended_size + 4 > at && tag.extended_size + 4 <= body.size()) at = tag.extended_size + 4;
  }
  const std::uint16_t frames = Read_Frames(body, at, tag);
  if (frames != 0) return frames | flag_bits;
  return flag_bits;
}

bool Get_ID3v2_Text_Frame(const Tid3v2tag& tag, const std::string& identifier, std::string& text) {
  text.clear();
  if (tag.major_version != 3 || identifier.size() != 4 || identifier[0] != 'T' || identifier == "TXXX") return false;
  // Frames with the same identifier add to one text in file order; when none matches, the result
  // is still true with an empty text.
  for (std::size_t i = 0; i < tag.frames.Count(); ++i) {
    const Id3v2Frame& frame = tag.frames.At(i);
    const Bytes& d = frame.data;
    if (frame.identifier != identifier || d.empty()) continue;
    if (d[0] == 0) {
      for (std::size_t k = 1; k < d.size(); ++k) {
        text.push_back(static_cast<char>(d[k]));
        if (d[k] < 0x20) break;
      }
    } else if (d[0] == 1 && d.size() > 4) {
      const bool big_endian = d[1] == 0xFE && d[2] == 0xFF;
      if (!big_endian && !(d[1] == 0xFF && d[2] == 0xFE)) continue;
      // Two-byte units after the byte order mark; units with a non-zero high byte are left out. FF
      // FE 41 00 gives "A".
      for (std::size_t k = 3; k + 1 < d.size(); k += 2) {
        const std::uint8_t high = big_endian ? d[k] : d[k + 1];
        const std::uint8_t low = big_endian ? d[k + 1] : d[k];
        if (high != 0) continue;
        if (low < 0x20) {
          if (low >= 1 && low <= 30) text.clear();
          break;
        }
        text.push_back(static_cast<char>(low));
      }
    }
  }
  return true;
}

}  // namespace brev::engine
