#include "versioninfo/versioninfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/temp_dir.h"

namespace brev::versioninfo {
namespace {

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
  EXPECT_EQ(translation, 0x04E40409u);

  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\040904E4\\FileDescription"), "Sample library");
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
  broken[broken.size() - 20] = static_cast<char>(0xFF);  // the length of the translation list's node
  std::string broken_path = (dir.path() / "broken.api").string();
  ASSERT_TRUE(WriteElfFileWithSection(broken_path, kVersionSection, broken));
  block = LoadBlock(broken_path);
  ASSERT_FALSE(block.empty());
  EXPECT_EQ(QueryString(block, "\\StringFileInfo\\040704E4\\FileVersion"), "2.0");
  EXPECT_FALSE(VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length));
  std::string overlong = BuildVersionBlock(german);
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
  std::vector<char> small(size - 1);
  EXPECT_FALSE(GetFileVersionInfo(german_path.c_str(), 0, size - 1, small.data()));
}

TEST(VersionInfoTest, VersionsParseAsFourSixteenBitParts) {
  uint64_t version = 0;
  EXPECT_TRUE(ParseVersion("1.2.3.4", &version));
  EXPECT_EQ(version, 0x0001000200030004u);
  EXPECT_TRUE(ParseVersion("5", &version));
  EXPECT_EQ(version, 0x0005000000000000u);
  for (const char* bad : {"", "1.", "1..2", "1.2.3.4.5", "65536", "1.a", " 1"}) {
    EXPECT_FALSE(ParseVersion(bad, &version)) << bad;
  }
}

}  // namespace
}  // namespace brev::versioninfo
