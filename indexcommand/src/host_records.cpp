#include "indexcommand/host_records.h"

#include <algorithm>
#include <cstring>

namespace brev::indexcommand {

namespace {

// Progress records: three int32 from byte 1, the elapsed time from byte 13
// (20 bytes, NUL-ended), as the indexing run lays them out.
constexpr std::size_t kValues = 1, kElapsed = 13, kElapsedWidth = 20;
// Removal progress: the int32 count from byte 1, the elapsed time from byte 5.
constexpr std::size_t kRemovedElapsed = 5;
// Scan counters: the int16 number in bytes 1-2, the int32 value in bytes 5-8.
constexpr std::size_t kCounterNumber = 1, kCounterValue = 5;
// A status line carries no NUL: it is the line's width at most.
constexpr std::size_t kStatusLineWidth = 127;

// The text from `offset` up to its NUL, at most `width` bytes, within the block.
std::string TextAt(std::string_view block, std::size_t offset, std::size_t width) {
  if (offset >= block.size()) return {};
  const std::string_view rest = block.substr(offset, width);
  return std::string(rest.substr(0, rest.find('\0')));
}

template <class T>
T NumberAt(std::string_view block, std::size_t offset) {
  T value{};
  if (offset + sizeof value <= block.size()) std::memcpy(&value, block.data() + offset, sizeof value);
  return value;
}

std::string WithoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

HostRecord DecodeHostRecord(std::string_view block) {
  HostRecord record;
  if (block.empty()) return record;
  switch (block[0]) {
    case 'M':
      record.kind = HostRecord::Kind::kMessageLine;
      record.text = TextAt(block, 1, block.size());
      break;
    case 'S': {
      // The heading is placed in a line of blanks; a mark of 1 stands for
      // text placed from the first column.
      record.kind = HostRecord::Kind::kStatusLine;
      std::string text = TextAt(block, 1, kStatusLineWidth);
      std::replace(text.begin(), text.end(), '\x01', ' ');
      record.text = WithoutTrailingBlanks(std::move(text));
      break;
    }
    case 'R':
      record.kind = HostRecord::Kind::kReportLine;
      record.text = TextAt(block, 1, block.size());
      break;
    case 'B':
      // A busy beat carries no counter number.
      record.counter = NumberAt<std::int16_t>(block, kCounterNumber);
      if (record.counter >= 1 && record.counter <= 6) {
        record.kind = HostRecord::Kind::kScanCounter;
        record.values[0] = NumberAt<std::int32_t>(block, kCounterValue);
      }
      break;
    case 'F':
    case 'H':
      record.kind = block[0] == 'F' ? HostRecord::Kind::kDocumentProgress : HostRecord::Kind::kMergeProgress;
      for (std::size_t i = 0; i < record.values.size(); ++i)
        record.values[i] = NumberAt<std::int32_t>(block, kValues + 4 * i);
      record.elapsed = TextAt(block, kElapsed, kElapsedWidth);
      break;
    case 'D':
      record.kind = HostRecord::Kind::kRemovalProgress;
      record.values[0] = NumberAt<std::int32_t>(block, kValues);
      record.elapsed = TextAt(block, kRemovedElapsed, kElapsedWidth);
      break;
    default:
      break;
  }
  return record;
}

}  // namespace brev::indexcommand
