/*
 * Implements labels, text boxes and masked edit boxes on top of Qt widgets, passing text through
 * the 1252 conversion in both directions. A TextBox drives either a single-line or a multi-line
 * editor, and its methods branch on which pointer is set. Callers of the multi-line box see line
 * ends as CR LF and count them as two characters, while Qt stores one, so text and positions are
 * converted on the way in and out. The masked box translates its mask into Qt's and keeps a list
 * of places beside it to tell literals from typed characters.
 */
#include "forms/text_controls.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include "caption_label.h"
#include "column_alignment.h"
#include "forms/event_dispatch.h"
#include "forms/run_time_error.h"
#include "forms/screen.h"
#include "forms/text1252.h"
#include "dialog_units.h"

namespace brev::forms {

namespace {

// Labels show "&x" as an underlined access key and "&&" as one "&".
QString LabelText(const std::string& caption) {
  std::string shown;
  shown.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    // The ampersand is dropped and the character after it kept, whatever it is: "&Save" gives
    // "Save" and "A&&B" gives "A&B". One at the very end has nothing to mark and stays.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    shown.push_back(caption[i]);
  }
  return ToQt(shown);
}

// Drops a CR only where an LF follows; a lone CR is kept. "a\r\nb" goes from four characters to
// three.
std::string CrLfToLf(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

// Expects bare LFs, as Raw returns them; text that already has CR LF would come out with two CRs.
std::string LfToCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// A line edit that leaves the selection alone when it is tabbed into: the
// programs' text and masked boxes neither select their text nor move to the
// first blank of the mask by themselves (the focus hooks select it where a
// form wants it).
class TextBoxEdit : public QLineEdit {
 protected:
  void focusInEvent(QFocusEvent* event) override {
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason) {
      QLineEdit::focusInEvent(event);
      return;
    }
    // QLineEdit selects its text for these three reasons, so it is handed the same event under a
    // neutral one. The base class must still get an event, or the cursor would not show.
    QFocusEvent plain(event->type(), Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
  }
};

}  // namespace

// ---- Label ----

Label::Label(Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), ControlKind::Label, index, new CaptionLabel, false),
      label_(static_cast<QLabel*>(Widget())) {
  InitColours(kColourButtonFace, kColourButtonText);
  SetClicksFromMouse(true);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Label::SetCaption(const std::string& caption) {
  // The caption is kept as given, since the shown text has lost its ampersands.
  caption_ = caption;
  label_->setText(LabelText(caption));
  if (auto_size_) SetAutoSize(true);
}

void Label::SetAlignment(int alignment) {
  // Only the horizontal part of the alignment is taken; the text stays at the top.
  label_->setAlignment((AlignmentOf(alignment) & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
}

void Label::SetWordWrap(bool on) { label_->setWordWrap(on); }

// Fits the label to its text at once, and SetCaption calls it again for a new text. Switching it
// off keeps the present size.
void Label::SetAutoSize(bool on) {
  auto_size_ = on;
  if (!on) return;
  QSize size = label_->sizeHint();
  Move(Left(), Top(), Screen::TwipsFromPixelsX(size.width()), Screen::TwipsFromPixelsY(size.height()));
}

// ---- TextBox ----

TextBox::TextBox(Container& in, std::string name, std::optional<int> index)
    : TextBox(in, std::move(name), index, false) {}

TextBox::TextBox(Container& in, std::string name, std::optional<int> index, bool multi_line)
    : TextBox(in, std::move(name), index,
              multi_line ? static_cast<QWidget*>(new QPlainTextEdit) : new TextBoxEdit) {}

TextBox::TextBox(Container& in, std::string name, std::optional<int> index, QWidget* widget)
    : Control(in, std::move(name), ControlKind::TextBox, index, widget, true) {
  InitColours(kColourWindowBackground, kColourWindowText);
  // One of the two casts succeeds and the other gives null. The widget must be one of these kinds,
  // as the else branch below uses memo_ untested.
  edit_ = qobject_cast<QLineEdit*>(widget);
  memo_ = qobject_cast<QPlainTextEdit*>(widget);
  if (edit_ != nullptr) {
    QObject::connect(edit_, &QLineEdit::textChanged, [this] { Dispatch(*this, "Change", Change); });
  } else {
    memo_->setTabChangesFocus(true);
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QObject::connect(memo_, &QPlainTextEdit::textChanged, [this] {
      // Cutting the text below sets it again, which comes straight back into this handler. The
      // flag swallows that inner signal, so one edit raises one Change.
      if (limiting_) return;
      // The length is counted with CR LF as two: with a limit of 5, "abc", a line end and "d" make
      // 6 characters, and the "d" is cut.
      if (max_length_ > 0 && static_cast<int>(Text().size()) > max_length_) {
        // The multi-line editor has no length limit of its own: cut what goes past it.
        limiting_ = true;
        SetText(Text().substr(0, static_cast<size_t>(max_length_)));
        // Setting the text puts the cursor at the start; this takes it back to where typing goes
        // on.
        memo_->moveCursor(QTextCursor::End);
        limiting_ = false;
      }
      Dispatch(*this, "Change", Change);
    });
  }
}

std::string TextBox::Raw() const {
  return FromQt(edit_ != nullptr ? edit_->text() : memo_->toPlainText());
}

// The multi-line editor hands out bare LFs, so the CRs are put back here.
std::string TextBox::Text() const { return edit_ != nullptr ? Raw() : LfToCrLf(Raw()); }

void TextBox::SetText(const std::string& text) {
  if (edit_ != nullptr) {
    edit_->setText(ToQt(text));
    // Qt leaves the cursor at the end after setText.
    edit_->setCursorPosition(0);
  } else {
    memo_->setPlainText(ToQt(CrLfToLf(text)));
  }
}

void TextBox::SetLocked(bool locked) {
  locked_ = locked;
  if (edit_ != nullptr)
    edit_->setReadOnly(locked);
  else
    memo_->setReadOnly(locked);
}

void TextBox::SetMaxLength(int length) {
  // Zero means no limit, and a negative length counts as zero. The single-line editor gets 32767
  // in that case, while the multi-line one has its limit applied in the textChanged handler.
  max_length_ = length < 0 ? 0 : length;
  if (edit_ != nullptr) edit_->setMaxLength(max_length_ == 0 ? 32767 : max_length_);
}

// Counts the characters before the position, leaving out a CR that belongs to a CR LF. In
// "ab\r\ncd", position 4, the "c", becomes 3. A position past the end stops at the end.
int TextBox::ToQtPosition(int vb_position) const {
  if (edit_ != nullptr) return vb_position;
  std::string raw = Text();
  int qt = 0;
  for (int i = 0; i < vb_position && i < static_cast<int>(raw.size()); ++i)
    if (!(raw[static_cast<size_t>(i)] == '\r' && i + 1 < static_cast<int>(raw.size()) &&
          raw[static_cast<size_t>(i) + 1] == '\n'))
      ++qt;
  return qt;
}

// The way back from ToQtPosition: adds one for each LF before the position, so 3 in "ab\ncd"
// becomes 4.
int TextBox::FromQtPosition(int qt_position) const {
  if (edit_ != nullptr) return qt_position;
  std::string raw = Raw();
  int vb = qt_position;
  for (int i = 0; i < qt_position && i < static_cast<int>(raw.size()); ++i)
    if (raw[static_cast<size_t>(i)] == '\n') ++vb;
  return vb;
}

int TextBox::SelStart() const {
  // With a selection the cursor may sit at its far end, so the selection's own start is used.
  if (edit_ != nullptr) return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
  return FromQtPosition(memo_->textCursor().selectionStart());
}

// Drops any selection, so the start has to be set before the length.
void TextBox::SetSelStart(int start) {
  int len = static_cast<int>(Text().size());
  start = std::clamp(start, 0, len);
  if (edit_ != nullptr) {
    edit_->deselect();
    edit_->setCursorPosition(start);
  } else {
    QTextCursor c = memo_->textCursor();
    c.setPosition(ToQtPosition(start));
    memo_->setTextCursor(c);
  }
}

int TextBox::SelLength() const {
  if (edit_ != nullptr) return static_cast<int>(edit_->selectedText().size());
  QTextCursor c = memo_->textCursor();
  // Each end is converted by itself, so a line end inside the selection counts as two.
  return FromQtPosition(c.selectionEnd()) - FromQtPosition(c.selectionStart());
}

void TextBox::SetSelLength(int length) {
  int start = SelStart();
  int len = static_cast<int>(Text().size());
  // The length is cut to what is left after the start: in a text of 10 with start 7, a length of 5
  // becomes 3.
  length = std::clamp(length, 0, len - start);
  if (edit_ != nullptr) {
    edit_->setSelection(start, length);
  } else {
    QTextCursor c = memo_->textCursor();
    c.setPosition(ToQtPosition(start));
    // Keeping the anchor leaves the start in place and stretches the selection to the new
    // position.
    c.setPosition(ToQtPosition(start + length), QTextCursor::KeepAnchor);
    memo_->setTextCursor(c);
  }
}

std::string TextBox::SelText() const {
  std::string t = Text();
  return t.substr(static_cast<size_t>(SelStart()), static_cast<size_t>(SelLength()));
}

// Replaces the selection, or inserts at the cursor when nothing is selected.
void TextBox::SetSelText(const std::string& text) {
  if (edit_ != nullptr)
    edit_->insert(ToQt(text));
  else
    memo_->textCursor().insertText(ToQt(CrLfToLf(text)));
}

void TextBox::SetPasswordChar(char c) {
  // Only whether the character is zero counts; Qt's style picks the sign that is shown.
  if (edit_ != nullptr) edit_->setEchoMode(c == 0 ? QLineEdit::Normal : QLineEdit::Password);
}

void TextBox::SetAlignment(int alignment) {
  if (edit_ != nullptr) edit_->setAlignment(AlignmentOf(alignment));
}

// Marks a line break made by wrapping with CR CR LF, and a real paragraph end with CR LF, so a
// reader can tell them apart.
std::string TextBox::TextWithSoftBreaks() const {
  if (edit_ != nullptr) return Text();
  // Lay each paragraph out at the width the box shows it with.
  const qreal width = memo_->viewport()->width() - 2 * memo_->document()->documentMargin();
  std::string out;
  QTextBlock block = memo_->document()->firstBlock();
  bool first = true;
  while (block.isValid()) {
    if (!first) out += "\r\n";
    first = false;
    QString text = block.text();
    QTextLayout layout(text, memo_->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<std::pair<int, int>> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      lines.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // The mark goes between the lines of a paragraph, not after the last: a paragraph wrapped into
    // three lines gets two.
    for (size_t i = 0; i < lines.size(); ++i) {
      out += FromQt(text.mid(lines[i].first, lines[i].second));
      if (i + 1 < lines.size()) out += "\r\r\n";
    }
    block = block.next();
  }
  return out;
}

void TextBox::SetTabStops(const std::vector<int>& dialog_units) {
  if (memo_ == nullptr) throw RunTimeError(kErrNotSupported, "Tab stops need a multi-line text box");
  QTextOption option = memo_->document()->defaultTextOption();
  // The stops are worked out from the font the box has at this call.
  option.setTabArray(TabStopPixels(memo_->font(), dialog_units));
  memo_->document()->setDefaultTextOption(option);
}

void TextBox::SetVerticalScrollBar(bool shown) {
  if (memo_ != nullptr) memo_->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

bool TextBox::VerticalScrollBarShown() const {
  return memo_ != nullptr && memo_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
}

// ---- MaskEdBox ----

MaskEdBox::MaskEdBox(Container& in, std::string name, std::optional<int> index)
    : Control(in, std::move(name), ControlKind::MaskEdBox, index, new TextBoxEdit, true),
      edit_(static_cast<QLineEdit*>(Widget())) {
  InitColours(kColourWindowBackground, kColourWindowText);
  QObject::connect(edit_, &QLineEdit::textChanged, [this] { Dispatch(*this, "Change", Change); });
}

// Builds the Qt mask and the list of places side by side. With "_" as prompt, "##/##" becomes
// "00\/00;_" and five places, the third a literal.
void MaskEdBox::SetMask(const std::string& mask) {
  mask_ = mask;
  slots_.clear();
  QString qt_mask;
  for (size_t i = 0; i < mask.size(); ++i) {
    char m = mask[i];
    switch (m) {
      // The Qt codes used here permit a character without requiring it, so a place may stay blank.
      case '#': case '9': qt_mask += '0'; slots_.push_back({false, m}); break;
      case '?': qt_mask += 'a'; slots_.push_back({false, m}); break;
      case 'A': qt_mask += 'n'; slots_.push_back({false, m}); break;
      case '&': case 'C': qt_mask += 'x'; slots_.push_back({false, m}); break;
      // Case switches act on what follows and take up no place, so they are not listed.
      case '>': case '<': qt_mask += m; break;
      default: {
        char literal = m;
        // A backslash makes the next mask character a literal; at the very end it stands for
        // itself.
        if (m == '\\' && i + 1 < mask.size()) literal = mask[++i];
        // Escaped, because Qt would read a literal such as "N" or "0" as a mask code.
        qt_mask += '\\';
        qt_mask += ToQt(std::string_view(&literal, 1));
        slots_.push_back({true, literal});
      }
    }
  }
  if (mask.empty()) {
    edit_->setInputMask(QString());
  } else {
    // Qt takes the character after the semicolon as the sign for blanks.
    qt_mask += ';';
    qt_mask += QChar(prompt_);
    edit_->setInputMask(qt_mask);
  }
}

// With a mask, displayText keeps the blanks and literals, so positions match slots_; text() would
// leave the blanks out.
std::string MaskEdBox::Text() const { return FromQt(mask_.empty() ? edit_->text() : edit_->displayText()); }

void MaskEdBox::SetText(const std::string& text) {
  edit_->setText(ToQt(text));
  edit_->setCursorPosition(0);
}

// Keeps what was typed: for the mask "##/##" with "_" as prompt, "12/3_" gives "123". A typed
// character equal to the prompt counts as a blank.
std::string MaskEdBox::ClipText() const {
  std::string shown = Text();
  if (mask_.empty()) return shown;
  std::string clip;
  for (size_t i = 0; i < shown.size() && i < slots_.size(); ++i)
    if (!slots_[i].literal && shown[i] != prompt_) clip.push_back(shown[i]);
  return clip;
}

int MaskEdBox::SelStart() const {
  return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}

void MaskEdBox::SetSelStart(int start) {
  edit_->deselect();
  edit_->setCursorPosition(start);
}

int MaskEdBox::SelLength() const { return static_cast<int>(edit_->selectedText().size()); }

void MaskEdBox::SetSelLength(int length) { edit_->setSelection(SelStart(), length); }

// The number of places in the mask, literals included, and 0 without a mask.
int MaskEdBox::MaxLength() const { return static_cast<int>(slots_.size()); }

}  // namespace brev::forms
