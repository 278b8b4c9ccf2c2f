// Version blocks of program and library files: the fixed version record,
// the list of translations and the version strings of each.
//
// A file carries its block in the ELF section ".brev_version", put there by
// the build (brev_version_info in cmake/BrevVersionInfo.cmake). The block is
// a tree of nodes, each
//   uint16 length (the node with its children), uint16 value length,
//   key (8-bit text, NUL, padded to 4 bytes), value (padded to 4), children,
// little-endian: the root "VS_VERSION_INFO" holds the 52-byte fixed record,
// "StringFileInfo" holds one table per translation ("040904E4") of strings
// (values NUL-terminated), "VarFileInfo" holds "Translation", a run of 32-bit
// entries (language in the low half, code page in the high half).
//
// Paths are the file system's own. Every read is bounded by the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brev::versioninfo {

struct [[gnu::packed]] VS_FIXEDFILEINFO {
  uint32_t dwSignature;     // 0xFEEF04BD
  uint32_t dwStrucVersion;  // 0x00010000
  uint32_t dwFileVersionMS;
  uint32_t dwFileVersionLS;
  uint32_t dwProductVersionMS;
  uint32_t dwProductVersionLS;
  uint32_t dwFileFlagsMask;
  uint32_t dwFileFlags;
  uint32_t dwFileOS;
  uint32_t dwFileType;
  uint32_t dwFileSubtype;
  uint32_t dwFileDateMS;
  uint32_t dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

inline constexpr uint32_t kFixedSignature = 0xFEEF04BD;
inline constexpr const char* kVersionSection = ".brev_version";

// The size of the file's version block; 0 when it has none or can't be read.
// *handle is set to 0.
uint32_t GetFileVersionInfoSize(const char* path, uint32_t* handle);
// Copies the block (at most `length` bytes) into `data`; false when the file
// has none or `length` is too small for it.
bool GetFileVersionInfo(const char* path, uint32_t handle, uint32_t length, void* data);
// Looks a value up in a block that GetFileVersionInfo filled: "\" (the fixed
// record), "\VarFileInfo\Translation", "\StringFileInfo\040904E4\FileVersion".
// Keys compare without case. *buffer points into the block; *length is the
// value's size in bytes (for a string, its characters with the NUL).
bool VerQueryValue(const void* block, const char* sub_block, void** buffer, uint32_t* length);

// What a version block states; the build and the tests make blocks of it.
struct Translation {
  uint16_t language = 0x0409;
  uint16_t code_page = 1252;
};

struct StringTable {
  Translation translation;
  std::vector<std::pair<std::string, std::string>> strings;  // name, value
};

struct VersionDeclaration {
  uint64_t file_version = 0;  // most significant half first: 1.2.3.4 = 0x0001000200030004
  uint64_t product_version = 0;
  std::vector<StringTable> string_tables;
  std::vector<Translation> translations;
  bool with_translation_list = true;  // false: no "VarFileInfo" at all
  std::size_t fixed_record_length = sizeof(VS_FIXEDFILEINFO);  // other lengths only to test readers
};

std::string BuildVersionBlock(const VersionDeclaration& declaration);
// "1.2.3.4" (missing parts 0) as a 64-bit version; false for anything else.
bool ParseVersion(const std::string& text, uint64_t* version);

// The ELF section `name` of a file; false when the file is no 64-bit
// little-endian ELF file or has no such section.
bool ReadElfSection(const std::string& path, const std::string& name, std::string* bytes);
// Writes a small ELF file that holds only the section `name` (test files).
bool WriteElfFileWithSection(const std::string& path, const std::string& name, const std::string& bytes);

}  // namespace brev::versioninfo
