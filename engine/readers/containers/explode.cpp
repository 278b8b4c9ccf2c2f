// Invariants: bits are taken least significant first; a code never reads
// past the input (a code longer than the bits left is the input's end, -3);
// the output never holds more than the uncompressed size; every tree is a
// prefix code over exactly its 256 or 64 values.
#include "engine/readers/containers/explode.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "engine/readers/containers/zip_archive.h"

namespace brev::engine {
namespace {

constexpr std::size_t kInputBlock = 4096;
constexpr std::size_t kExplodeWindowSize = 32768;
constexpr int kMaxCodeBits = 16;
constexpr int kLiteralValues = 256;
constexpr int kLengthValues = 64;
constexpr int kDistanceValues = 64;
constexpr int kLongMatch = 63;  // a length code this large is followed by 8 more bits

class Bit_Input {
 public:
  explicit Bit_Input(const CompressedInput& read) : read_(read) {}

  // At least `n` bits (at most 32) buffered, unless the input ends first.
  void Fill(int n) {
    while (count_ < n) {
      if (next_ == end_) {
        end_ = static_cast<std::size_t>(read_(block_.data(), block_.size()));
        next_ = 0;
        if (end_ == 0) return;
      }
      bits_ |= static_cast<std::uint64_t>(block_[next_++]) << count_;
      count_ += 8;
    }
  }
  // The next `n` bits; false when the input ends first.
  bool Take(int n, std::uint32_t& value) {
    Fill(n);
    if (count_ < n) return false;
    value = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << n) - 1));
    Drop(n);
    return true;
  }
  std::uint32_t Peek(int n) const { return static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << n) - 1)); }
  int Available() const { return count_; }
  void Drop(int n) {
    bits_ >>= n;
    count_ -= n;
  }

 private:
  const CompressedInput& read_;
  std::array<std::uint8_t, kInputBlock> block_{};
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

std::uint32_t Reverse_Bits(std::uint32_t value, int n) {
  std::uint32_t out = 0;
  for (int i = 0; i < n; ++i, value >>= 1) out = (out << 1) | (value & 1);
  return out;
}

// A Shannon-Fano tree as a table indexed by the next `bits` input bits:
// value << 5 | code length, 0 where no code begins.
class Shannon_Fano_Tree {
 public:
  // Reads the tree's description: a byte holding the count of run bytes - 1,
  // then runs of (values - 1) << 4 | (bit length - 1). kOk, -3 or -4.
  std::int32_t Read(Bit_Input& in, int values) {
    std::uint32_t runs = 0;
    if (!in.Take(8, runs)) return zip_result::kReadFailed;
    std::vector<int> lengths;
    for (std::uint32_t i = 0; i <= runs; ++i) {
      std::uint32_t run = 0;
      if (!in.Take(8, run)) return zip_result::kReadFailed;
      lengths.insert(lengths.end(), (run >> 4) + 1, static_cast<int>(run & 0x0F) + 1);
      if (lengths.size() > static_cast<std::size_t>(values)) return zip_result::kBadData;
    }
    if (lengths.size() != static_cast<std::size_t>(values)) return zip_result::kBadData;
    return Build(lengths) ? zip_result::kOk : zip_result::kBadData;
  }

  // The next value; kOk, -3 when the input ends inside a code, -4 for bits
  // that begin no code.
  std::int32_t Decode(Bit_Input& in, std::uint32_t& value) const {
    in.Fill(bits_);
    const int available = std::min(in.Available(), bits_);
    const std::uint16_t entry = table_[in.Peek(available)];
    if (entry == 0) return available < bits_ ? zip_result::kReadFailed : zip_result::kBadData;
    const int length = entry & 0x1F;
    if (length > available) return zip_result::kReadFailed;
    in.Drop(length);
    value = entry >> 5;
    return zip_result::kOk;
  }

 private:
  // Codes from the bit lengths: in the stable ascending order of the lengths,
  // the last value gets code 0 and each earlier one the code after it, with
  // codes counted in 16-bit steps of 2^(16 - length); a code's bits are read
  // from its most significant end.
  bool Build(const std::vector<int>& lengths) {
    std::vector<int> order(lengths.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lengths[a] < lengths[b]; });
    bits_ = *std::max_element(lengths.begin(), lengths.end());
    table_.assign(std::size_t{1} << bits_, 0);
    std::uint32_t code = 0;
    std::uint32_t increment = 0;
    int last_length = 0;
    for (auto i = order.rbegin(); i != order.rend(); ++i) {
      code += increment;
      const int length = lengths[static_cast<std::size_t>(*i)];
      if (length != last_length) {
        last_length = length;
        increment = 1u << (kMaxCodeBits - length);
      }
      if (code + increment > (1u << kMaxCodeBits)) return false;  // more codes than the bits can hold
      const std::uint32_t first = Reverse_Bits(code >> (kMaxCodeBits - length), length);
      for (std::uint32_t fill = first; fill < table_.size(); fill += 1u << length) {
        if (table_[fill] != 0) return false;  // one code the prefix of another
        table_[fill] = static_cast<std::uint16_t>((*i << 5) | length);
      }
    }
    return true;
  }

  std::vector<std::uint16_t> table_;
  int bits_ = 0;
};

// The output window: the dictionary the matches copy from, written out
// whenever it fills.
class Output_Window {
 public:
  explicit Output_Window(const DecodedOutput& write) : write_(write), window_(kExplodeWindowSize) {}
  std::int32_t Put(std::uint8_t byte) {
    window_[static_cast<std::size_t>(position_ % kExplodeWindowSize)] = byte;
    ++position_;
    return position_ % kExplodeWindowSize == 0 ? write_(window_.data(), kExplodeWindowSize) : zip_result::kOk;
  }
  // The byte `back` bytes before the next one; zero before the start.
  std::uint8_t Behind(std::int64_t back) const {
    const std::int64_t at = position_ - back;
    return at < 0 ? 0 : window_[static_cast<std::size_t>(at % static_cast<std::int64_t>(kExplodeWindowSize))];
  }
  std::int32_t Flush() {
    const auto rest = static_cast<std::size_t>(position_ % static_cast<std::int64_t>(kExplodeWindowSize));
    return rest == 0 ? zip_result::kOk : write_(window_.data(), rest);
  }
  std::int64_t Position() const { return position_; }

 private:
  const DecodedOutput& write_;
  std::vector<std::uint8_t> window_;
  std::int64_t position_ = 0;
};

}  // namespace

std::int32_t Explode(const CompressedInput& read, std::int64_t uncompressed_size, ExplodeOptions options,
                     const DecodedOutput& write, const std::function<bool()>& aborted) {
  Bit_Input in(read);
  Shannon_Fano_Tree literals, lengths, distances;
  if (options.literal_tree)
    if (const std::int32_t result = literals.Read(in, kLiteralValues); result != zip_result::kOk) return result;
  if (const std::int32_t result = lengths.Read(in, kLengthValues); result != zip_result::kOk) return result;
  if (const std::int32_t result = distances.Read(in, kDistanceValues); result != zip_result::kOk) return result;
  const int low_distance_bits = options.large_dictionary ? 7 : 6;
  const std::uint32_t minimum_match = options.literal_tree ? 3 : 2;

  Output_Window out(write);
  while (out.Position() < uncompressed_size) {
    if (aborted()) return zip_result::kAborted;
    std::uint32_t is_literal = 0;
    if (!in.Take(1, is_literal)) return zip_result::kReadFailed;
    std::int32_t result = zip_result::kOk;
    if (is_literal != 0) {
      std::uint32_t byte = 0;
      if (options.literal_tree) {
        result = literals.Decode(in, byte);
      } else if (!in.Take(8, byte)) {
        result = zip_result::kReadFailed;
      }
      if (result == zip_result::kOk) result = out.Put(static_cast<std::uint8_t>(byte));
      if (result != zip_result::kOk) return result;
      continue;
    }
    std::uint32_t low = 0, high = 0, length = 0;
    if (!in.Take(low_distance_bits, low)) return zip_result::kReadFailed;
    if (result = distances.Decode(in, high); result != zip_result::kOk) return result;
    if (result = lengths.Decode(in, length); result != zip_result::kOk) return result;
    if (length == kLongMatch) {
      std::uint32_t more = 0;
      if (!in.Take(8, more)) return zip_result::kReadFailed;
      length += more;
    }
    length += minimum_match;
    const std::int64_t back = static_cast<std::int64_t>((high << low_distance_bits) | low) + 1;
    for (std::uint32_t i = 0; i < length && out.Position() < uncompressed_size; ++i)
      if (result = out.Put(out.Behind(back)); result != zip_result::kOk) return result;
  }
  return out.Flush();
}

}  // namespace brev::engine
