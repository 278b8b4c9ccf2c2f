/*
 * Opens a PDF through poppler and keeps what the viewer knows about it: word lists, shown page,
 * highlights and selection. Open checks the file, fills the members, registers the handles and
 * only then shows page 0. Words loads a page's list once, and Highlight, Select_Words and
 * Selected_Text all work with indexes into that stored list. Highlight texts pass through
 * Highlight_Locations, which yields pages and character offsets, and these are then turned into
 * word indexes.
 */
#include "viewer_document.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace brev::pdfviewer {
namespace {

std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The number after `key` in `line`, e.g. "pg=" in "<loc pg=2 pos=7 len=1>".
bool Number_After(const std::string& line, const std::string& key, std::int32_t* value) {
  const std::size_t at = line.find(key);
  if (at == std::string::npos) return false;
  const char* first = line.data() + at + key.size();
  const char* last = line.data() + line.size();
  // Parsing stops at the first character that is no digit, so "7 len=1>" gives 7. Without a number
  // the value is left as it was.
  return std::from_chars(first, last, *value).ec == std::errc();
}

}  // namespace

std::unique_ptr<ViewerDocument> ViewerDocument::Open(const std::string& title, const std::string& file,
                                                     std::string* error) {
  // poppler's loader does not survive a file it can't open: look first.
  if (!std::ifstream(file, std::ios::binary).is_open()) {
    *error = "The file could not be read: " + file;
    return nullptr;
  }
  std::unique_ptr<poppler::document> pdf(poppler::document::load_from_file(file));
  if (!pdf) {
    *error = "The file could not be opened as a PDF document: " + file;
    return nullptr;
  }
  if (pdf->is_locked()) {
    *error = "The document needs a password: " + file;
    return nullptr;
  }
  // The constructor is private, so make_unique can't be used here.
  std::unique_ptr<ViewerDocument> document(new ViewerDocument);
  document->title_ = title;
  document->file_ = file;
  document->page_count_ = pdf->pages();
  document->pdf_ = std::move(pdf);
  // The handles refer to the addresses of the document and of objects inside it, so it must stay
  // where it was allocated; only the unique_ptr may move.
  document->handle_ = Add_Handle(document.get());
  document->pdf_handle_ = Add_Handle(&document->pdf_object_);
  document->view_handle_ = Add_Handle(&document->view_object_);
  document->window_handle_ = Add_Handle(&document->window_object_);
  // Comes last because it needs the page count and the PDF handle. A document without pages is
  // left with no shown page handle.
  document->Show_Page(0);
  return document;
}

// The body runs before the members are destroyed, so the handles are gone while the objects behind
// them still exist.
ViewerDocument::~ViewerDocument() {
  for (abi::Handle handle : {handle_, pdf_handle_, view_handle_, window_handle_, shown_page_handle_})
    Handles().Remove(handle);
}

bool ViewerDocument::copy_allowed() const { return pdf_->has_permission(poppler::perm_copy); }

// Lists are never dropped while the document is open, and a map keeps references to its values
// when others are added, so a returned list stays valid until the document closes. A page that
// can't be loaded is stored as an empty list and not tried again.
const std::vector<vendral::PageWord>& ViewerDocument::Words(std::int32_t page) {
  auto found = words_.find(page);
  if (found != words_.end()) return found->second;
  std::vector<vendral::PageWord> words;
  if (page >= 0 && page < page_count_) {
    std::unique_ptr<poppler::page> pdf_page(pdf_->create_page(page));
    if (pdf_page) words = vendral::Page_Words(*pdf_page);
  }
  return words_.emplace(page, std::move(words)).first->second;
}

bool ViewerDocument::Show_Page(std::int32_t page) {
  if (page < 0 || page >= page_count_) return false;
  // The handle is tested too, because shown_page_ starts at 0: the call from Open would otherwise
  // return early and page 0 would never get a handle.
  if (page == shown_page_ && shown_page_handle_) return true;
  shown_page_ = page;
  // The old handle ends with the page change, so a plug-in still holding it doesn't silently get
  // the new page.
  Handles().Remove(shown_page_handle_);
  shown_page_object_ = Page{};
  shown_page_object_.document = pdf_handle_;
  shown_page_object_.number = page;
  shown_page_handle_ = Add_Handle(&shown_page_object_);
  return true;
}

// The text is kept even if it marks nothing. Marks add up over calls, and two offsets inside one
// word give a single entry in the set.
void ViewerDocument::Highlight(const std::string& text) {
  highlight_texts_.push_back(text);
  for (const auto& [page, offset] : Highlight_Locations(text)) {
    const int index = vendral::Word_At_Offset(Words(page), offset);
    if (index >= 0) highlighted_.insert({page, index});
  }
}

bool ViewerDocument::Select_Words(std::int32_t page, std::int32_t first, std::int32_t count) {
  const auto& words = Words(page);
  // On a page of 10 words, first 8 with count 2 is accepted and count 3 is refused. A refusal
  // keeps the previous selection.
  if (first < 0 || count <= 0 || first + count > static_cast<std::int32_t>(words.size())) return false;
  selection_ = WordSelection{page, first, count};
  return true;
}

std::string ViewerDocument::Selected_Text() {
  if (selection_.page < 0) return "";
  // Select_Words checked the range against this same stored list, so the loop needs no further
  // bounds test.
  const auto& words = Words(selection_.page);
  std::string text;
  for (std::int32_t i = selection_.first; i < selection_.first + selection_.count; ++i) {
    if (!text.empty()) text += ' ';
    text += Utf8(words[i].text);
  }
  return text;
}

std::vector<std::pair<std::int32_t, std::int32_t>> Highlight_Locations(const std::string& text) {
  std::vector<std::pair<std::int32_t, std::int32_t>> locations;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Only the start of the line is compared. The blank in " pg=" and " pos=" makes the key match
    // a whole attribute name: "<loc pg=2 pos=7 len=1>" gives (2, 7), and a line lacking either
    // number is passed over.
    if (line.rfind("<loc ", 0) != 0) continue;
    std::int32_t page = 0, offset = 0;
    if (Number_After(line, " pg=", &page) && Number_After(line, " pos=", &offset)) locations.push_back({page, offset});
  }
  return locations;
}

}  // namespace brev::pdfviewer
