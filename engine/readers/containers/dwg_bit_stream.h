// The bit stream of a drawing's object: values packed from the most
// significant bit of each byte, with the drawing's compressed number forms.
// Reading past the end of the bytes sets the failure mark and gives 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brev::engine {

class DwgBitStream {
 public:
  explicit DwgBitStream(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  bool Failed() const { return failed_; }
  bool At_End() const { return position_ >= bytes_.size() * 8; }

  int B();
  int BB();
  std::uint8_t RC();
  double RD();
  std::int32_t RL();
  std::int32_t BS();
  std::int32_t BL();
  double BD();
  double DD(double default_value);
  // False only at the end of the data.
  bool BE();
  double BT();
  // An object's handle; false when its code is not 0, it has no bytes or
  // the data ends.
  bool H();
  // A text of BS characters through Decode_DWG_Text.
  std::string T();
  // Extended entity data; false when a part is 8,192 bytes or more, or the
  // data ends inside it.
  bool EED();
  // Embedded graphics; false when their size is 0 or 8,196 or more, or the
  // data ends inside them.
  bool Graphics();

 private:
  void Skip_Bytes(std::int64_t n);

  const std::vector<std::uint8_t>& bytes_;
  std::size_t position_ = 0;  // in bits
  bool failed_ = false;
};

// Decode_DWG_Text: the drawing's control sequences in a text (%%d, \P,
// \U+XXXX, formatting codes) turned into the engine's characters; a
// paragraph break "\P" becomes a line end.
std::string Decode_DWG_Text(const std::string& text);

}  // namespace brev::engine
