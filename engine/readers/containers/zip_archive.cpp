// ZIP archive directory, member decoding and member documents.
#include "engine/readers/containers/zip_archive.h"

#include <fcntl.h>
#include <zlib.h>

#include <algorithm>
#include <optional>

#include "engine/frame/code_pages.h"
#include "engine/frame/compound_file.h"
#include "engine/frame/document_files.h"
#include "engine/frame/file_modes.h"
#include "engine/frame/files.h"
#include "engine/frame/host_path.h"
#include "engine/frame/names.h"
#include "engine/frame/own_files.h"
#include "engine/readers/containers/archive_file.h"
#include "engine/readers/containers/explode.h"
#include "engine/readers/containers/unshrink.h"
#include "engine/readers/frame/document_names.h"
#include "engine/readers/frame/document_open.h"

namespace brev::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSearchWindow = 4096;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kNameLimit = 259;
constexpr std::size_t kInflateWindowSize = 32768;
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kDirectorySignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kDescriptorSignature = 0x08074B50;
constexpr std::int64_t kUnknownSize = 2147483647;
constexpr std::size_t kPreviewBytes = 1023;
// A compound member up to this size is told from its bytes whole.
constexpr std::int64_t kWholeCompoundBytes = 4 << 20;

// Built byte by byte, low byte first, so neither alignment nor the host's byte order matters: 50
// 4B 03 04 gives 0x04034B50.
std::uint32_t Get16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }
std::uint32_t Get32(const std::uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }

// Decodes one entry at the cursor's position into the cursor.
std::int32_t Read_Zip_Entry(ZipDirectoryCursor& c) {
  const std::size_t at = static_cast<std::size_t>(c.entry_position);
  const std::size_t left = c.directory.size() > at ? c.directory.size() - at : 0;
  const std::uint8_t* p = c.directory.data() + at;
  if (left >= 4 && Get32(p) == kEndSignature) return zip_result::kNoMoreEntries;
  if (left < kDirectoryEntrySize || Get32(p) != kDirectorySignature) return zip_result::kNoMoreEntries;
  const std::size_t name_length = Get16(p + 28);
  const std::size_t entry_size = kDirectoryEntrySize + name_length + Get16(p + 30) + Get16(p + 32);
  if (left < entry_size) return zip_result::kNoMoreEntries;
  c.uncompressed_size = static_cast<std::int32_t>(Get32(p + 24));
  c.compressed_size = static_cast<std::int32_t>(Get32(p + 20));
  c.date_time = static_cast<std::int32_t>(Get32(p + 12));
  // The field is unsigned in the archive but kept signed: offsets from 0x80000000 up become
  // negative, and Decode_Member refuses those.
  c.local_header_offset = static_cast<std::int32_t>(Get32(p + 42));
  c.method = static_cast<std::uint16_t>(Get16(p + 10));
  // The high byte of the "made by" field is the host system; only for 0, the DOS family, is the
  // low attribute byte taken as DOS attributes.
  c.attribute = p[5] == 0 ? p[38] : 0;
  c.name.assign(reinterpret_cast<const char*>(p + kDirectoryEntrySize), std::min(name_length, kNameLimit));
  std::replace(c.name.begin(), c.name.end(), '/', '\\');
  // Steps by the full stored lengths, even when the name kept above was cut to 259 bytes;
  // otherwise the next entry would be read from the wrong place.
  c.entry_position += static_cast<std::int32_t>(entry_size);
  return zip_result::kOk;
}

// The offset of the end record, searched backwards in overlapping windows.
std::optional<std::int64_t> Find_End_Record(ArchiveFile& in, std::int64_t size) {
  std::int64_t start = std::max<std::int64_t>(0, size - static_cast<std::int64_t>(kSearchWindow));
  Bytes window;
  for (;;) {
    const auto length = static_cast<std::size_t>(std::min<std::int64_t>(kSearchWindow, size - start));
    window.resize(length);
    if (!in.Read_At(start, window.data(), length)) return std::nullopt;
    if (length >= kEndRecordSize) {
      // Scanning from the back finds the record nearest the end of the file. The start leaves room
      // for all 22 bytes of the record, and the length test above keeps the unsigned subtraction
      // from wrapping.
      for (std::size_t i = length - kEndRecordSize + 1; i-- > 0;)
        if (Get32(window.data() + i) == kEndSignature) return start + static_cast<std::int64_t>(i);
    }
    if (start == 0) return std::nullopt;
    // Windows step back by 4074 bytes, not 4096, so a record lying across a window's edge is whole
    // in the next one. A 10000-byte file is searched from 5904, then 1830, then 0.
    start = std::max<std::int64_t>(0, start - static_cast<std::int64_t>(kSearchWindow - kEndRecordSize));
  }
}

// Where one extraction goes: a work file, the member's bytes in memory, or
// only its first flush in memory; the CRC-32 and the size limit over every
// byte.
class Member_Output {
 public:
  // Into the work file `name` (none: the bytes are counted only).
  Member_Output(const std::string& name, std::int64_t limit)
      : file_(name.empty() ? -1 : Replace_With_New_File(Host_Path(name), O_WRONLY)), limit_(limit) {}
  // Into memory: the member whole, or (`first_flush_only`) its first bytes.
  Member_Output(Bytes& bytes, std::int64_t limit, bool first_flush_only)
      : limit_(limit), bytes_(&bytes), first_flush_only_(first_flush_only) {}
  // To `take`, as the decoding gives them.
  Member_Output(const Compound_Take& take, std::int64_t limit) : limit_(limit), take_(&take) {}
  bool Opened() const { return file_.is_open(); }
  std::int32_t Write(const std::uint8_t* data, std::size_t n) {
    // The failure code is only a way to stop the decoder; Peek_Archive_Member turns it back into
    // success. The preview is as long as the first flush allows: up to 1023 bytes, but at most 767
    // for a shrunk member, whose decoder flushes that often. Neither the limit nor the CRC is
    // applied on this path.
    if (first_flush_only_) {
      // A preview keeps the first bytes of the first flush and ends the decoding.
      bytes_->assign(data, data + std::min(n, kPreviewBytes));
      return zip_result::kWriteFailed;
    }
    written_ += static_cast<std::int64_t>(n);
    // Checked before anything is passed on, so a member that unpacks to more than its limit stops
    // here and the sink never holds more than `limit_` bytes.
    if (written_ > limit_) return zip_result::kBadData;
    crc_ = crc32(crc_, data, static_cast<uInt>(n));
    if (bytes_ != nullptr) {
      bytes_->insert(bytes_->end(), data, data + n);
      return zip_result::kOk;
    }
    if (take_ != nullptr) {
      (*take_)(std::span<const std::uint8_t>(data, n));
      return zip_result::kOk;
    }
    file_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
    return file_.good() ? zip_result::kOk : zip_result::kWriteFailed;
  }
  std::uint32_t Crc() const { return static_cast<std::uint32_t>(crc_); }
  void Close() { file_.close(); }

 private:
  Output_File file_;
  std::int64_t limit_;
  // At most one of `bytes_` and `take_` is set, by the constructor used; with both null the bytes
  // go to `file_`. Both point at the caller's objects, which must outlive this one.
  Bytes* bytes_ = nullptr;
  const Compound_Take* take_ = nullptr;
  bool first_flush_only_ = false;
  std::int64_t written_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
};

void Remove_Output(const std::string& name) { Remove_Own_File(Host_Path(name)); }

bool Aborted() { return State().abort_flag != 0; }

std::int32_t Copy_Stored_Member(ArchiveFile& in, std::int64_t size, Member_Output& out) {
  Bytes chunk(kInflateWindowSize);
  while (size > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(size, kInflateWindowSize));
    // A short read means the file ends before the member does, so it is an error rather than the
    // end of the data.
    if (in.Read(chunk.data(), n) != n) return zip_result::kReadFailed;
    if (const std::int32_t result = out.Write(chunk.data(), n); result != zip_result::kOk) return result;
    size -= static_cast<std::int64_t>(n);
    if (Aborted()) return zip_result::kAborted;
  }
  return zip_result::kOk;
}

// Raw inflate; `consumed` is the compressed bytes the stream took.
std::int32_t Inflate_Member(ArchiveFile& in, std::int64_t compressed_size, Member_Output& out,
                            std::int64_t& consumed) {
  z_stream z{};
  // Negative window bits select bare deflate data, since ZIP members carry no zlib header or
  // checksum; the CRC is kept by Member_Output instead.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return zip_result::kBadData;
  Bytes input(4096);
  Bytes window(kInflateWindowSize);
  std::int64_t read = 0;
  std::int32_t result = zip_result::kOk;
  for (int status = Z_OK; status != Z_STREAM_END && result == zip_result::kOk;) {
    if (z.avail_in == 0) {
      // Reads are not cut to the member's size, so the buffer may hold bytes that follow it; the
      // deflate stream marks its own end. Only a stream that still wants input after passing its
      // size by more than 2 bytes fails: with a size of 100, one full 4096-byte read is allowed
      // and a second is not.
      if (read > compressed_size + 2 || Aborted()) {
        result = Aborted() ? zip_result::kAborted : zip_result::kReadFailed;
        break;
      }
      const auto got = static_cast<uInt>(in.Read(input.data(), input.size()));
      if (got == 0) {
        result = zip_result::kReadFailed;
        break;
      }
      read += got;
      z.next_in = input.data();
      z.avail_in = got;
    }
    z.next_out = window.data();
    z.avail_out = static_cast<uInt>(window.size());
    status = inflate(&z, Z_NO_FLUSH);
    // Z_BUF_ERROR only says that this call could make no progress; the next turn supplies a fresh
    // window and, if needed, more input.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      result = zip_result::kBadData;
      break;
    }
    result = out.Write(window.data(), window.size() - z.avail_out);
  }
  // The file position is usually past the member by now, so the stream's own count is what locates
  // a data descriptor behind it. The loop leaves by break rather than return so that inflateEnd
  // runs on each path.
  consumed = static_cast<std::int64_t>(z.total_in);
  inflateEnd(&z);
  return result;
}

std::int32_t Unshrink_Member(ArchiveFile& in, std::int64_t compressed_size, Member_Output& out) {
  // Read in chunks: a damaged size allocates no more than the file holds.
  Bytes compressed;
  Bytes chunk(kInflateWindowSize);
  for (std::int64_t left = compressed_size; left > 0;) {
    const std::size_t got =
        in.Read(chunk.data(), static_cast<std::size_t>(std::min<std::int64_t>(left, kInflateWindowSize)));
    if (got == 0) return zip_result::kReadFailed;
    compressed.insert(compressed.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    left -= static_cast<std::int64_t>(got);
  }
  // Unshrink refers to `compressed` during the whole call instead of copying it, and takes it as
  // one vector, which is why the chunks are joined first.
  return Unshrink(
      compressed, [&](const std::uint8_t* data, std::size_t n) { return out.Write(data, n); }, Aborted);
}

// Explodes the member from its compressed bytes, which end the input.
std::int32_t Explode_Member(ArchiveFile& in, std::int64_t compressed_size, std::int64_t uncompressed_size,
                            std::uint32_t flags, Member_Output& out) {
  std::int64_t left = compressed_size;
  // The callback ends the input at the member's last byte, so the decoder cannot run into the next
  // member. An abort also looks like the end of input to it, and the last line of this function
  // turns the resulting read failure back into kAborted.
  const CompressedInput read = [&](std::uint8_t* buffer, std::size_t n) -> std::size_t {
    if (left <= 0 || Aborted()) return 0;
    const std::size_t got = in.Read(buffer, static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(n))));
    left -= static_cast<std::int64_t>(got);
    return got;
  };
  const ExplodeOptions options{(flags & 2) != 0, (flags & 4) != 0};
  const std::int32_t result = Explode(
      read, uncompressed_size, options, [&](const std::uint8_t* data, std::size_t n) { return out.Write(data, n); },
      Aborted);
  return result == zip_result::kReadFailed && Aborted() ? zip_result::kAborted : result;
}

// The CRC-32 of a data descriptor, read with or without its signature.
std::optional<std::uint32_t> Descriptor_Crc(ArchiveFile& in, std::int64_t at) {
  std::uint8_t d[8];
  if (!in.Read_At(at, d, sizeof d)) return std::nullopt;
  // The signature is optional in practice: with it the CRC is the second word, without it the
  // first. Eight bytes cover both forms.
  return Get32(d) == kDescriptorSignature ? Get32(d + 4) : Get32(d);
}

// Decodes the member whose local header is at `offset` into `out`; the
// member's DOS date and time into `date_time`.
std::int32_t Decode_Member(const std::string& archive, std::int32_t offset, Member_Output& out,
                           std::int32_t& date_time) {
  ArchiveFile in(archive);
  if (!in.Is_Open()) return zip_result::kCannotOpenForExtraction;
  std::uint8_t h[kLocalHeaderSize];
  if (offset < 0 || !in.Read_At(offset, h, sizeof h)) return zip_result::kReadFailed;
  if (Get32(h) != kLocalSignature) return zip_result::kBadData;
  const std::uint32_t flags = Get16(h + 6);
  const std::uint32_t method = Get16(h + 8);
  std::uint32_t stored_crc = Get32(h + 14);
  std::int64_t compressed = Get32(h + 18);
  std::int64_t uncompressed = Get32(h + 22);
  date_time = static_cast<std::int32_t>(Get32(h + 10));
  // The flag alone is not enough: when the header gives a compressed size anyway, its sizes and
  // CRC are used and no descriptor is read.
  const bool descriptor = (flags & 8) != 0 && compressed == 0;
  if (descriptor) {
    // The sizes are not known yet, so the largest signed 32-bit value stands for "no bound" and
    // the inflater relies on the stream's own end.
    compressed = uncompressed = kUnknownSize;
    stored_crc = 0;
  }
  if (method != 0 && method != 1 && method != 6 && method != 8) return zip_result::kUnsupportedMethod;
  // Shrunk and Imploded data end only by the sizes, which the header must give.
  if ((method == 1 || method == 6) && descriptor) return zip_result::kUnsupportedMethod;
  if ((flags & 1) != 0) return zip_result::kEncrypted;
  // Name and extra lengths come from the local header, as they may differ from those in the
  // directory. With offset 0, an 8-byte name and no extra field, the data starts at 38.
  const std::int64_t data_start = offset + static_cast<std::int64_t>(kLocalHeaderSize) + Get16(h + 26) + Get16(h + 28);
  in.Seek(data_start);
  // Only Inflate_Member changes this; for it the true length is known after decoding, and the
  // descriptor is looked for right behind that point.
  std::int64_t consumed = compressed;
  const std::int32_t result = method == 0   ? Copy_Stored_Member(in, compressed, out)
                              : method == 1 ? Unshrink_Member(in, compressed, out)
                              : method == 6 ? Explode_Member(in, compressed, uncompressed, flags, out)
                                            : Inflate_Member(in, compressed, out, consumed);
  if (result != zip_result::kOk) return result;
  if (descriptor) {
    const auto crc = Descriptor_Crc(in, data_start + consumed);
    if (!crc) return zip_result::kReadFailed;
    stored_crc = *crc;
  }
  // A work file is closed before success is reported, because Unzip_Member then opens it again to
  // set its time.
  out.Close();
  return out.Crc() == stored_crc ? zip_result::kOk : zip_result::kCrcMismatch;
}

// Runs one decoding of the instance's one extraction at a time.
std::int32_t Decode_Alone(const std::string& archive, std::int32_t offset, Member_Output& out,
                          std::int32_t& date_time) {
  ZipState& z = State().Part<ZipState>();
  // A decoding started while another runs, for instance from a callback that receives the bytes,
  // gets kInUse and leaves the flag to the outer call. Decode_Member's many returns all come back
  // through here, so the flag is cleared for each result.
  if (z.extraction_in_use) return zip_result::kInUse;
  z.extraction_in_use = true;
  const std::int32_t result = Decode_Member(archive, offset, out, date_time);
  z.extraction_in_use = false;
  return result;
}

}  // namespace

// On success the cursor already holds the first entry and the whole directory in memory, so later
// steps need no file. On failure it is left closed and empty.
std::int32_t Find_First_Zip_Entry(const std::string& archive, ZipDirectoryCursor& cursor) {
  Close_Zip_Directory(cursor);
  ArchiveFile in(archive);
  if (!in.Is_Open()) return zip_result::kCannotOpenArchive;
  const std::int64_t size = in.Size();
  if (size <= 0) return zip_result::kCannotOpenArchive;
  const auto end = Find_End_Record(in, size);
  if (!end) return zip_result::kCannotOpenArchive;
  // A directory entry takes 46 bytes, so an end record before that offset has none in front of it.
  // An archive with no members, which is just an end record at 0, is therefore reported as
  // damaged.
  if (*end < static_cast<std::int64_t>(kDirectoryEntrySize)) return zip_result::kDamagedDirectory;
  std::uint8_t record[kEndRecordSize];
  if (!in.Read_At(*end, record, std::min<std::size_t>(kEndRecordSize, static_cast<std::size_t>(size - *end))))
    return zip_result::kCannotOpenArchive;
  const std::int64_t directory = Get32(record + 16);
  if (directory > *end) return zip_result::kDamagedDirectory;
  // The 4 extra bytes take in the end record's signature, which Read_Zip_Entry meets after the
  // last entry. With the directory at 900 and the end record at 1000, 104 bytes are loaded.
  cursor.directory.resize(static_cast<std::size_t>(*end - directory + 4));
  if (!in.Read_At(directory, cursor.directory.data(), cursor.directory.size())) {
    Close_Zip_Directory(cursor);
    return zip_result::kCannotOpenArchive;
  }
  cursor.entry_position = 0;
  cursor.open = true;
  const std::int32_t result = Read_Zip_Entry(cursor);
  if (result != zip_result::kOk) Close_Zip_Directory(cursor);
  return result;
}

// Reaching the end resets the whole cursor, name and offsets included, so callers must copy what
// they need from the current entry before stepping.
std::int32_t Find_Next_Zip_Entry(ZipDirectoryCursor& cursor) {
  if (!cursor.open) return zip_result::kNoMoreEntries;
  const std::int32_t result = Read_Zip_Entry(cursor);
  if (result != zip_result::kOk) Close_Zip_Directory(cursor);
  return result;
}

void Close_Zip_Directory(ZipDirectoryCursor& cursor) { cursor = ZipDirectoryCursor{}; }

std::int32_t Unzip_Member(const std::string& archive, const std::string& output, std::int32_t local_header_offset,
                          std::int64_t size_limit) {
  // A folder entry makes its folders; a file, the folders above it.
  const std::string host_output = output.empty() ? std::string() : Host_Path(output);
  if (!output.empty() && output.back() == '\\') {
    Make_Folder_Path(host_output);
    return zip_result::kOk;
  }
  // The test for slash > 0 avoids trying to create the root folder when the file sits directly in
  // it.
  if (const std::size_t slash = host_output.rfind('/'); slash != std::string::npos && slash > 0)
    Make_Folder_Path(host_output.substr(0, slash));
  Member_Output out(output, size_limit);
  if (!output.empty() && !out.Opened()) return zip_result::kWriteFailed;
  std::int32_t date_time = 0;
  const std::int32_t result = Decode_Alone(archive, local_header_offset, out, date_time);
  // Without an output name there is no file to remove or date, so the decoding's result is the
  // whole answer.
  if (output.empty()) return result;
  if (result != zip_result::kOk) {
    // Whatever was written before the failure goes, so a cut-off or corrupt file is never left
    // under the output name.
    Remove_Output(output);
    return result;
  }
  RecordFile file;
  // Setting the time is an extra: if the file cannot be opened again, the extraction still counts
  // as successful.
  if (file.file.Open(Host_Path(output), FileAccessMode::kUpdate, OpenDisposition::kOpenExisting) == kIoOk)
    Set_File_Time(file, date_time);
  return result;
}

std::int32_t Peek_Archive_Member(const std::string& archive, std::int32_t local_header_offset,
                                 std::vector<std::uint8_t>& first_bytes) {
  first_bytes.clear();
  Member_Output out(first_bytes, kUnknownSize, true);
  std::int32_t date_time = 0;
  const std::int32_t result = Decode_Alone(archive, local_header_offset, out, date_time);
  // The preview ends the decoding at its first flush.
  return result == zip_result::kWriteFailed ? zip_result::kOk : result;
}

std::int32_t Read_Archive_Member(const std::string& archive, std::int32_t local_header_offset,
                                 std::int64_t size_limit, std::vector<std::uint8_t>& content) {
  content.clear();
  // Room for the declared size at once: growing would hold the bytes twice.
  content.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(size_limit, 0, kUnknownSize)));
  Member_Output out(content, size_limit, false);
  std::int32_t date_time = 0;
  const std::int32_t result = Decode_Alone(archive, local_header_offset, out, date_time);
  // A failure late in the member, such as a CRC mismatch, would otherwise leave plausible but
  // wrong bytes with the caller.
  if (result != zip_result::kOk) content.clear();
  return result;
}

std::optional<std::vector<std::uint8_t>> Archive_Member_Structure(const std::string& archive,
                                                                 std::int32_t local_header_offset,
                                                                 std::int64_t size_limit) {
  return Compound_Structure_Of(static_cast<std::uint64_t>(std::max<std::int64_t>(size_limit, 0)),
                               [&](const Compound_Take& take) {
                                 // Each run of the callback gets a new Member_Output, so the byte
                                 // count and CRC start afresh for each decoding. A run counts only
                                 // if the member decodes completely and its CRC matches.
                                 Member_Output out(take, size_limit);
                                 std::int32_t date_time = 0;
                                 return Decode_Alone(archive, local_header_offset, out, date_time) == zip_result::kOk;
                               });
}

bool Is_Zip_File(const std::string& name) {
  // The ".exe" test is case-sensitive and looks at the whole path, not just its end.
  if (name.find('.') == std::string::npos || name.find(".exe") != std::string::npos) return false;
  std::string folder = name;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  if (Directory_Exists(folder)) return false;
  ArchiveFile in(name);
  std::uint8_t start[4];
  // The file must begin with a local header: an archive with other data in front, or one without
  // members, is not recognised.
  return in.Is_Open() && in.Read_At(0, start, 4) && Get32(start) == kLocalSignature;
}

bool Is_Archive_File(const std::string& name) {
  const std::string extension = Upper_Case_String(File_Extension(name));
  return (extension == "ZIP" || extension == "ENC" || extension == "TMP") && Is_Zip_File(name);
}

void Open_Archive_Directory(const std::string& archive) {
  ZipState& z = State().Part<ZipState>();
  Close_Archive_Directory();
  z.archive_name = archive.substr(0, 255);
  z.last_result = Find_First_Zip_Entry(archive, z.cursor);
  z.archive_open = z.last_result == zip_result::kOk;
  // Kept apart from `last_result`, which the listing functions below overwrite, so the outcome of
  // opening stays readable.
  z.open_status = z.last_result;
}

bool Accept_Archive_Member() { return true; }

// Hands out the entry the cursor is on and then reads one ahead, so `last_result` speaks of the
// next member, not the returned one. With two members the calls give true, true, false: the second
// finds no more entries and only clears `archive_open`, and the third closes up and sets
// `last_result` back to kOk.
bool Next_Archive_Member(std::string& member, std::int32_t& size, std::int32_t& date_time) {
  ZipState& z = State().Part<ZipState>();
  if (z.last_result == zip_result::kNoMoreEntries || !z.archive_open) {
    Close_Archive_Directory();
    z.last_result = zip_result::kOk;
    return false;
  }
  size = z.cursor.uncompressed_size;
  date_time = z.cursor.date_time;
  member = z.cursor.name;
  z.last_result = Find_Next_Zip_Entry(z.cursor);
  if (z.last_result == zip_result::kOk) return true;
  if (z.last_result == zip_result::kNoMoreEntries) {
    z.archive_open = false;
    return true;
  }
  return false;
}

bool Preview_Archive_Member(std::string& member, std::int32_t& size, std::int32_t& date_time,
                            std::vector<std::uint8_t>& content) {
  ZipState& z = State().Part<ZipState>();
  if (z.last_result == zip_result::kNoMoreEntries || !z.archive_open) {
    Close_Archive_Directory();
    z.last_result = zip_result::kOk;
    return false;
  }
  const std::int32_t peeked = Peek_Archive_Member(z.archive_name, z.cursor.local_header_offset, content);
  // The cursor has not moved, so another call tries the same member again; the error is left in
  // `last_result`.
  if (peeked != zip_result::kOk) {
    z.last_result = peeked;
    return false;
  }
  size = z.cursor.uncompressed_size;
  date_time = z.cursor.date_time;
  member = z.cursor.name;
  static constexpr std::uint8_t kOleSignature[] = {0xD0, 0xCF, 0x11, 0xE0};
  // A compound file's format shows in its structure: a large one's is
  // gathered over a few decodings; a small one, or one whose structure is
  // not gathered so, is held whole, once.
  if (content.size() >= 4 && std::equal(kOleSignature, kOleSignature + 4, content.begin())) {
    std::optional<Bytes> structure;
    if (z.cursor.uncompressed_size > kWholeCompoundBytes)
      structure = Archive_Member_Structure(z.archive_name, z.cursor.local_header_offset, z.cursor.uncompressed_size);
    if (structure) {
      content = std::move(*structure);
    } else {
      Read_Archive_Member(z.archive_name, z.cursor.local_header_offset, z.cursor.uncompressed_size, content);
    }
  }
  z.last_result = Find_Next_Zip_Entry(z.cursor);
  if (z.last_result == zip_result::kNoMoreEntries) z.archive_open = false;
  return z.last_result == zip_result::kOk || z.last_result == zip_result::kNoMoreEntries;
}

// Leaves `last_result` and `open_status` as they are, so callers can still read them or must reset
// them themselves.
void Close_Archive_Directory() {
  ZipState& z = State().Part<ZipState>();
  Close_Zip_Directory(z.cursor);
  z.archive_open = false;
}

bool Extract_Named_Archive_Member(const std::string& document_name, const std::string& work_file) {
  const Document_Name_Parts parts = Document_Name_Parts_Of(document_name);
  if (parts.member.empty() || !Is_Zip_Member_Name(document_name)) return false;
  const std::string& archive = parts.file;
  const std::string member = Upper_Case_String(parts.member);
  ZipState& z = State().Part<ZipState>();
  // A directory that is already open is searched from its current entry onwards and its cursor
  // moves; only one opened here is closed again below. Names are compared in upper case, so case
  // does not matter.
  const bool opened_here = !z.archive_open;
  if (opened_here) Open_Archive_Directory(archive);
  bool extracted = false;
  if (z.cursor.open || z.last_result == zip_result::kOk) {
    while (Upper_Case_String(z.cursor.name) != member && z.last_result == zip_result::kOk && z.cursor.open)
      z.last_result = Find_Next_Zip_Entry(z.cursor);
    // The loop also stops when the entries run out, which resets the cursor, so both conditions
    // are tested again before its offset is used. The directory's size serves as the limit on what
    // may be unpacked.
    if (z.cursor.open && Upper_Case_String(z.cursor.name) == member)
      extracted = Unzip_Member(archive, work_file, z.cursor.local_header_offset, z.cursor.uncompressed_size) ==
                  zip_result::kOk;
  }
  if (opened_here) Close_Archive_Directory();
  return extracted;
}

void Install_Zip_Members() {
  Document_Source_Steps().extract_container_member = [](ReaderState&, const std::string& name) -> std::string {
    if (!Is_Zip_Member_Name(name)) return {};
    const std::string work = Temp_File_Name_With_Ext(Work_File_Extension(Document_Name_Parts_Of(name).member));
    if (Extract_Named_Archive_Member(name, work)) return work;
    // Extraction can fail before Unzip_Member is reached, for example when no member matches, so
    // the work name is cleaned up here too. An empty result means that no file was produced.
    Remove_Output(work);
    return {};
  };
}

}  // namespace brev::engine
