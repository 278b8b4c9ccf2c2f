// Named sets of window colours: the user's own, the installation's (C00 of
// the standard database) and the set in use, FieldColours, picked at
// start-up. A colour of 0 means "not set"; a set with no colour set is not
// valid and gives way to the next source.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brev::core {

class clsColour {
 public:
  int32_t Colour = 0;
};

// Members keyed without regard to case, in insertion order. A new set holds
// ACTIVE, INACTIVE, WORKFLOW, ADMINISTRATION and FOCUS, all 0.
class clsColours {
 public:
  clsColours();
  // std::invalid_argument for a key already present.
  clsColour& Add(int32_t colour, const std::string& key);
  clsColour& Item(int index);  // 1-based; std::out_of_range outside 1..Count
  clsColour& Item(const std::string& key);  // std::out_of_range for an unknown key
  int Count() const { return static_cast<int>(members_.size()); }
  void Remove(int index);
  void Remove(const std::string& key);
  bool ValidColourSet() const;
  void InitialiseColours();

  auto begin() { return members_.begin(); }
  auto end() { return members_.end(); }

 private:
  struct Member {
    std::string key;
    clsColour colour;
  };
  std::vector<Member>::iterator Find(const std::string& key);
  std::vector<Member> members_;
};

inline constexpr int32_t kButtonFaceColour = static_cast<int32_t>(0x8000000F);
inline constexpr int32_t kWhiteColour = 0xFFFFFF;

clsColours& UserColours();
clsColours& DatabaseColours();
// The set in use after InitialiseFieldColours; nullptr before.
extern clsColours* FieldColours;

// Colours that cannot be read: the built-in ones stand for them, as a
// window's colours, or the read's failure is thrown (RecordReadError) where
// they would be edited and saved over the stored ones.
enum class FailedColourReads { kBuiltIn, kThrown };
bool LoadUserColours(FailedColourReads failed = FailedColourReads::kBuiltIn);
bool LoadDatabaseColours(FailedColourReads failed = FailedColourReads::kBuiltIn);
bool InitialiseFieldColours(FailedColourReads failed = FailedColourReads::kBuiltIn);

// The colour a stored text holds: its leading decimal number, rounded;
// std::overflow_error beyond 32 bits.
int32_t ColourFromText(const std::string& text);

}  // namespace brev::core
