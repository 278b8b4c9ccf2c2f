// The exported calls of the PDF text library over poppler. Open documents and
// handed-out offset lists live in two tables keyed by the handles given out.
#include "vendral/vendral.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "encoder.h"
#include "utf16.h"
#include "vendral/page_words.h"

namespace brev::vendral {
namespace {

struct Page_Offsets {
  std::vector<std::int32_t> offsets;  // one per delivered byte
  std::int32_t character_count;
};

// State of the whole process; the exported calls hold `lock` while they touch it. Documents and
// offset lists draw their handles from the same counter but are looked up in separate tables.
struct Library {
  std::mutex lock;
  std::unique_ptr<Encoder> encoder = std::make_unique<Encoder>(kDefaultCodePage);
  char space = ' ';
  char line_end = '\r';
  char paragraph = 0x0E;
  std::int32_t next_handle = 1;
  std::map<std::int32_t, std::unique_ptr<poppler::document>> documents;
  std::map<std::int32_t, Page_Offsets> offsets;
};

// Built on first use, which C++ makes thread-safe, so it is ready even when another static
// initialiser asks for it.
Library& Lib() {
  static Library library;
  return library;
}

void Quiet(const std::string&, void*) {}

// Runs as the library loads, so poppler's messages about damaged files don't reach the host's
// error output.
const bool kSilenced = [] {
  poppler::set_debug_error_function(Quiet, nullptr);
  return true;
}();

// The table is made as the library loads, not at its first call. A module
// that loads the library while it is itself being made (the PDF module does)
// is then torn down before it at exit, and closes the documents it still
// holds in a table that still stands.
const Library& kMadeAtLoad = Lib();

// The caller must hold the lock, as the counter has no protection of its own.
std::int32_t New_Handle(Library& lib) {
  if (lib.next_handle <= 0) lib.next_handle = 1;  // never 0, never negative
  return lib.next_handle++;
}

// The table keeps ownership. Use the pointer only while holding the lock, since PDF_CloseDocument
// destroys the document under it.
poppler::document* Find(Library& lib, std::int32_t handle) {
  auto it = lib.documents.find(handle);
  return it == lib.documents.end() ? nullptr : it->second.get();
}

}  // namespace
}  // namespace brev::vendral

using namespace brev::vendral;

extern "C" {

__attribute__((visibility("default"))) void PDF_SetTextEncoding(std::int32_t code_page, std::uint8_t space,
                                                                std::uint8_t line_end, std::uint8_t paragraph) {
  Library& lib = Lib();
  std::lock_guard guard(lib.lock);
  // The converter is rebuilt only when the code page changes; new separators alone keep it.
  if (lib.encoder->Code_Page() != code_page) lib.encoder = std::make_unique<Encoder>(code_page);
  lib.space = static_cast<char>(space);
  lib.line_end = static_cast<char>(line_end);
  lib.paragraph = static_cast<char>(paragraph);
}

__attribute__((visibility("default"))) std::int32_t PDF_OpenDocument(const char* path, const char* owner_password,
                                                                     const char* user_password, std::int32_t* error) {
  std::int32_t unused = 0;
  // A caller may pass null for `error`; the codes then land in a local.
  std::int32_t& code = error != nullptr ? *error : unused;
  if (path == nullptr || *path == '\0') {
    code = kErrorEmptyPath;
    return 0;
  }
  // Poppler gives a null document for a missing file as for a damaged one, so opening the file
  // first is what tells the two codes apart.
  if (!std::ifstream(path, std::ios::binary).is_open()) {
    code = kErrorFileNotFound;
    return 0;
  }
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_file(path, owner_password ? owner_password : "", user_password ? user_password : ""));
  if (!document) {
    code = kErrorDamaged;
    return 0;
  }
  // Poppler returns a document even when the passwords don't unlock it. It is dropped here, so
  // locked documents never enter the table.
  if (document->is_locked()) {
    code = kErrorPassword;
    return 0;
  }
  Library& lib = Lib();
  // Taken only now, so that parsing a large file doesn't hold up calls on other documents.
  std::lock_guard guard(lib.lock);
  const std::int32_t handle = New_Handle(lib);
  lib.documents[handle] = std::move(document);
  code = 0;
  return handle;
}

__attribute__((visibility("default"))) std::int32_t PDF_GetNumPages(std::int32_t handle) {
  Library& lib = Lib();
  std::lock_guard guard(lib.lock);
  poppler::document* document = Find(lib, handle);
  return document != nullptr ? document->pages() : 0;
}

__attribute__((visibility("default"))) void PDF_GetPageText(std::int32_t handle, std::int32_t page_number,
                                                            char* buffer, std::int32_t* length,
                                                            std::int32_t* offsets_handle) {
  // The outputs are cleared before the checks, so each early return leaves an empty text and no
  // offsets handle.
  if (offsets_handle != nullptr) *offsets_handle = 0;
  if (length == nullptr) return;
  // Read before `*length` is overwritten; a negative size counts as 0.
  const std::int32_t capacity = std::max<std::int32_t>(*length, 0);
  *length = 0;
  Library& lib = Lib();
  std::lock_guard guard(lib.lock);
  poppler::document* document = Find(lib, handle);
  if (document == nullptr || buffer == nullptr || page_number < 1 || page_number > document->pages()) return;
  // Callers count pages from 1, poppler from 0.
  std::unique_ptr<poppler::page> page(document->create_page(page_number - 1));
  if (!page) return;
  const std::vector<PageWord> words = Page_Words(*page);
  std::string text;
  Page_Offsets offsets;
  for (const PageWord& word : words) {
    for (std::size_t k = 0; k < word.text.size(); ++k) {
      lib.encoder->Append(word.text[k], text);
      // Growing to the text's new size gives the same number to each byte the character just
      // produced: an accented letter that becomes two UTF-8 bytes adds two equal entries.
      offsets.offsets.resize(text.size(), word.offset + static_cast<std::int32_t>(k));
    }
    // A word that ends a paragraph also ends its line, so the paragraph flag has to be tested
    // first.
    text.push_back(word.paragraph_end ? lib.paragraph : word.line_end ? lib.line_end : lib.space);
    offsets.offsets.push_back(word.offset + static_cast<std::int32_t>(word.text.size()));
  }
  // Taken from the full word list, so it stays the page's count even when the text is cut below.
  offsets.character_count = Page_Character_Count(words);
  // The cut counts bytes, not characters, and no NUL is added; the caller must go by `*length`.
  const std::size_t delivered = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity));
  std::memcpy(buffer, text.data(), delivered);
  *length = static_cast<std::int32_t>(delivered);
  // The list shrinks with the text, so the first index past the delivered bytes already answers
  // with the character count.
  offsets.offsets.resize(delivered);
  // A caller that passes null gets the text alone and has nothing to free. Otherwise the list
  // stays in the table until PDF_FreePageOffsets, even if the document is closed first.
  if (offsets_handle != nullptr) {
    const std::int32_t id = New_Handle(lib);
    lib.offsets[id] = std::move(offsets);
    *offsets_handle = id;
  }
}

__attribute__((visibility("default"))) std::int32_t PDF_GetPageOffset(std::int32_t offsets_handle,
                                                                      std::int32_t index) {
  Library& lib = Lib();
  std::lock_guard guard(lib.lock);
  auto it = lib.offsets.find(offsets_handle);
  // An unknown or freed handle and a negative index both give -1.
  if (it == lib.offsets.end() || index < 0) return -1;
  const Page_Offsets& offsets = it->second;
  if (static_cast<std::size_t>(index) >= offsets.offsets.size()) return offsets.character_count;
  return offsets.offsets[static_cast<std::size_t>(index)];
}

__attribute__((visibility("default"))) void PDF_FreePageOffsets(std::int32_t offsets_handle) {
  Library& lib = Lib();
  std::lock_guard guard(lib.lock);
  lib.offsets.erase(offsets_handle);
}

__attribute__((visibility("default"))) void PDF_GetMetaData(std::int32_t handle, char* buffer, std::int32_t* length) {
  if (length == nullptr) return;
  const std::int32_t capacity = std::max<std::int32_t>(*length, 0);
  *length = 0;
  Library& lib = Lib();
  std::lock_guard guard(lib.lock);
  poppler::document* document = Find(lib, handle);
  if (document == nullptr || buffer == nullptr) return;
  std::string text;
  for (const std::string& key : document->info_keys()) {
    const std::u32string value = Code_Points(document->info_key(key));
    // Fields with an empty value get no line.
    if (value.empty()) continue;
    // The key is added as poppler gives it; only the value goes through the encoder.
    text += key + ": ";
    for (char32_t c : value) lib.encoder->Append(c, text);
    text.push_back(lib.paragraph);
  }
  const std::size_t delivered = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity));
  std::memcpy(buffer, text.data(), delivered);
  *length = static_cast<std::int32_t>(delivered);
}

__attribute__((visibility("default"))) void PDF_CloseDocument(std::int32_t handle) {
  Library& lib = Lib();
  std::lock_guard guard(lib.lock);
  // Erasing a handle that isn't in the table does nothing, so closing twice does no harm.
  lib.documents.erase(handle);
}

}  // extern "C"
