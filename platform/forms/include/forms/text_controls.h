// Controls that show or edit one text: label, text box (single or multi-line)
// and masked edit box. Texts are Windows-1252 bytes; line breaks are CR LF.
#pragma once

#include <vector>

#include "forms/control.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace brev::forms {

inline constexpr int vbLeftJustify = 0;
inline constexpr int vbRightJustify = 1;
inline constexpr int vbCenter = 2;

class Label : public Control {
 public:
  Label(Container& in, std::string name, std::optional<int> index);
  bool HasText() const override { return true; }
  std::string Text() const override { return Caption(); }
  void SetText(const std::string& text) override { SetCaption(text); }
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  void SetAlignment(int alignment);
  void SetWordWrap(bool on);
  // Sizes the label to its caption.
  void SetAutoSize(bool on);

 private:
  QLabel* label_;
  // The caption as set, in 1252: forms read their hidden labels often, so it is
  // kept as it came rather than converted back from the widget's text.
  std::string caption_;
  bool auto_size_ = false;
};

class TextBox : public Control {
 public:
  TextBox(Container& in, std::string name, std::optional<int> index);

  bool HasText() const override { return true; }
  std::string Text() const override;
  void SetText(const std::string& text) override;
  bool MultiLine() const { return edit_ == nullptr; }

  bool Locked() const { return locked_; }
  void SetLocked(bool locked);
  int MaxLength() const { return max_length_; }  // 0: no limit
  void SetMaxLength(int length);
  // Selection in characters of Text (a line break counts two).
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  std::string SelText() const;
  void SetSelText(const std::string& text);
  void SetPasswordChar(char c);
  void SetAlignment(int alignment);

  // Multi-line boxes: the text with each soft line break shown as CR CR LF, as
  // the box wraps it now; a single-line box gives its text.
  std::string TextWithSoftBreaks() const;
  // Tab stops in dialog units (multi-line boxes; headings above tabbed lists).
  void SetTabStops(const std::vector<int>& dialog_units);
  void SetVerticalScrollBar(bool shown);
  bool VerticalScrollBarShown() const;

 protected:
  TextBox(Container& in, std::string name, std::optional<int> index, bool multi_line);

 private:
  TextBox(Container& in, std::string name, std::optional<int> index, QWidget* widget);
  std::string Raw() const;  // text with "\n" line breaks
  int ToQtPosition(int vb_position) const;
  int FromQtPosition(int qt_position) const;

  QLineEdit* edit_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  bool locked_ = false;
  int max_length_ = 0;
  bool limiting_ = false;
};

// A text box with MultiLine set: line breaks, word wrap, scroll bars.
class MultiLineTextBox : public TextBox {
 public:
  MultiLineTextBox(Container& in, std::string name, std::optional<int> index)
      : TextBox(in, std::move(name), index, true) {}
};

// Masked edit box. Mask characters: # or 9 digit, ? letter, A letter or
// digit, & or C any character, > upper case from here, < lower case, a
// backslash makes the next character literal; any other character is a
// literal. Text shows
// the literals and the prompt character in unfilled places; ClipText
// holds only what was typed.
class MaskEdBox : public Control {
 public:
  MaskEdBox(Container& in, std::string name, std::optional<int> index);

  bool HasText() const override { return true; }
  std::string Text() const override;
  void SetText(const std::string& text) override;
  std::string ClipText() const;
  const std::string& Mask() const { return mask_; }
  void SetMask(const std::string& mask);
  char PromptChar() const { return prompt_; }
  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  int MaxLength() const;

 private:
  struct Slot {
    bool literal;
    char ch;  // the literal, or the class character of an input place
  };
  QLineEdit* edit_;
  std::string mask_;
  std::vector<Slot> slots_;
  char prompt_ = '_';
};

}  // namespace brev::forms
