// Framework III: the file is a store of frames addressed in 16-byte units
// (frame n starts at n x 16), each naming the next by its link word (the
// frame's length in units). Text frames (type 0) and containers (types 4 and
// 9) carry data; every other frame is passed over.
//
// The reader position holds the whole state:
// - byte count: high half the frame data left plus 1 (0: no frame open),
//   low half the data bytes read so far;
// - secondary word: the current frame (high half) and its link word;
// - tertiary word: the frames opened so far (low 24 bits), and bit 29 while
//   the last code began with 0x0C.
// A walk that opens more frames than the file has units ends the document.
#include "engine/readers/formats/bounded_bytes.h"
#include "engine/readers/formats/document_bytes.h"
#include "engine/readers/formats/legacy_readers.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine {

namespace {

constexpr std::int64_t kUnit = 16;
constexpr std::uint16_t kFirstFrame = 3;
constexpr std::uint8_t kText = 0, kContainer = 4, kContainer2 = 9, kEmpty = 0xEE, kUnreadable = 0xFF;
constexpr std::int32_t kStepMask = 0xFFFFFF;
constexpr std::int32_t kAfterPageCode = 1 << 29;
constexpr std::uint32_t kMaxData = 0xFFFE;

std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(Word16_At(b, at).value_or(0));
}

struct FrameHead {
  std::uint16_t link = 0;
  std::uint8_t type = kUnreadable;
  std::uint32_t length = 0;
  std::int64_t data = 0;  // file offset of the frame's data
};

// The head of frame `frame`; false when the file does not hold it.
bool Read_Frame_Head(ReaderState& r, std::uint16_t frame, FrameHead& head) {
  const std::int64_t at = frame * kUnit;
  std::vector<std::uint8_t> b;
  if (!Read_Document_Bytes(r, at, 6, b)) return false;
  head.link = Le16(b, 0);
  head.type = b[5];
  if (head.type != kText && head.type != kContainer && head.type != kContainer2) return true;
  if (!Read_Document_Bytes(r, at + 6, 4, b)) return false;
  head.length = std::min<std::uint32_t>(Le16(b, 0), kMaxData);
  const std::uint16_t size = std::max<std::uint16_t>(Le16(b, 2), 10);
  std::vector<std::uint8_t> rest;
  if (!Read_Document_Bytes(r, at + 10, size - 10u, rest)) return false;
  const std::uint16_t value = Le16(rest, 0);
  head.data = at + size;
  if (head.length == 0) {
    head.type = kEmpty;
  } else if (head.type != kText && value != 0) {
    head.type = kUnreadable;  // a container whose value is set holds no text
  } else if (const std::uint16_t start = Le16(rest, 4); head.type == kText && start != 0 && value == 0 &&
                                                       start < head.link) {
    head.data = at + (start + 1) * kUnit;
  }
  return true;
}

std::uint32_t Data_Left(const ReaderState& r) {
  const std::uint32_t high = static_cast<std::uint32_t>(r.position.offset) >> 16;
  return high == 0 ? 0 : high - 1;
}

std::uint16_t Current_Frame(const ReaderState& r) { return static_cast<std::uint16_t>(r.position.secondary >> 16); }

// Opens the frames after the current one until one carries data; false at
// the end of the chain or the file.
bool Open_Next_Frame(ReaderState& r) {
  const std::int64_t units = Record_File_Size(*r.file) / kUnit;
  for (;;) {
    const std::int32_t steps = (r.position.tertiary & kStepMask) + 1;
    if (steps > units + 1) return false;
    r.position.tertiary = (r.position.tertiary & ~kStepMask) | steps;
    const auto frame = static_cast<std::uint16_t>(Current_Frame(r) + (r.position.secondary & 0xFFFF));
    FrameHead head;
    if (!Read_Frame_Head(r, frame, head)) return false;
    r.position.secondary = static_cast<std::uint32_t>(frame) << 16 | head.link;
    if (head.type == kText || head.type == kContainer || head.type == kContainer2) {
      r.position.offset = static_cast<std::int32_t>((head.length + 1) << 16);
      return Move_Byte_Source(r, head.data);
    }
  }
}

// The next data byte of the open frame; false when the frame's data is used
// up or the file ends.
bool Frame_Byte(ReaderState& r, std::uint8_t& byte) {
  if (Data_Left(r) == 0) return false;
  const auto before = static_cast<std::uint32_t>(r.position.offset);
  if (!Next_Reader_Byte(r, byte)) return false;
  r.position.offset = static_cast<std::int32_t>(before - 0x10000 + 1);
  return true;
}

}  // namespace

void Read_Framework_Character(ReaderState& r) {
  for (;;) {
    if (Data_Left(r) == 0) {
      // The next frame with data begins a paragraph.
      r.current = r.file && Open_Next_Frame(r) ? rc::kParagraph : rc::kEnd;
      return;
    }
    std::uint8_t b = 0;
    if (!Frame_Byte(r, b)) {
      if (r.end_of_data) {
        r.current = rc::kEnd;
        return;
      }
      continue;
    }
    const bool after_page_code = (r.position.tertiary & kAfterPageCode) != 0;
    r.position.tertiary &= ~kAfterPageCode;
    if (b == 0) {
      // A code runs to the next zero byte.
      std::uint8_t first = 0, c = 0;
      const bool any = Frame_Byte(r, first) && first != 0;
      while (any && Frame_Byte(r, c) && c != 0) {
      }
      if (any && (first == 0x81 || first == 0x01)) {
        r.current = rc::kParagraph;
        return;
      }
      if (any && first == 0x0C) r.position.tertiary |= kAfterPageCode;
      continue;
    }
    if (b == 0x0D && after_page_code) continue;
    r.current = b == 0x09 || b == 0x0D || (b >= 0x20 && b <= 0xFE) ? b : ' ';
    return;
  }
}

ReaderFormat Framework_Reader_Format() {
  ReaderFormat framework = Reader_Format_Of(Read_Framework_Character, [](ReaderState& r) {
    const auto& b = r.buffer;
    if (r.buffer_count < 10 || b[6] != 0xED || b[7] != 0xFB || b[8] != 0 || b[9] != 0) return false;
    r.position = ReaderPosition{0, static_cast<std::uint32_t>(kFirstFrame) << 16, 0};
    return true;
  });
  // The byte source goes back to the current frame's data.
  framework.seek = [](ReaderState& r) -> std::optional<std::int32_t> {
    if (Data_Left(r) == 0) return 0;
    FrameHead head;
    if (!r.file || !Read_Frame_Head(r, Current_Frame(r), head)) return 1;
    return Move_Byte_Source(r, head.data + (r.position.offset & 0xFFFF)) ? 0 : 1;
  };
  return framework;
}

}  // namespace brev::engine
