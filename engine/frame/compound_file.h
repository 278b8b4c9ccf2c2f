// Read access to compound documents (OLE2 structured storage): the root
// storage of a file, its sub-storages and streams. Names are compared without
// case, as the format asks. Every open reports failure by a null reference,
// never through the error report.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brev::engine {

class CompoundFile;

struct OleStorage {
  std::shared_ptr<const CompoundFile> file;
  uint32_t entry = 0;
};

struct OleStream {
  std::vector<uint8_t> data;
  uint64_t position = 0;
};

using StorageRef = std::shared_ptr<OleStorage>;
using StreamRef = std::shared_ptr<OleStream>;

inline constexpr int32_t kStorageYes = 0;  // the answer "is a compound file"
inline constexpr int32_t kStorageNo = 1;

struct StorageElement {
  std::string name;
  bool is_storage = false;
};

int32_t Is_Storage_File(std::string_view file_name);
// Opens the root storage for reading; others may read the file meanwhile.
void Open_Storage_File(std::string_view file_name, StorageRef& storage);
// Opens the root storage of a compound file held in memory (an archive
// member decoded for detection, which never lies in a file).
void Open_Storage_Bytes(std::vector<uint8_t> bytes, StorageRef& storage);
// The same over bytes the caller holds, which are not copied: they must stay
// as they are while the storage, or a storage opened under it, is used.
void Open_Storage_View(std::span<const uint8_t> bytes, StorageRef& storage);

// One decoding of a compound file that passes by as a stream (an archive's
// member), its bytes handed to `take` in order from the first; false when the
// decoding fails.
using Compound_Take = std::function<void(std::span<const uint8_t>)>;
using Compound_Decoding = std::function<bool(const Compound_Take& take)>;
// The structure of a compound file of `size` bytes, gathered over a few
// decodings that keep only its FAT, directory and mini stream: a compound
// file of its own that has the same storages and streams, its small streams
// whole and its large ones empty. Nothing when the file is no compound file,
// or its structure is not gathered in a few decodings or passes 64 MB (as
// only a damaged file's does).
std::optional<std::vector<uint8_t>> Compound_Structure_Of(uint64_t size, const Compound_Decoding& decode);
void Open_Storage_Stream(const StorageRef& storage, StreamRef& stream, std::string_view name);
void Open_Sub_Storage(std::string_view name, const StorageRef& storage, StorageRef& sub_storage);
// The elements directly inside a storage, in the order the storage keeps them.
std::vector<StorageElement> Storage_Elements(const StorageRef& storage);
// Nothing happens when the stream is not set.
void Stream_Read(const StreamRef& stream, void* buffer, uint32_t n, uint32_t& count);
// origin 0 from the beginning, 1 from the current position, 2 from the end;
// the new position's low 32 bits.
void Stream_Seek(const StreamRef& stream, int64_t offset, int origin, uint32_t& new_position);

template <class T>
void Release_Interface(std::shared_ptr<T>& reference) {
  reference.reset();
}
template <class T, class V>
V Release_Interface_Keep(std::shared_ptr<T>& reference, V value) {
  reference.reset();
  return value;
}

// Copies the whole stream into a new file in pieces of 4,096 bytes and gives
// the file the DOS date-time when it is not 0. I/O errors are dropped.
void Save_Stream_To_File(const StreamRef& stream, std::string_view file_name, int32_t dos_time);

}  // namespace brev::engine
