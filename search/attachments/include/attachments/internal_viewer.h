// frmViewer "Internal Viewer": shows the component of CurrentComponent as a
// picture (type 1000), a multi-page picture held as PageFiles (1001) or a
// document (0-38); zooms, turns, inverts, prints, finds text, saves a copy,
// and scans pages into a multi-page picture. Opened modally by its opener;
// on return CurrentComponent's file type is the type found for a 9999, and
// for a multi-page picture its working file holds all pages after "Close".
//
// Page files and the scan file live in a folder of this viewer alone (0700),
// made at load and removed whole at unload.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <string>

#include "attachments/stored_file_fetch.h"
#include "doccontrol/document_control.h"
#include "forms/button_controls.h"
#include "forms/component_controls.h"
#include "forms/container_controls.h"
#include "forms/form.h"
#include "forms/text_controls.h"
#include "imaging/image_control.h"

namespace brev::attachments {

inline constexpr int16_t kTypePicture = 1000;
inline constexpr int16_t kTypeMultiPage = 1001;
inline constexpr int16_t kTypeNotViewable = 9999;

// The type of a file by its extension (lower case) in the viewer's table;
// -1 when the table does not name it.
int16_t ViewTypeOfExtension(const std::string& extension);
bool IsSearchableType(int16_t type);
// The image control's zoom for a percentage: with both resolutions known,
// round(percent x round(screen pixels / 9.5) / x resolution) x 0.88, halves
// to even; otherwise the percentage.
double ViewZoomFor(int percent, double x_res, double y_res, int screen_pixels);
// The rectangle that centres a picture of the size and resolution (0 = 300
// dpi) on a page of the size, as large as fits: left, top, right, bottom.
QRect PrintAreaFor(QSize picture_pixels, double dpi, QSize page);

class InternalViewer : public forms::Form {
 public:
  InternalViewer();

  std::string GenTempFileName1();
  int16_t CurrentPage() const { return current_page_; }
  int16_t PageCount() const { return page_count_; }
  int16_t Orientation() const { return orientation_; }
  const std::string& ShownFile() const { return shown_file_; }
  const std::string& PrivateFolder() const { return private_folder_; }

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_Unload(int& Cancel) override;

 private:
  int16_t DetectFileType(const std::string& path);
  void ArrangeButtons();
  std::array<std::pair<forms::OptionButton*, int>, 5> ZoomOptions() const;
  void SetZoom(int percent);
  void ApplyZoomOption();
  void RotateTo(int16_t degrees);
  void SaveCurrentPage();
  bool ScanImage();
  std::string SaveImageToNewPage();
  void AppendScannedPage();
  void InsertScannedPage();
  bool SavePagesToFile(const std::string& target);
  void ShowPage();
  void SetNavigationCaption();
  void Busy(bool busy);

  void cmdClose_Click();
  void cmdPrint_Click();
  void cmdSaveAs_Click();
  void cmdAppend_Click();
  void cmdInsert_Click();
  void cmdFindString_Click();
  void cmdInvert_Click();
  void cmdHelp_Click();
  void cmdFirst_Click();
  void cmdPrev_Click();
  void cmdNext_Click();
  void cmdLast_Click();
  void Scan1_Scan(int kind, int error, const imaging::Picture& page);
  void Mhview1_SearchTextChanged();
  void Mhview1_SearchResult(bool found);
  void Mhview1_LoadResult(int code);

 public:
  forms::CommandButton *cmdClose, *cmdPlay, *cmdPrint, *cmdSaveAs, *cmdAppend, *cmdFindString, *cmdInsert,
      *cmdInvert, *cmdHelp;
  forms::Frame *MagFrame, *fraOrientation, *fraNavigation;
  forms::OptionButton *opt50, *opt75, *opt100, *opt150, *opt200;
  forms::CommandButton *cmdRotateLeft, *cmdRotateRight, *cmdRotateUp, *cmdRotateDown;
  forms::CommandButton *cmdFirst, *cmdPrev, *cmdNext, *cmdLast;
  doccontrol::DocumentControl* Mhview1;
  imaging::ImageControl* ImageMan1;
  forms::CommonDialog *FileDialog1, *PrintDialog1;
  forms::TextBox* txtViewError;
  forms::Label *lblFS1, *lblFS2;

  // Find state, shared with frmFind.
  bool found_ = false;
  std::string last_search_;

 private:
  std::string shown_file_;   // Windows form
  FetchedFile fetched_;      // the copy fetched from the database server
  std::string private_folder_;  // POSIX
  std::string scan_file_;    // POSIX
  int16_t current_page_ = 0;
  int16_t page_count_ = 0;
  int16_t orientation_ = 0;
  int margin_left_ = 0, margin_top_ = 0, margin_right_ = 0, margin_bottom_ = 0;
  bool view_error_ = false;
  std::string scan_mode_;
  int16_t acquired_ = 0;
  bool scan_ended_ = false, last_page_done_ = false, last_page_good_ = false;
  int last_scan_error_ = 0;
  bool first_activation_ = false;
  bool closing_by_button_ = false;
};

// frmFind "Find": the text to find in the viewer's document.
class FindDialog : public forms::Form {
 public:
  explicit FindDialog(InternalViewer& viewer);

 protected:
  void Form_Load() override;
  void Form_Unload(int& Cancel) override;

 private:
  void cmdFind_Click();
  InternalViewer& viewer_;

 public:
  forms::Label* lblFind;
  forms::TextBox* txtFind;
  forms::CommandButton *cmdFind, *cmdCancel;
};

}  // namespace brev::attachments
