// The open PDF documents of the module and the character stream read from
// them. A document in slot i has the handle i + 24; handles are the low 16
// bits of what a caller passes, read as signed, so they run 24 to 32,767.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/frame/ext_module.h"

namespace brev::pdfmodule {

inline constexpr std::int32_t kFirstHandle = 24;
inline constexpr std::int32_t kLastHandle = 32767;
inline constexpr std::int32_t kWorkBufferSize = 131072;

class TDocument {
 public:
  TDocument();
  ~TDocument();
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;

  // 0 on success, else the text library's error code (0 as well when the
  // library lacks the calls; then `Is_Open` stays false).
  std::int32_t Open(const std::string& file_name);
  void Close();
  bool Is_Open() const { return LibraryDocument != 0; }

  // The next character at `position` (page, offset of the character last
  // returned, index of the next one), advancing it.
  std::int32_t Read_Character(engine::ext::Reader_Position& position);
  const std::string& Metadata_Text();

  const std::string& File_Name() const { return FileName; }

 private:
  void Load_Page(std::int32_t page);

  std::int32_t LibraryDocument = 0;
  std::string FileName;  // as the caller named it, made full
  std::int32_t PageCount = 0;
  std::int32_t CurrentPage = -1;
  std::string PageText;
  std::vector<std::int32_t> PageOffsets;
  std::optional<std::string> MetadataText;
  std::vector<char> WorkBuffer;
  std::int32_t CodePage;
};

// The handle of a newly opened document, or the negated low 16 bits of the
// library's error (0 without the library; -1 when the table is full).
std::int32_t Open_Document(const std::string& path);
// The document of a handle, or null.
TDocument* Find_Document(std::int32_t handle);
void Close_Document(std::int32_t handle);
void Close_All_Documents();

// The host path of a document name in the engine's Windows form (or a host
// path already).
std::string Host_File(const std::string& name);

}  // namespace brev::pdfmodule
