// frmDisplay: the text of one found attachment as the engine lays it out,
// with the hit words marked, stepping from hit line to hit line and from
// attachment to attachment of the hit list. The text search window stays
// disabled while it is open.
//
// Invariants: at most one engine document slot is open (DocumentOpen), and
// no line is asked of a slot that is not; every local copy the window made
// is removed when it closes (attachment_copy.h: only while its name still
// holds the file made), and only the attachment shown then is copied back
// to the server, only from the file the window made, and only when its
// bytes changed. With the secure component store every component the
// window fetched is released again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/container_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/scroll_bar.h"
#include "forms/text_controls.h"
#include "fulltext/attachment_copy.h"

namespace brev::fulltext {

class TextSearch;

// The stored name of the attachment shown (trimmed entry of HitFileNames).
extern std::string CurrentHitFile;

class DisplayWindow : public forms::Form {
 public:
  DisplayWindow();

  forms::Label* lblCurrent[3];
  forms::TextBox* txtCurrent[3];
  forms::PictureBox* PBRender;
  forms::VScrollBar* BVScroll1;
  forms::ListBox* lstShadow;
  forms::CommandButton* cmdall[7];
  forms::CommonDialog* CMDialog1;

  int32_t LineCount = 0;
  int32_t DocumentHandle = 0;
  int32_t CurrentLine = 0;
  int16_t PageLines = 0;
  bool DocumentOpen = false;
  std::string DocumentName;
  std::string LocalCopyPath;

  // Opening failed while loading: LoadDisplayForm closes the window.
  bool close_after_load = false;

  void EnableAttachmentButtons();

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;
  void Form_Resize() override;
  void Form_Deactivate() override;  // the window's lost focus
  void Form_KeyDown(int& KeyCode, int Shift) override;

 private:
  struct LocalCopy {
    std::string stored;  // the stored name it was made from
    AttachmentCopy copy;
  };
  void FetchAttachment();
  // The copy of the attachment shown, made by this window; nullptr when none.
  const AttachmentCopy* ShownCopy() const;
  bool SetPBRender();
  bool OpenFailed(int16_t result);
  void PBRender_Paint();
  void Paint_Line(int y, int32_t n);
  void DrawRun(const std::string& run);
  void PBRender_KeyDown(int& KeyCode, int Shift);
  void PBRender_MouseDown(int Button);
  void MoveView(int32_t value);
  void ScrollByPage(int direction);
  void ScrollByLine(int direction);
  void cmdall_Click(int Index);
  void HitStep(bool forward);
  void AttachmentStep(int direction);
  bool CanStep(int direction);
  void SaveAttachmentAs();
  void SetControl();
  void CloseDocument();
  void TakeShadowEntry();
  void RemoveLocalCopies();

  int16_t OpenMode = 0;
  int16_t DocumentFormat = 0;
  std::vector<LocalCopy> copies_;
  // The shown copy's name, read through its descriptor while the document is
  // open; the copy itself is one of copies_, which outlive the pin.
  paths::PinnedFile through_copy_;
  // Stored names fetched from the secure component store.
  std::vector<std::string> fetched_;
};

// Opens the display for SelectedHitDocument from the text search window's
// hit list (its hidden list gives each row's found document).
void LoadDisplayForm(TextSearch& search);

// The secure component store's transfer the display fetches (-1) and
// releases (1) components with: attachments::SecureComponentTransfer, or a
// recording stand-in; an empty function puts the store's own back.
using ComponentTransfer = std::function<bool(const std::string& stored_name, int16_t option)>;
void SetComponentTransfer(ComponentTransfer transfer);
// Closes the display window and the loose-document detail window.
void UnloadDisplayForms();
// The text converted from the OEM to the ANSI character set, same length.
std::string OemToAnsiText(const std::string& text);

}  // namespace brev::fulltext
