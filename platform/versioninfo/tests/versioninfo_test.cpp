/*
 * Checks version blocks from end to end: one built into a sample library, others built in memory,
 * written into ELF files in a temporary folder and read back through the same calls a program
 * would use. LoadBlock does the two-step read of size and then data, and QueryString turns a
 * look-up into text that can be compared. Further tests damage blocks and ELF headers byte by byte
 * and expect a plain refusal, and the last one covers the parsing of version numbers.
 */
#include "versioninfo/versioninfo.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

namespace brev::versioninfo {
namespace {

// The handle starts at 99 so that the check shows the size call really sets it to 0. An empty
// vector stands for any failure, which lets callers test for that alone.
std::vector<char> LoadBlock(const std::string& path) {
  uint32_t handle = 99;
  uint32_t size = GetFileVersionInfoSize(path.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  std::vector<char> block(size);
  if (size == 0 || !GetFileVersionInfo(path.c_str(), handle, size, block.data())) block.clear();
  return block;
}

std::string QueryString(const std::vector<char>& block, const char* sub_block) {
  void* value = nullptr;
  uint32_t length = 0;
  if (!VerQueryValue(block.data(), sub_block, &value, &length) || length == 0) return "<none>";
  return std::string(static_cast<const char*>(value), length - 1);
}

TEST(VersionInfoTest, TheBuildPutsTheDeclaredBlockIntoALibrary) {
  std::vector<char> block = LoadBlock(SAMPLE_LIBRARY);
  ASSERT_FALSE(block.empty());

  void* value = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\", &value, &length));
  ASSERT_EQ(length, 52u);
  VS_FIXEDFILEINFO fixed;
  // The value is copied out rather than read through a cast pointer, since it lies inside a char
  // buffer with no promise of alignment for the struct.
  std::memcpy(&fixed, value, sizeof fixed);
  EXPECT_EQ(fixed.dwSignature, kFixedSignature);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00030001u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00000007u);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00030001u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0u);

  ASSERT_TRUE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  ASSERT_EQ(length, 4u);
  uint32_t translation;
  std::memcpy(&translation, value, 4);
  // The language 0x0409 is in the low half and code page 1252 (0x04E4) in the high half, so the
  // number reads the other way round from the table's key 040904E4.
  EXPECT_EQ(translation, 0x04E40409u);

  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\040904E4\\FileDescription"), "Sample library");
  // The lower-case path must find the same nodes, as keys are compared without regard to case.
  EXPECT_EQ(QueryString(block, "\\stringfileinfo\\040904e4\\LegalCopyright"), "(c) the sample's makers");
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\040904E4\\FileVersion"), "3.1.0.7");
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\040904E4\\Comments"), "<none>");
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\040704E4\\FileVersion"), "<none>");
}

TEST(VersionInfoTest, OddBlocksAndFilesGetTheirAnswers) {
  testsupport::TempDir dir;
  auto write = [&](const std::string& name, const VersionDeclaration& d) {
    std::string path = (dir.path() / name).string();
    EXPECT_TRUE(WriteElfFileWithSection(path, kVersionSection, BuildVersionBlock(d)));
    return path;
  };
  VersionDeclaration german;
  german.translations = {{0x0407, 1252}};
  german.string_tables = {{{0x0407, 1252}, {{"FileVersion", "2.0"}, {"Comments", ""}}}};
  std::vector<char> block = LoadBlock(write("german.api", german));
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\040704E4\\FileVersion"), "2.0");
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\040704E4\\Comments"), "");  // just its NUL

  VersionDeclaration odd;
  // Four bytes less than the full 52-byte record: the look-up has to report the length the block
  // states, not the size of the struct.
  odd.fixed_record_length = 48;
  odd.with_translation_list = false;
  block = LoadBlock(write("odd.api", odd));
  ASSERT_FALSE(block.empty());
  void* value = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(VerQueryValue(block.data(), "\\", &value, &length));
  EXPECT_EQ(length, 48u);
  EXPECT_FALSE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));

  // A node that claims more than its parent holds is not read, and a block
  // that claims more than the file holds is no block.
  std::string broken = BuildVersionBlock(german);
  // That node is the last in the block and takes 20 bytes: 4 of header, 12 for "Translation" with
  // its NUL, and 4 for one entry. Its length goes from 20 to 255, far past its parent's end.
  broken[broken.size() - 20] = static_cast<char>(0xFF);  // the length of the translation list's node
  std::string broken_path = (dir.path() / "broken.api").string();
  ASSERT_TRUE(WriteElfFileWithSection(broken_path, kVersionSection, broken));
  block = LoadBlock(broken_path);
  // Loading checks only the root's length, so the block still loads and the undamaged string table
  // before the broken node can still be read.
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\040704E4\\FileVersion"), "2.0");
  EXPECT_FALSE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  std::string overlong = BuildVersionBlock(german);
  // This is the high byte of the root's length, which becomes at least 0x7F00 (32512), more than
  // the section holds, so the block is refused on loading.
  overlong[1] = static_cast<char>(0x7F);
  ASSERT_TRUE(WriteElfFileWithSection(broken_path, kVersionSection, overlong));
  EXPECT_TRUE(LoadBlock(broken_path).empty());

  std::string plain = (dir.path() / "plain.txt").string();
  std::ofstream(plain) << "not a program file";
  std::string other_section = (dir.path() / "other.so").string();
  ASSERT_TRUE(WriteElfFileWithSection(other_section, ".data", "xxxx"));
  for (const std::string& path : {plain, other_section, (dir.path() / "missing.api").string()}) {
    uint32_t handle = 0;
    EXPECT_EQ(GetFileVersionInfoSize(path.c_str(), &handle), 0u) << path;
  }
  std::string german_path = (dir.path() / "german.api").string();
  uint32_t size = GetFileVersionInfoSize(german_path.c_str(), nullptr);
  // One byte too few: the call must fail rather than copy part of the block.
  std::vector<char> small(size - 1);
  EXPECT_FALSE(GetFileVersionInfo(german_path.c_str(), 0, size - 1, small.data()));
}

// A damaged program file, cut short or with an offset, count or index that
// points outside it, has no section; its bytes are never read out of bounds.
TEST(VersionInfoTest, DamagedProgramFilesHaveNoSection) {
  testsupport::TempDir dir;
  const std::string path = (dir.path() / "sample.api").string();
  ASSERT_TRUE(WriteElfFileWithSection(path, kVersionSection, "version bytes"));
  std::ifstream in(path, std::ios::binary);
  const std::string good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string section;
  // The undamaged file has to be readable first; otherwise the refusals expected below would prove
  // nothing.
  ASSERT_TRUE(ReadElfSection(path, kVersionSection, &section));
  ASSERT_EQ(section, "version bytes");

  // Each call overwrites the same file. The temporary stream closes at the end of its statement,
  // so the bytes are on disk before the section is looked for.
  const auto read = [&](const std::string& image) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << image;
    std::string found;
    return ReadElfSection(path, kVersionSection, &found);
  };
  // The section headers close the file: every shorter copy lacks them.
  for (std::size_t length = 0; length < good.size(); ++length)
    EXPECT_FALSE(read(good.substr(0, length))) << "cut at " << length;

  Elf64_Ehdr header;
  std::memcpy(&header, good.data(), sizeof header);
  const auto at_section = [&](std::size_t index, std::size_t field) {
    return header.e_shoff + index * sizeof(Elf64_Shdr) + field;
  };
  // Close to the top of the 64-bit range, yet adding anything below 0x10000 does not wrap round to
  // a small number, so a sum of offset and size stays far past the end of the file.
  const uint64_t far = 0xFFFFFFFFFFFF0000u;
  const struct {
    const char* what;
    std::size_t at;
    uint64_t value;
    std::size_t width;
  } damage[] = {
      {"section table past the end", offsetof(Elf64_Ehdr, e_shoff), far, 8},
      {"more sections than the file holds", offsetof(Elf64_Ehdr, e_shnum), 0xFFFF, 2},
      {"name table index past the sections", offsetof(Elf64_Ehdr, e_shstrndx), 3, 2},
      {"name table past the end", at_section(header.e_shstrndx, offsetof(Elf64_Shdr, sh_offset)), far, 8},
      {"name table longer than the file", at_section(header.e_shstrndx, offsetof(Elf64_Shdr, sh_size)), far, 8},
      {"section past the end", at_section(1, offsetof(Elf64_Shdr, sh_offset)), far, 8},
      {"section longer than the file", at_section(1, offsetof(Elf64_Shdr, sh_size)), good.size(), 8},
      {"section name past its table", at_section(1, offsetof(Elf64_Shdr, sh_name)), 0xFFFFFFFF, 4},
  };
  // Each row spoils a fresh copy of the good image in one field only, so a wrongly accepted file
  // points to the one check concerned.
  for (const auto& d : damage) {
    std::string image = good;
    std::memcpy(image.data() + d.at, &d.value, d.width);  // little-endian, as the file
    EXPECT_FALSE(read(image)) << d.what;
  }
}

TEST(VersionInfoTest, VersionsParseAsFourSixteenBitParts) {
  uint64_t version = 0;
  EXPECT_TRUE(ParseVersion("1.2.3.4", &version));
  EXPECT_EQ(version, 0x0001000200030004u);
  // Missing parts count as zero and the first number is still the highest part, so "5" means
  // 5.0.0.0.
  EXPECT_TRUE(ParseVersion("5", &version));
  EXPECT_EQ(version, 0x0005000000000000u);
  // Covers empty parts, a fifth part, a number one above the 16-bit limit, and characters that are
  // not digits, a leading space among them.
  for (const char* bad : {"", "1.", "1..2", "1.2.3.4.5", "65536", "1.a", " 1"}) {
    EXPECT_FALSE(ParseVersion(bad, &version)) << bad;
  }
}

}  // namespace
}  // namespace brev::versioninfo
