// Format detection from a document's content: a fixed sequence of
// signatures over the first block, a few extension tests and, when nothing
// matched, statistics over the bytes. Compound files are classified by their
// storage elements. Answers are limited to the formats the open index allows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/compound_file.h"

namespace brev::engine {

// The whole compound file the first block began, opened only when the
// block's signature asks for it; null when there is none.
using Storage_Opener = std::function<StorageRef()>;

std::uint8_t Detect_File_Format(const std::string& name, std::string_view hint);
// Detection of content held in memory (an archive member's first bytes, or
// a compound file whole), never written to a file; `name` is what the access
// module is told it is.
std::uint8_t Detect_Content_Format(const std::vector<std::uint8_t>& content, std::string_view hint,
                                   const std::string& name);
// The signatures and statistics over one block, for a hint already upper-cased.
std::uint8_t Detect_Block_Format(std::span<const std::uint8_t> block, const std::string& hint,
                                 const Storage_Opener& whole);
std::uint8_t Detect_OLE_Document_Format(const StorageRef& storage);
bool Find_In_First_Block(std::span<const std::uint8_t> block, std::string_view text);
bool Is_Source_Extension(std::string_view hint);

}  // namespace brev::engine
