// Binding the functions of a document-access module by name: a function the
// module lacks is bound to a replacement that reports error 2000 with the
// module's own text and answers a fixed result, so every caller can call
// every required entry without testing it first.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/frame/errors.h"
#include "engine/frame/ext_module.h"
#include "engine/frame/outside_library.h"
#include "engine/readers/frame/reader_state.h"

namespace brev::engine {

// Text: a type with `static constexpr const char* kText`.
template <class Text, class F, long Result = -1>
struct Missing_Entry;

template <class Text, class R, class... A, long Result>
struct Missing_Entry<Text, R (*)(A...), Result> {
  static R Call(A...) {
    Raise_Error(kErrorDetailOnly, Text::kText);
    if constexpr (!std::is_void_v<R>) return static_cast<R>(Result);
  }
};

// The module's function `name`, or the replacement when it lacks it.
template <class Text, long Result = -1, class F>
void Bind_Required(const Outside_Library& library, const char* name, F& entry) {
  entry = library.Entry_As<F>(name, &Missing_Entry<Text, F, Result>::Call);
}

template <class Text, long Result = -1, class F>
void Set_Missing(F& entry) {
  entry = &Missing_Entry<Text, F, Result>::Call;
}

// A text as a module takes it: one length byte, then at most 255 characters.
inline std::array<std::uint8_t, 256> Length_Prefixed(std::string_view text) {
  std::array<std::uint8_t, 256> out{};
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  out[0] = static_cast<std::uint8_t>(n);
  std::copy_n(text.begin(), n, out.begin() + 1);
  return out;
}

// The text of a length-prefixed buffer of `size` bytes a module filled; the
// length byte is not trusted beyond the buffer.
inline std::string Length_Prefixed_Text(const std::uint8_t* buffer, std::size_t size) {
  if (size == 0) return {};
  const std::size_t n = std::min<std::size_t>(buffer[0], size - 1);
  return std::string(reinterpret_cast<const char*>(buffer) + 1, n);
}

inline ext::Reader_Position To_Module_Position(const ReaderPosition& p) {
  return ext::Reader_Position{p.offset, p.secondary, p.tertiary};
}
inline ReaderPosition From_Module_Position(const ext::Reader_Position& p) {
  return ReaderPosition{p.offset, p.secondary, p.tertiary};
}

// The reader steps every module document shares. The open keeps the
// module's handle in the reader's own value and marks the document as one
// to close in the second.
inline std::int16_t Module_Handle(const ReaderState& r) { return static_cast<std::int16_t>(r.reader_value); }

template <class Entries>
void Read_Module_Character(const Entries& e, ReaderState& r) {
  ext::Reader_Position position = To_Module_Position(r.position);
  r.current = static_cast<std::uint8_t>(e.Ext_Read_Character(Module_Handle(r), &position) & 0xFF);
  r.position = From_Module_Position(position);
}

template <class Entries>
std::optional<std::int32_t> Seek_Module_Document(const Entries& e, ReaderState& r) {
  ext::Reader_Position position = To_Module_Position(r.position);
  e.Ext_Seek(Module_Handle(r), &position);
  return 0;
}

template <class Entries>
void Close_Module_Document(const Entries& e, bool loaded, ReaderState& r) {
  if (loaded && r.reader_value2 != 0) e.Ext_Close_Document(Module_Handle(r));
  r.reader_value2 = 0;
}

}  // namespace brev::engine
