// Writes the C source that puts a file's version block into its ELF section.
//   version_block_tool OUT.c --file-version 1.2.3.4 [--product-version V]
//     [--translation 0409:1252] [--string Name=Value]...
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "versioninfo/versioninfo.h"

using namespace brev::versioninfo;

namespace {

// Returns the exit status, so that main can report a problem and leave in one statement.
int Fail(const std::string& message) {
  std::cerr << "version_block_tool: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("no output file");
  VersionDeclaration declaration;
  Translation translation;
  std::vector<std::pair<std::string, std::string>> strings;
  // Options come in pairs with their values, so a last option without one fails before its name is
  // even looked at.
  for (int i = 2; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) return Fail("no value for " + option);
    std::string value = argv[++i];
    if (option == "--file-version") {
      if (!ParseVersion(value, &declaration.file_version)) return Fail("bad version " + value);
    } else if (option == "--product-version") {
      if (!ParseVersion(value, &declaration.product_version)) return Fail("bad version " + value);
    } else if (option == "--translation") {
      unsigned language = 0, code_page = 0;
      // The language is read as hex and the code page as decimal: "0409:1252" gives 0x0409 and
      // 0x04E4.
      if (std::sscanf(value.c_str(), "%x:%u", &language, &code_page) != 2) return Fail("bad translation " + value);
      translation = {static_cast<uint16_t>(language), static_cast<uint16_t>(code_page)};
    } else if (option == "--string") {
      // Only the first "=" splits, so "Comments=a=b" keeps "a=b" as its value.
      std::size_t equals = value.find('=');
      if (equals == std::string::npos) return Fail("bad string " + value);
      strings.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    } else {
      return Fail("unknown option " + option);
    }
  }
  // Set after the loop, so --translation applies to all strings wherever it stands, and the list
  // names the same pair as the table's key.
  declaration.translations = {translation};
  declaration.string_tables = {StringTable{translation, strings}};
  std::string block = BuildVersionBlock(declaration);

  // Opened only once the options have been accepted, so a bad one leaves an existing output file
  // alone.
  std::ofstream out(argv[1], std::ios::trunc);
  // Nothing refers to the static array, so without `used` the compiler could drop it; the
  // alignment matches the block's four-byte padding.
  out << "/* Made by version_block_tool. */\n"
      << "__attribute__((used, aligned(4), section(\"" << kVersionSection << "\")))\n"
      << "static const unsigned char brev_version_block[" << block.size() << "] = {";
  for (std::size_t i = 0; i < block.size(); ++i) {
    out << (i % 16 == 0 ? "\n  " : " ") << static_cast<unsigned>(static_cast<unsigned char>(block[i])) << ",";
  }
  out << "\n};\n";
  return out ? 0 : Fail("cannot write " + std::string(argv[1]));
}
