// The table of open documents and the layout of their character stream:
// page text, paragraph mark, page end, and the end character past the last
// page; with the metadata page on, page 0 is the metadata text.
#include "pdfmodule/document_table.h"

#include <algorithm>
#include <cctype>

#include "paths/paths.h"
#include "pdfmodule/metadata_text.h"
#include "pdfmodule/settings.h"
#include "pdfmodule/text_library.h"
#include "pdfmodule/xmp.h"

namespace brev::pdfmodule {
namespace {

// Also the code page a new document starts with, and so the fallback when the language code has no
// entry below.
constexpr std::int32_t kSystemCodePage = 1252;

// A handle is a slot's index plus kFirstHandle, so slots are never shifted or erased singly; a
// null slot belongs to a closed document and can be filled again.
std::vector<std::unique_ptr<TDocument>>& Table() {
  static std::vector<std::unique_ptr<TDocument>> table;
  return table;
}

// Several language codes share a code page: 3, 4, 1003 and 1004 all give 950. An unlisted code
// keeps the caller's fallback.
std::int32_t Code_Page_Of_Language(std::int32_t language, std::int32_t fallback) {
  switch (language) {
    case 2: case 1002: return 949;
    case 3: case 4: case 1003: case 1004: return 950;
    case 5: case 1005: return 932;
    case 6: case 1006: return 1256;
    case 7: case 1011: return 1255;
    case 1007: return 936;
    case 1008: return 1251;
    case 1009: return 1253;
    case 1010: return 1254;
    case 1012: return 1258;
    case 1013: return 1257;
    case 1014: return 65001;
    default: return fallback;
  }
}

// The library call names no document, so the encoding is set again before each extraction instead
// of once per document.
void Apply_Text_Encoding(std::int32_t code_page) {
  const PDF_Text_Library_Functions& lib = Text_Library();
  if (lib.PDF_SetTextEncoding == nullptr) return;
  const PDF_Module_Settings& s = Settings();
  lib.PDF_SetTextEncoding(Code_Page_Of_Language(s.Language_Code, code_page), s.Space_Character,
                          static_cast<std::uint8_t>(s.Line_End_Character),
                          static_cast<std::uint8_t>(s.Paragraph_Character));
}

// A drive letter that maps a network share becomes the share's name.
std::string Full_Name(const std::string& name) {
  // With Z: mapped to \\srv\share, Z:\a.pdf becomes \\srv\share\a.pdf; substr(2) drops only the
  // letter and colon. Unmapped drives keep their name.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
    if (auto share = paths::NetworkNameOfDrive(name[0])) return *share + name.substr(2);
  }
  return name;
}

}  // namespace

std::string Host_File(const std::string& name) {
  if (!name.empty() && name.front() == '/') return name;
  return paths::ToPosix(name);
}

TDocument::TDocument() : WorkBuffer(kWorkBufferSize), CodePage(kSystemCodePage) { Apply_Text_Encoding(CodePage); }

TDocument::~TDocument() { Close(); }

// Returns 0 on success but also when the library's functions are absent, so the caller has to ask
// Is_Open rather than trust the result. A document already open in this object is closed first,
// even if the new one then fails.
std::int32_t TDocument::Open(const std::string& file_name) {
  Close();
  const PDF_Text_Library_Functions& lib = Text_Library();
  if (lib.PDF_OpenDocument == nullptr || lib.PDF_GetNumPages == nullptr) return 0;
  std::int32_t error = 0;
  const std::int32_t document = lib.PDF_OpenDocument(Host_File(file_name).c_str(), "", "", &error);
  if (document == 0) {
    if (Settings().Open_Failure_Callback != nullptr) Settings().Open_Failure_Callback(file_name.c_str(), error);
    return error;
  }
  LibraryDocument = document;
  FileName = file_name;
  // Ten library pages with the metadata page on count as 11. The count is fixed here while
  // Load_Page reads the setting afresh, so the setting must not change while a document is open.
  PageCount = lib.PDF_GetNumPages(document) + (Settings().Metadata_Page_Enabled ? 1 : 0);
  // No page has number -1, so the first read is sure to load its page.
  CurrentPage = -1;
  PageText.clear();
  PageOffsets.clear();
  MetadataText.reset();
  return 0;
}

void TDocument::Close() {
  if (LibraryDocument != 0 && Text_Library().PDF_CloseDocument != nullptr)
    Text_Library().PDF_CloseDocument(LibraryDocument);
  // Clearing the handle makes a second Close, such as the destructor's, do nothing.
  LibraryDocument = 0;
}

// Built on first demand and kept until the next Open. The empty result for a closed document or a
// missing library function is not kept, so a later call tries again.
const std::string& TDocument::Metadata_Text() {
  if (MetadataText) return *MetadataText;
  const PDF_Text_Library_Functions& lib = Text_Library();
  static const std::string kNone;
  if (!Is_Open() || lib.PDF_GetMetaData == nullptr) return kNone;
  const PDF_Module_Settings& s = Settings();
  const char paragraph = static_cast<char>(s.Paragraph_Character);
  Apply_Text_Encoding(CodePage);
  std::int32_t length = kWorkBufferSize;
  lib.PDF_GetMetaData(LibraryDocument, WorkBuffer.data(), &length);
  // The length goes in as the buffer's capacity and comes back as the text's length; the clamp
  // keeps a negative or oversized answer inside the buffer.
  std::string text(WorkBuffer.data(), static_cast<std::size_t>(std::clamp(length, 0, kWorkBufferSize)));
  text += Read_XMP_Metadata(Host_File(FileName), paragraph);
  text += paragraph + std::string(52, '-') + paragraph + paragraph;
  static const bool month_first = Locale_Puts_Month_First();
  text = Rewrite_Dates(text, month_first);
  // The marks go on after the dates are rewritten, so Rewrite_Dates sees only the text between
  // them.
  if (s.Engine_Version > 6)
    text = static_cast<char>(s.Metadata_Start_Mark) + text + static_cast<char>(s.Metadata_End_Mark);
  MetadataText = std::move(text);
  return *MetadataText;
}

void TDocument::Load_Page(std::int32_t page) {
  const PDF_Text_Library_Functions& lib = Text_Library();
  const PDF_Module_Settings& s = Settings();
  std::int32_t offsets = 0;
  if (s.Metadata_Page_Enabled && page == 0) {
    PageText = Metadata_Text();
  } else {
    // Library pages count from 1. With the metadata page on, stream page 1 is library page 1; with
    // it off, stream page 0 is.
    const std::int32_t library_page = s.Metadata_Page_Enabled ? page : page + 1;
    Apply_Text_Encoding(CodePage);
    std::int32_t length = kWorkBufferSize;
    if (lib.PDF_GetPageText != nullptr)
      lib.PDF_GetPageText(LibraryDocument, library_page, WorkBuffer.data(), &length, &offsets);
    else
      length = 0;
    PageText.assign(WorkBuffer.data(), static_cast<std::size_t>(std::clamp(length, 0, kWorkBufferSize)));
    PageText += static_cast<char>(s.Paragraph_Character);
    PageText += static_cast<char>(s.Page_End_Character);
  }
  // Read_Character uses one index for both containers, so they must have the same length. -1 stays
  // where the library supplies no offset.
  PageOffsets.assign(PageText.size(), -1);
  if (offsets != 0 && lib.PDF_GetPageOffset != nullptr && lib.PDF_FreePageOffsets != nullptr) {
    for (std::size_t i = 0; i < PageText.size(); ++i)
      PageOffsets[i] = lib.PDF_GetPageOffset(offsets, static_cast<std::int32_t>(i));
    lib.PDF_FreePageOffsets(offsets);
  }
  CurrentPage = page;
}

// In the position, offset is the page, tertiary the index within it, and secondary the library's
// offset of the character just read. For a page of "ab" plus its two marks, the read at index 3
// returns the page end and moves to index 0 of the next page. Past the last page the end character
// comes back and the position stays put.
std::int32_t TDocument::Read_Character(engine::ext::Reader_Position& position) {
  const std::int32_t end = Settings().End_Character & 0xFFFF;
  const std::int32_t page = position.offset;
  if (!Is_Open() || page < 0 || page >= PageCount) return end;
  // Only one page is held, so readers alternating between two pages of a document reload at each
  // switch.
  if (page != CurrentPage) Load_Page(page);
  const std::int32_t index = position.tertiary;
  if (index < 0) return end;
  std::int32_t result = end;
  const auto length = static_cast<std::int32_t>(PageText.size());
  if (index < length) {
    // Going through uint8_t keeps high bytes positive: 0xE9 is returned as 233, not -23.
    result = static_cast<std::uint8_t>(PageText[static_cast<std::size_t>(index)]);
    position.secondary = static_cast<std::uint32_t>(PageOffsets[static_cast<std::size_t>(index)]);
    position.tertiary = index + 1;
  }
  if (position.tertiary >= length) {
    position.offset = page + 1;
    position.secondary = 0;
    position.tertiary = 0;
  }
  return result;
}

std::int32_t Open_Document(const std::string& path) {
  auto& table = Table();
  auto slot = std::find(table.begin(), table.end(), nullptr);
  if (slot == table.end()) {
    // The sum is the handle a new slot would get.
    if (static_cast<std::int32_t>(table.size()) + kFirstHandle > kLastHandle) return -1;  // never wraps
    table.emplace_back();
    slot = table.end() - 1;
  }
  auto document = std::make_unique<TDocument>();
  const std::int32_t error = document->Open(Full_Name(path));
  // Library error 5 is returned as -5. A slot appended above stays null and is found by the next
  // open.
  if (!document->Is_Open()) return -static_cast<std::int32_t>(static_cast<std::uint32_t>(error) & 0xFFFF);
  *slot = std::move(document);
  return static_cast<std::int32_t>(slot - table.begin()) + kFirstHandle;
}

// Only the low 16 bits count, read as signed: 0x10005 means handle 5. The table owns the result,
// which is valid until that document is closed.
TDocument* Find_Document(std::int32_t handle) {
  const std::int32_t slot = static_cast<std::int16_t>(handle & 0xFFFF) - kFirstHandle;
  auto& table = Table();
  if (slot < 0 || slot >= static_cast<std::int32_t>(table.size())) return nullptr;
  return table[static_cast<std::size_t>(slot)].get();
}

void Close_Document(std::int32_t handle) {
  if (Find_Document(handle) == nullptr) return;
  // Emptying the slot without erasing it keeps the other documents' handles valid.
  Table()[static_cast<std::size_t>(static_cast<std::int16_t>(handle & 0xFFFF) - kFirstHandle)].reset();
}

void Close_All_Documents() { Table().clear(); }

}  // namespace brev::pdfmodule
