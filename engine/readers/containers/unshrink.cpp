/*
 * Turns a stream of variable-width codes back into bytes, rebuilding the string table as it goes.
 * Each code names a string held as a chain of prefix links, which the main loop walks from the
 * last byte to the first and then reverses through a stack. After each string, the previous code
 * plus this string's first byte fills the lowest free slot, so slots must be handed out in exactly
 * the encoder's order. Output goes to the caller in pieces of 767 bytes, with a shorter one at the
 * end.
 */
#include "engine/readers/containers/unshrink.h"

#include <array>

#include "engine/readers/containers/zip_archive.h"

namespace brev::engine {
namespace {

constexpr int kCodes = 8192;
constexpr int kControl = 256;
constexpr int kFirstFree = 257;
constexpr int kMaxCodeSize = 13;
constexpr std::int16_t kFreeCode = -1;
constexpr std::size_t kOutputBuffer = 767;

class Bit_Reader {
 public:
  explicit Bit_Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  // The next `bits` bits; false once the input is spent.
  bool Read(int bits, int& value) {
    // Too few bits left leaves the position and `value` untouched; Unshrink takes this as the
    // normal end, so padding bits are ignored.
    if (position_ + static_cast<std::size_t>(bits) > bytes_.size() * 8) return false;
    value = 0;
    for (int i = 0; i < bits; ++i, ++position_)
      value |= ((bytes_[position_ / 8] >> (position_ % 8)) & 1) << i;
    return true;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t position_ = 0;
};

struct Code_Table {
  std::array<std::int16_t, kCodes> prefix{};
  std::array<std::uint8_t, kCodes> suffix{};
  int next_free = kFirstFree;

  Code_Table() {
    prefix.fill(kFreeCode);
    for (int c = 0; c < 256; ++c) {
      prefix[static_cast<std::size_t>(c)] = 0;
      suffix[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c);
    }
  }
  bool In_Use(int code) const { return code < 256 || prefix[static_cast<std::size_t>(code)] != kFreeCode; }
  void Find_Free() {
    while (next_free < kCodes && prefix[static_cast<std::size_t>(next_free)] != kFreeCode) ++next_free;
  }
  // Frees every code that is no other code's prefix.
  void Partial_Clear() {
    // Parents are marked before anything is freed, so one call removes only the leaves: if 258 has
    // prefix 257, 258 goes, 257 stays and the next free code is 258.
    std::array<bool, kCodes> parent{};
    for (int c = kFirstFree; c < kCodes; ++c)
      if (In_Use(c) && prefix[static_cast<std::size_t>(c)] >= kFirstFree)
        parent[static_cast<std::size_t>(prefix[static_cast<std::size_t>(c)])] = true;
    for (int c = kFirstFree; c < kCodes; ++c)
      if (!parent[static_cast<std::size_t>(c)]) prefix[static_cast<std::size_t>(c)] = kFreeCode;
    next_free = kFirstFree;
    Find_Free();
  }
};

}  // namespace

std::int32_t Unshrink(const std::vector<std::uint8_t>& compressed,
                      const std::function<std::int32_t(const std::uint8_t*, std::size_t)>& write,
                      const std::function<bool()>& aborted) {
  auto table = std::make_unique<Code_Table>();
  Bit_Reader bits(compressed);
  std::vector<std::uint8_t> output;
  std::vector<std::uint8_t> stack;
  auto flush = [&]() -> std::int32_t {
    const std::int32_t result = output.empty() ? zip_result::kOk : write(output.data(), output.size());
    output.clear();
    return result;
  };
  int code_size = 9;
  int previous = 0;
  if (!bits.Read(code_size, previous)) return zip_result::kOk;
  if (previous >= 256) return zip_result::kBadData;
  std::uint8_t first = static_cast<std::uint8_t>(previous);
  output.push_back(first);
  for (int code = 0; bits.Read(code_size, code);) {
    if (aborted()) return zip_result::kAborted;
    if (code == kControl) {
      int action = 0;
      if (!bits.Read(code_size, action)) break;
      if (action == 1) {
        // The limit of 13 bits keeps codes at 8191 or below, within the table's arrays.
        if (++code_size > kMaxCodeSize) return zip_result::kBadData;
      } else if (action == 2) {
        table->Partial_Clear();
      } else {
        return zip_result::kBadData;
      }
      continue;
    }
    stack.clear();
    int walk = code;
    if (!table->In_Use(code)) {
      // A code being defined by this very step: the previous string and its first byte.
      if (code != table->next_free) return zip_result::kBadData;
      stack.push_back(first);
      walk = previous;
    }
    // After a partial clear, a slot can be refilled with a prefix that leads back to itself, so
    // the guard bounds the walk.
    for (int guard = 0; walk >= kFirstFree; ++guard) {
      if (guard >= kCodes || !table->In_Use(walk)) return zip_result::kBadData;
      stack.push_back(table->suffix[static_cast<std::size_t>(walk)]);
      walk = table->prefix[static_cast<std::size_t>(walk)];
    }
    first = static_cast<std::uint8_t>(walk);
    stack.push_back(first);
    for (auto c = stack.rbegin(); c != stack.rend(); ++c) {
      output.push_back(*c);
      if (output.size() >= kOutputBuffer)
        if (const std::int32_t result = flush(); result != zip_result::kOk) return result;
    }
    table->Find_Free();
    if (table->next_free < kCodes) {
      table->prefix[static_cast<std::size_t>(table->next_free)] = static_cast<std::int16_t>(previous);
      table->suffix[static_cast<std::size_t>(table->next_free)] = first;
      // Moving on at once lets the next step compare an undefined code with the slot it would
      // really fill.
      table->Find_Free();
    }
    previous = code;
  }
  return flush();
}

}  // namespace brev::engine
