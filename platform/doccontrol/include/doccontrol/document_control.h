// The document viewer control of the forms: shows a file as text (a text
// file as it is, view type 2 as a hex dump, a PDF's text through poppler,
// any other file as its runs of printable text), detects a file's type,
// searches the text, prints it through the UI services and plays a file
// through the desktop's opener.
//
// Detected types follow the viewer's type codes: 1 text, 5 an OLE document,
// 13 a ZIP file, 16 a sound file, 38 a PDF, 0 anything else.
#pragma once

#include <optional>
#include <string>

#include "forms/control.h"
#include "forms/event.h"

class QPlainTextEdit;

namespace brev::doccontrol {

inline constexpr int kActionPrint = 1;
inline constexpr int kActionPlay = 2;

// The type of a file's contents (the codes above); 0 when unreadable.
int DetectDocumentType(const std::string& file);
// The text the control shows for a file in a view type (0: by its detected type).
std::optional<std::string> DocumentText(const std::string& file, int view_type);

class DocumentControl : public forms::Control {
 public:
  DocumentControl(forms::Container& in, std::string name, std::optional<int> index = std::nullopt);

  // The file shown (a POSIX path); the empty text clears the control. A
  // load raises LoadResult with 0, or with an error code when the file
  // cannot be shown.
  void SetFileName(const std::string& file);
  const std::string& FileName() const { return file_; }
  int ViewType() const { return view_type_; }
  void SetViewType(int type) { view_type_ = type; }
  // The type detected for the file shown (0 when none is shown).
  int DetectedType() const { return detected_type_; }
  std::string ShownText() const;

  // Setting a search text searches for it from after the last hit (from the
  // start for a new text): SearchTextChanged, then SearchResult(found).
  void SetSearchText(const std::string& text);
  const std::string& SearchText() const { return search_text_; }
  const std::string& WorkingSearchText() const { return working_text_; }
  bool MatchCase = false;
  bool WholeWord = false;
  bool FoundFlag = false;

  // 1 prints the text, 2 hands the file to the desktop's player.
  void DoAction(int action);
  // Releases the file (the LinkItem of the control).
  void ReleaseFile();

  forms::Event<> SearchTextChanged;  // event 12
  forms::Event<bool> SearchResult;   // event 13
  forms::Event<int> LoadResult;      // event 25

 private:
  QPlainTextEdit* view_;
  std::string file_;
  int view_type_ = 0;
  int detected_type_ = 0;
  std::string search_text_;
  std::string working_text_;
};

}  // namespace brev::doccontrol
