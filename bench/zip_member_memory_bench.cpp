// Peak resident memory of telling the formats of a ZIP's members as an
// Automatic rule's scan tells them (Preview_Archive_Member, then
// Detect_Content_Format): a deflated compound file (a Word document's
// elements around one large stream) against a deflated text member of the
// same size, whose first bytes alone are read. Each side runs in a process
// of its own, which the kernel measures (ru_maxrss); the archives are written
// as a stream, so no side inherits them.
//
// Goal: the compound member costs at most 5% of its size over the text
// member (its structure is kept, never its bytes: ratio extra / member <=
// 0.05), and is told as a Word document, the text as text. Its sectors are of
// 512 bytes, so past 7 MB its FAT is listed along a DIFAT chain.
//
//   zip_member_memory_bench [work folder] [member MB, default 256]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/frame/errors.h"
#include "engine/frame/index_config.h"
#include "engine/readers/containers/zip_archive.h"
#include "engine/readers/frame/format_detection.h"
#include "engine/readers/frame/format_tables.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kSector = 512;  // past 7 MB the FAT is listed along a DIFAT chain
constexpr std::uint32_t kEntriesPerFat = kSector / 4;
constexpr std::uint32_t kFatsPerDifat = kEntriesPerFat - 1;
constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD, kDifatSector = 0xFFFFFFFC;
constexpr double kGoal = 0.05;

using Bytes = std::vector<std::uint8_t>;
using Sink = std::function<void(const Bytes&)>;

void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// The registry's text, `bytes` long, one sector at a time.
void Emit_Text(std::uint64_t bytes, const Sink& sink) {
  const std::string line = "file 1987/204 register of the district council, minutes and tenancy notices\n";
  Bytes piece(kSector);
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<std::uint8_t>(line[i % line.size()]);
  for (std::uint64_t left = bytes; left > 0;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kSector));
    sink(n == kSector ? piece : Bytes(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n)));
    left -= n;
  }
}

// The layout of a compound file of one stream: FAT sectors, DIFAT sectors,
// one directory sector, the stream's sectors.
struct Layout {
  std::uint32_t fat = 1, difat = 0, stream = 0;
  std::uint32_t Directory() const { return fat + difat; }
  std::uint32_t Sectors() const { return fat + difat + 1 + stream; }
};
Layout Layout_Of(std::uint32_t stream_sectors) {
  Layout l;
  l.stream = stream_sectors;
  for (;;) {
    l.difat = l.fat > 109 ? (l.fat - 109 + kFatsPerDifat - 1) / kFatsPerDifat : 0;
    if (l.fat * kEntriesPerFat >= l.Sectors()) return l;
    ++l.fat;
  }
}

// A version 3 compound file of one "WordDocument" stream of `stream_sectors`
// sectors of text.
void Emit_Compound_File(std::uint32_t stream_sectors, const Sink& sink) {
  const Layout l = Layout_Of(stream_sectors);
  Bytes header(kSector, 0);
  const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(signature, signature + 8, header.begin());
  Put16(header, 24, 0x3E);
  Put16(header, 26, 3);
  Put16(header, 28, 0xFFFE);
  Put16(header, 30, 9);
  Put16(header, 32, 6);
  Put32(header, 44, l.fat);
  Put32(header, 48, l.Directory());
  Put32(header, 56, 4096);
  Put32(header, 60, kEnd);
  Put32(header, 68, l.difat > 0 ? l.fat : kEnd);
  Put32(header, 72, l.difat);
  for (std::uint32_t i = 0; i < 109; ++i) Put32(header, 76 + 4 * i, i < l.fat ? i : kFree);
  sink(header);
  const std::uint32_t last = l.Sectors() - 1;
  for (std::uint32_t f = 0; f < l.fat; ++f) {
    Bytes fat(kSector);
    for (std::uint32_t i = 0; i < kEntriesPerFat; ++i) {
      const std::uint32_t s = f * kEntriesPerFat + i;
      Put32(fat, i * 4, s < l.fat ? kFatSector : s < l.Directory() ? kDifatSector
                        : s == l.Directory() || s == last ? kEnd : s < last ? s + 1 : kFree);
    }
    sink(fat);
  }
  for (std::uint32_t d = 0; d < l.difat; ++d) {
    Bytes difat(kSector);
    for (std::uint32_t i = 0; i < kFatsPerDifat; ++i) {
      const std::uint32_t listed = 109 + d * kFatsPerDifat + i;
      Put32(difat, i * 4, listed < l.fat ? listed : kFree);
    }
    Put32(difat, kFatsPerDifat * 4, d + 1 < l.difat ? l.fat + d + 1 : kEnd);
    sink(difat);
  }
  Bytes entries(kSector, 0);
  auto entry = [&](std::size_t id, const std::string& name, std::uint8_t type, std::uint32_t child,
                   std::uint32_t start, std::uint32_t size) {
    const std::size_t at = id * 128;
    for (std::size_t i = 0; i < name.size(); ++i) Put16(entries, at + 2 * i, static_cast<std::uint8_t>(name[i]));
    Put16(entries, at + 64, static_cast<std::uint32_t>(2 * (name.size() + 1)));
    entries[at + 66] = type;
    entries[at + 67] = 1;
    Put32(entries, at + 68, kFree);
    Put32(entries, at + 72, kFree);
    Put32(entries, at + 76, child);
    Put32(entries, at + 116, start);
    Put32(entries, at + 120, size);
  };
  entry(0, "Root Entry", 5, 1, kEnd, 0);
  entry(1, "WordDocument", 2, kFree, l.Directory() + 1, stream_sectors * kSector);
  sink(entries);
  Emit_Text(static_cast<std::uint64_t>(stream_sectors) * kSector, sink);
}

// Writes a ZIP of one deflated member whose bytes `emit` gives; the CRC is
// taken in a first pass, the sizes patched in after the second.
bool Write_Zip(const fs::path& file, const std::string& name, const std::function<void(const Sink&)>& emit) {
  uLong crc = crc32(0, nullptr, 0);
  std::uint64_t size = 0;
  emit([&](const Bytes& b) {
    crc = crc32(crc, b.data(), static_cast<uInt>(b.size()));
    size += b.size();
  });
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  Bytes local(30 + name.size(), 0);
  Put32(local, 0, 0x04034B50);
  Put16(local, 4, 20);
  Put16(local, 8, 8);
  Put32(local, 10, 0x5A8B6000);
  Put32(local, 14, static_cast<std::uint32_t>(crc));
  Put32(local, 22, static_cast<std::uint32_t>(size));
  Put16(local, 26, static_cast<std::uint32_t>(name.size()));
  std::copy(name.begin(), name.end(), local.begin() + 30);
  out.write(reinterpret_cast<const char*>(local.data()), static_cast<std::streamsize>(local.size()));
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  Bytes packed(64 * 1024);
  auto drain = [&](int flush, const Bytes* in) {
    z.next_in = in ? const_cast<Bytes::value_type*>(in->data()) : nullptr;
    z.avail_in = in ? static_cast<uInt>(in->size()) : 0;
    do {
      z.next_out = packed.data();
      z.avail_out = static_cast<uInt>(packed.size());
      deflate(&z, flush);
      const auto produced = static_cast<std::streamsize>(packed.size() - z.avail_out);
      out.write(reinterpret_cast<const char*>(packed.data()), produced);
    } while (z.avail_out == 0);
  };
  emit([&](const Bytes& b) { drain(Z_NO_FLUSH, &b); });
  drain(Z_FINISH, nullptr);
  const auto compressed = static_cast<std::uint32_t>(z.total_out);
  deflateEnd(&z);
  Put32(local, 18, compressed);
  Bytes central(46 + name.size(), 0);
  Put32(central, 0, 0x02014B50);
  Put16(central, 4, 20);
  Put16(central, 6, 20);
  std::copy(local.begin() + 8, local.begin() + 26, central.begin() + 10);
  Put16(central, 28, static_cast<std::uint32_t>(name.size()));
  std::copy(name.begin(), name.end(), central.begin() + 46);
  const auto directory_at = static_cast<std::uint32_t>(local.size() + compressed);
  Bytes end(22, 0);
  Put32(end, 0, 0x06054B50);
  Put16(end, 8, 1);
  Put16(end, 10, 1);
  Put32(end, 12, static_cast<std::uint32_t>(central.size()));
  Put32(end, 16, directory_at);
  out.write(reinterpret_cast<const char*>(central.data()), static_cast<std::streamsize>(central.size()));
  out.write(reinterpret_cast<const char*>(end.data()), static_cast<std::streamsize>(end.size()));
  out.seekp(0);
  out.write(reinterpret_cast<const char*>(local.data()), 30);
  return out.good();
}

// Tells the formats of the archive's members in a child process, as the
// scan does; the child's peak resident memory in MB and the last format told.
bool Tell_In_Child(const std::string& archive, double& peak_mb, int& format) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    using namespace brev::engine;
    Begin_Export_Call();
    Config() = IndexConfig();
    for (int i = 2; i < kFormatCount; ++i) Config().formats_set.set(static_cast<std::size_t>(i));
    Load_Allowed_Formats();
    Open_Archive_Directory(archive);
    std::string member;
    std::int32_t size = 0, date_time = 0;
    std::vector<std::uint8_t> content;
    int told = 0;
    while (Preview_Archive_Member(member, size, date_time, content))
      told = Detect_Content_Format(content, "", archive + " (" + member + ")");
    _exit(told);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return false;
  peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  format = WEXITSTATUS(status);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "zip_member_bench");
  const std::uint32_t member_mb = argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 256;
  if (member_mb == 0 || member_mb > 400) {
    std::fprintf(stderr, "zip_member_memory_bench: the member is 1 to 400 MB\n");
    return 2;
  }
  fs::create_directories(work);
  fs::current_path(work);
  const std::uint32_t sectors = member_mb * (1u << 20) / kSector;
  std::printf("writing a compound member and a text member of %u MB in %s ...\n", member_mb, work.c_str());
  if (!Write_Zip("ole.zip", "MEMO.DOC", [&](const Sink& sink) { Emit_Compound_File(sectors, sink); })) return 1;
  const std::uint64_t ole_bytes = (1ull + Layout_Of(sectors).Sectors()) * kSector;
  if (!Write_Zip("text.zip", "MEMO.TXT", [&](const Sink& sink) { Emit_Text(ole_bytes, sink); })) return 1;

  double text_mb = 0, ole_mb = 0;
  int text_format = 0, ole_format = 0;
  if (!Tell_In_Child("text.zip", text_mb, text_format) || !Tell_In_Child("ole.zip", ole_mb, ole_format)) {
    std::fprintf(stderr, "zip_member_memory_bench: a child did not end\n");
    return 1;
  }
  const double member = static_cast<double>(ole_bytes) / (1 << 20);
  const double ratio = (ole_mb - text_mb) / member;
  std::printf("text member      peak %8.1f MB   told %d\n", text_mb, text_format);
  std::printf("compound member  peak %8.1f MB   told %d\n", ole_mb, ole_format);
  std::printf("extra %.1f MB for a member of %.1f MB: ratio %.2f (goal <= %.2f)\n", ole_mb - text_mb, member, ratio,
              kGoal);
  const bool told = ole_format == brev::engine::format::kWinWord && text_format == brev::engine::format::kAscii;
  if (!told) std::printf("formats told: %d and %d, where Word and text were made\n", ole_format, text_format);
  const bool met = told && ratio <= kGoal;
  std::printf("%s\n", met ? "goal met" : "a goal MISSED");
  fs::remove(work / "ole.zip");
  fs::remove(work / "text.zip");
  return met ? 0 : 1;
}
