// Code points to 8-bit text of a Windows code page, one character at a time
// so that every delivered byte can be traced to its character.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <string>

namespace brev::vendral {

class Encoder {
 public:
  explicit Encoder(std::int32_t code_page);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  std::int32_t Code_Page() const { return code_page_; }
  // Appends the character's bytes, or "?" when the code page lacks it.
  void Append(char32_t c, std::string& out);

 private:
  std::int32_t code_page_;
  iconv_t cd_;
};

}  // namespace brev::vendral
