/*
 * Shows a document as text in a read-only Qt text widget and offers search, printing and playback
 * on it. A load reads the file's bytes, picks a type from their leading signature unless the view
 * type forces one, and turns them into text by that type. The result goes to the widget, and
 * LoadResult reports how the load went. Searching and printing then work on the widget's text, not
 * on the file, so they need a load first, while playing hands over the stored path.
 */
#include "doccontrol/document_control.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "codepage/codepage.h"
#include "forms/text1252.h"
#include "forms/ui_services.h"
#include "paths/paths.h"
#include "process/process.h"

namespace brev::doccontrol {

namespace {

constexpr int kTypeText = 1, kTypeHex = 2, kTypeOle = 5, kTypeZip = 13, kTypeSound = 16, kTypePdf = 38;
constexpr int kLoadFailed = 1;
constexpr size_t kMostBytes = 32 * 1024 * 1024;  // larger files are shown from their start

std::optional<std::string> ReadBytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  bytes.resize(kMostBytes);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer ends the read early, so the byte count of the read, not the
  // stream's state, gives the real size.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// Bytes from 0x80 up count as printable, so accented letters in a single-byte code page do not
// make a file look binary.
bool Printable(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\r' || c == '\n'; }

bool LooksLikeText(const std::string& bytes) {
  if (bytes.empty()) return true;
  const size_t sample = std::min<size_t>(bytes.size(), 4096);
  size_t odd = 0;
  for (size_t i = 0; i < sample; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0) return false;
    if (!Printable(c)) ++odd;
  }
  // Under one byte in twenty may be odd: in a full sample of 4096, 204 pass (4080 < 4096) and 205
  // do not (4100).
  return odd * 20 < sample;  // a few control characters pass
}

// Signatures are tested before the text check, because a PDF without NUL bytes near its start
// could pass as text.
int TypeOfBytes(const std::string& bytes) {
  if (bytes.rfind("%PDF", 0) == 0) return kTypePdf;
  if (bytes.rfind("PK\x03\x04", 0) == 0) return kTypeZip;
  if (bytes.rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 0) == 0) return kTypeOle;
  if (bytes.size() >= 12 && bytes.rfind("RIFF", 0) == 0 && bytes.compare(8, 4, "WAVE") == 0) return kTypeSound;
  return LooksLikeText(bytes) ? kTypeText : 0;
}

// A row takes 10 characters for the offset and 48 for the bytes, well within the line buffer. A
// short last row is padded with blanks so that its text column lines up with the rows above.
std::string HexDump(const std::string& bytes) {
  std::string out;
  char line[96];
  for (size_t at = 0; at < bytes.size(); at += 16) {
    int used = std::snprintf(line, sizeof line, "%08zX  ", at);
    std::string shown;
    for (size_t i = 0; i < 16; ++i) {
      if (at + i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[at + i]);
        used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), "%02X ", c);
        shown += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
      } else {
        used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), "   ");
      }
    }
    out += std::string(line, static_cast<size_t>(used)) + " " + shown + "\n";
  }
  return out;
}

// Runs of four or more printable characters, one a line.
std::string PrintableRuns(const std::string& bytes) {
  std::string out, run;
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) {
      run += c;
      continue;
    }
    if (run.size() >= 4) out += run + "\n";
    run.clear();
  }
  // A run that reaches the end of the file has no byte after it to close it.
  if (run.size() >= 4) out += run + "\n";
  return out;
}

std::optional<std::string> PdfText(const std::string& file) {
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(file));
  // A PDF that needs a password counts as unreadable, so the load reports an error.
  if (!document || document->is_locked()) return std::nullopt;
  std::string text;
  for (int i = 0; i < document->pages(); ++i) {
    std::unique_ptr<poppler::page> page(document->create_page(i));
    if (!page) continue;
    const poppler::byte_array utf8 = page->text().to_utf8();
    text += codepage::Utf8ToCp1252(std::string(utf8.begin(), utf8.end())) + "\n";
  }
  return text;
}

}  // namespace

int DetectDocumentType(const std::string& file) {
  const auto bytes = ReadBytes(file);
  return bytes ? TypeOfBytes(*bytes) : 0;
}

std::optional<std::string> DocumentText(const std::string& file, int view_type) {
  const auto bytes = ReadBytes(file);
  if (!bytes) return std::nullopt;
  const int type = view_type != 0 ? view_type : TypeOfBytes(*bytes);
  switch (type) {
    case kTypeText:
      return *bytes;
    case kTypeHex:
      return HexDump(*bytes);
    case kTypePdf:
      // Poppler opens the file itself, so the size cap on the bytes read above does not shorten a
      // PDF.
      return PdfText(file);
    default:
      return PrintableRuns(*bytes);
  }
}

DocumentControl::DocumentControl(forms::Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), forms::ControlKind::PictureBox, index, new QPlainTextEdit, true),
      view_(static_cast<QPlainTextEdit*>(Widget())) {
  view_->setReadOnly(true);
  view_->setLineWrapMode(QPlainTextEdit::NoWrap);
}

void DocumentControl::SetFileName(const std::string& file) {
  file_ = file;
  view_->clear();
  detected_type_ = 0;
  // Clearing the control raises no LoadResult.
  if (file.empty()) return;
  const std::optional<std::string> text = DocumentText(file, view_type_);
  if (!text) {
    LoadResult.Raise(kLoadFailed);
    return;
  }
  detected_type_ = view_type_ != 0 ? view_type_ : DetectDocumentType(file);
  view_->setPlainText(forms::ToQt(*text));
  LoadResult.Raise(0);
}

std::string DocumentControl::ShownText() const { return forms::FromQt(view_->toPlainText()); }

void DocumentControl::SetSearchText(const std::string& text) {
  search_text_ = text;
  if (text.empty()) return;
  const bool new_text = text != working_text_;
  working_text_ = text;
  SearchTextChanged.Raise();
  QTextDocument::FindFlags flags;
  if (MatchCase) flags |= QTextDocument::FindCaseSensitively;
  if (WholeWord) flags |= QTextDocument::FindWholeWords;
  // The find starts at the widget's cursor, which a hit leaves on the match. Setting the same text
  // again therefore moves on to the next hit, and only a new text goes back to the start.
  if (new_text) view_->moveCursor(QTextCursor::Start);
  const bool found = view_->find(forms::ToQt(text), flags);
  SearchResult.Raise(found);
}

void DocumentControl::DoAction(int action) {
  if (action == kActionPrint) {
    std::unique_ptr<forms::PrintJob> job = forms::Ui().StartPrintJob(file_);
    if (!job) return;
    const std::string text = ShownText();
    size_t start = 0;
    // For "a\nb" the loop prints "a" from 0 to 1, then "b" from 2 to 3, and stops at 4. A text
    // that ends in a line end gives one last empty line.
    while (start <= text.size() && !text.empty()) {
      const size_t end = std::min(text.find('\n', start), text.size());
      job->PrintLine(text.substr(start, end - start));
      start = end + 1;
    }
    job->EndDoc();
  } else if (action == kActionPlay && !file_.empty()) {
    process::ShellOpen(paths::ToWindows(file_));
  }
}

void DocumentControl::ReleaseFile() {
  file_.clear();
  view_->clear();
}

}  // namespace brev::doccontrol
