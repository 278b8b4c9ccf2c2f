// One document open in the viewer: the PDF, its page word lists (the same
// list and character numbering the PDF text library gives the engine), what
// the view shows, the highlights and the selection. The handles of the
// document and of its PDF, page view and window are made with it and go with
// it, so a plug-in that keeps one past the close finds it unknown.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "handles.h"
#include "host_objects.h"
#include "vendral/page_words.h"

namespace poppler {
class document;
}

namespace brev::pdfviewer {

class DocumentView;
class ViewerDocument;

// The satellites of a document, each behind a handle of its own kind.
struct PdfDocument {
  static constexpr Kind kKind = Kind::PdfDocument;
  ViewerDocument* owner;
};
struct PageView {
  static constexpr Kind kKind = Kind::PageView;
  ViewerDocument* owner;
};
struct DocumentWindow {
  static constexpr Kind kKind = Kind::Window;
  ViewerDocument* owner;
};

struct WordSelection {
  std::int32_t page = -1;  // -1: nothing selected
  std::int32_t first = 0;
  std::int32_t count = 0;
};

class ViewerDocument {
 public:
  static constexpr Kind kKind = Kind::Document;

  // Opens the file; the error text is set and nullptr answered when it can't.
  static std::unique_ptr<ViewerDocument> Open(const std::string& title, const std::string& file,
                                              std::string* error);
  ~ViewerDocument();

  const std::string& title() const { return title_; }
  const std::string& file() const { return file_; }
  std::int32_t page_count() const { return page_count_; }
  bool copy_allowed() const;
  poppler::document& pdf() const { return *pdf_; }

  abi::Handle handle() const { return handle_; }
  abi::Handle pdf_handle() const { return pdf_handle_; }
  abi::Handle view_handle() const { return view_handle_; }
  abi::Handle window_handle() const { return window_handle_; }

  // The page's words; empty for a page the document lacks.
  const std::vector<vendral::PageWord>& Words(std::int32_t page);

  std::int32_t shown_page() const { return shown_page_; }
  // The page handle the view hands out for the shown page (renewed per page).
  abi::Handle shown_page_handle() const { return shown_page_handle_; }
  bool Show_Page(std::int32_t page);

  // Highlights: the texts handed over, and the words they mark (page, index).
  void Highlight(const std::string& text);
  const std::vector<std::string>& highlight_texts() const { return highlight_texts_; }
  const std::set<std::pair<std::int32_t, std::int32_t>>& highlighted_words() const { return highlighted_; }

  const WordSelection& selection() const { return selection_; }
  bool Select_Words(std::int32_t page, std::int32_t first, std::int32_t count);
  void Clear_Selection() { selection_ = {}; }
  // The selected words' text, joined by blanks, as UTF-8.
  std::string Selected_Text();

  DocumentView* view() const { return view_; }
  void set_view(DocumentView* view) { view_ = view; }

 private:
  ViewerDocument() = default;

  std::string title_;
  std::string file_;
  std::unique_ptr<poppler::document> pdf_;
  std::int32_t page_count_ = 0;
  std::map<std::int32_t, std::vector<vendral::PageWord>> words_;
  std::int32_t shown_page_ = 0;
  std::vector<std::string> highlight_texts_;
  std::set<std::pair<std::int32_t, std::int32_t>> highlighted_;
  WordSelection selection_;
  DocumentView* view_ = nullptr;

  PdfDocument pdf_object_{this};
  PageView view_object_{this};
  DocumentWindow window_object_{this};
  Page shown_page_object_;
  abi::Handle handle_ = 0;
  abi::Handle pdf_handle_ = 0;
  abi::Handle view_handle_ = 0;
  abi::Handle window_handle_ = 0;
  abi::Handle shown_page_handle_ = 0;
};

// Offsets of the located characters of a highlight text: each
// "<loc pg=P pos=O len=L>" line gives (P, O); other lines are passed over.
std::vector<std::pair<std::int32_t, std::int32_t>> Highlight_Locations(const std::string& text);

}  // namespace brev::pdfviewer
