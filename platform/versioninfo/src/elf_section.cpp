// Sections of 64-bit little-endian ELF files: found through the section
// header table and its name table, every offset checked against the file.
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "versioninfo/versioninfo.h"

namespace brev::versioninfo {
namespace {

// Checked before the whole file is read into memory, so it caps the allocation at 512 MiB.
constexpr std::size_t kMaxFileSize = 512u << 20;

// Subtracts instead of adding offset and length, since their sum could wrap around for large
// values from the file. Size 100, offset 90, length 20: 20 is more than the 10 left, so false.
bool Within(std::size_t size, uint64_t offset, uint64_t length) {
  return offset <= size && length <= size - offset;
}

}  // namespace

// `bytes` is written only on success; on false it keeps its old content.
bool ReadElfSection(const std::string& path, const std::string& name, std::string* bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  file.seekg(0, std::ios::end);
  std::streamoff end = file.tellg();
  // A failed tellg gives -1, which the lower bound rejects too.
  if (end < static_cast<std::streamoff>(sizeof(Elf64_Ehdr)) || static_cast<std::size_t>(end) > kMaxFileSize) {
    return false;
  }
  std::string image(static_cast<std::size_t>(end), '\0');
  file.seekg(0);
  if (!file.read(image.data(), end)) return false;

  Elf64_Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  // The lambda below relies on these checks: entries have the size of Elf64_Shdr, the name table's
  // index is below the count, and the whole header table lies inside the image.
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shstrndx >= header.e_shnum ||
      !Within(image.size(), header.e_shoff, uint64_t{header.e_shnum} * sizeof(Elf64_Shdr))) {
    return false;
  }
  // Copies the entry out because its place in the image need not be aligned. `index` must be below
  // e_shnum.
  auto section = [&](std::size_t index) {
    Elf64_Shdr s;
    std::memcpy(&s, image.data() + header.e_shoff + index * sizeof s, sizeof s);
    return s;
  };
  Elf64_Shdr names = section(header.e_shstrndx);
  if (!Within(image.size(), names.sh_offset, names.sh_size)) return false;
  std::string_view name_table(image.data() + names.sh_offset, names.sh_size);
  for (std::size_t i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr s = section(i);
    // An offset past the name table would make substr throw, so such a section is skipped.
    if (s.sh_name >= name_table.size()) continue;
    std::string_view rest = name_table.substr(s.sh_name);
    if (rest.substr(0, rest.find('\0')) != name) continue;
    // The first section of that name decides. SHT_NOBITS sections occupy no bytes in the file, so
    // there is nothing to return.
    if (s.sh_type == SHT_NOBITS || !Within(image.size(), s.sh_offset, s.sh_size)) return false;
    bytes->assign(image.data() + s.sh_offset, s.sh_size);
    return true;
  }
  return false;
}

bool WriteElfFileWithSection(const std::string& path, const std::string& name, const std::string& bytes) {
  // Offset 0 is the empty name of the null section, `name` starts at 1, and ".shstrtab" follows
  // its NUL at name.size() + 2: 15 for a name of 13 characters.
  std::string names = std::string(1, '\0') + name + '\0' + ".shstrtab" + '\0';
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  header.e_ehsize = sizeof header;
  header.e_shentsize = sizeof(Elf64_Shdr);
  header.e_shnum = 3;
  header.e_shstrndx = 2;
  std::size_t data_offset = sizeof header;
  std::size_t names_offset = data_offset + bytes.size();
  // Rounds up to a multiple of 8, the alignment of the section headers: 99 becomes 104.
  header.e_shoff = (names_offset + names.size() + 7) & ~std::size_t{7};

  // Entry 0 stays zero, as ELF reserves it for the null section.
  Elf64_Shdr sections[3] = {};
  sections[1].sh_name = 1;
  sections[1].sh_type = SHT_PROGBITS;
  sections[1].sh_offset = data_offset;
  sections[1].sh_size = bytes.size();
  sections[2].sh_name = static_cast<uint32_t>(name.size() + 2);
  sections[2].sh_type = SHT_STRTAB;
  sections[2].sh_offset = names_offset;
  sections[2].sh_size = names.size();

  // The parts must be appended in the order the offsets were worked out: header, data, names,
  // padding, section headers.
  std::string image(reinterpret_cast<const char*>(&header), sizeof header);
  image += bytes;
  image += names;
  image.resize(header.e_shoff, '\0');
  image.append(reinterpret_cast<const char*>(sections), sizeof sections);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  return static_cast<bool>(file.write(image.data(), static_cast<std::streamsize>(image.size())));
}

}  // namespace brev::versioninfo
