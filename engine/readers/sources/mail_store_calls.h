// The calls of the mail-store bridge library (TARQU632.DLL, here
// libtarqu632.so) as the engine binds them by name. Names and paths are
// length-prefixed (one length byte, then the characters); a buffer the
// bridge fills holds the length byte and at most `size` characters. The
// boolean results are non-zero for true.
#pragma once

#include <cstdint>

#include "engine/frame/ext_module.h"

namespace brev::engine::mail_store {

// Every name buffer: the length byte and up to 255 characters.
inline constexpr int kNameSize = 255;

extern "C" {
using emInit_Function = void (*)();
using emDiscard_Function = void (*)();
using emReadIni_Function = void (*)(const std::uint8_t* rules_file);
using emGetFolder_Function = std::int32_t (*)(std::uint8_t* folder, std::int32_t size);
using emGetFirstHeader_Function = std::int32_t (*)(const std::uint8_t* folder, std::uint8_t* item, std::int32_t size,
                                                   std::int32_t* time_stamp, std::int32_t* item_size,
                                                   std::uint8_t* attachment);
using emGetNextHeader_Function = std::int32_t (*)(std::uint8_t* item, std::int32_t size, std::int32_t* time_stamp,
                                                  std::int32_t* item_size, std::uint8_t* attachment);
using emOpen_Function = std::int32_t (*)(const std::uint8_t* item, std::int32_t* size, std::int32_t* time_stamp);
// The next character of the open message from the position it moves on;
// 0x1A at the end.
using emGet_Function = std::uint8_t (*)(ext::Reader_Position* position);
using emClose_Function = void (*)();
using emOpenAttach_Function = std::int32_t (*)(const std::uint8_t* item, std::uint8_t* local_path, std::int32_t size);
// Writes the default HTML conversion settings (nothing in this bridge).
using WYSHTML_Function = void (*)(std::int32_t mode, const char* engine_folder, std::int32_t, std::int32_t);
}

}  // namespace brev::engine::mail_store
