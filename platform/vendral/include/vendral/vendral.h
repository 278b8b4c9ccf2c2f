// The PDF text library: page text, character offsets and information fields
// of PDF documents, as 8-bit text in a chosen code page. Every call is
// exported `extern "C"` under its own name; the PDF module loads the library
// by name and binds them, so the types below are the one agreement on widths.
//
// - The library holds one text encoding for the process, set by
//   PDF_SetTextEncoding: code page (default 1252), word gap, line end and
//   paragraph end characters. Characters the code page lacks become "?".
// - Document and offsets handles are positive numbers of the library's own;
//   0 names nothing.
// - A page's characters are numbered as in its word list (page_words.h); the
//   offset of each delivered byte is the number of the character it came
//   from, and a separator after a word has the number just past that word.
#pragma once

#include <cstdint>

namespace brev::vendral {

// Error codes that PDF_OpenDocument stores.
inline constexpr std::int32_t kErrorFileNotFound = 1;   // missing or unreadable file
inline constexpr std::int32_t kErrorDamaged = 2;        // not a PDF, truncated or damaged
inline constexpr std::int32_t kErrorPassword = 3;       // needs a password
inline constexpr std::int32_t kErrorEmptyPath = 4;      // no path given

inline constexpr std::int32_t kDefaultCodePage = 1252;

}  // namespace brev::vendral

extern "C" {

using PDF_SetTextEncoding_Function = void (*)(std::int32_t code_page, std::uint8_t space, std::uint8_t line_end,
                                              std::uint8_t paragraph);
// Path NUL-terminated (a host path); owner and user password NUL-terminated,
// empty for none. 0 on failure with *error set.
using PDF_OpenDocument_Function = std::int32_t (*)(const char* path, const char* owner_password,
                                                   const char* user_password, std::int32_t* error);
using PDF_GetNumPages_Function = std::int32_t (*)(std::int32_t document);
// Page counted from 1. *length: in the buffer's size, out the bytes delivered
// (never above the size: a longer text is cut). *offsets: out the offsets
// handle, 0 when none.
using PDF_GetPageText_Function = void (*)(std::int32_t document, std::int32_t page, char* buffer,
                                          std::int32_t* length, std::int32_t* offsets);
// The offset of the delivered byte at `index`; an index past the text gives
// the page's character count, a negative one -1.
using PDF_GetPageOffset_Function = std::int32_t (*)(std::int32_t offsets, std::int32_t index);
using PDF_FreePageOffsets_Function = void (*)(std::int32_t offsets);
// One line per information field: name, ": ", value, paragraph character.
using PDF_GetMetaData_Function = void (*)(std::int32_t document, char* buffer, std::int32_t* length);
using PDF_CloseDocument_Function = void (*)(std::int32_t document);

}  // extern "C"
