// FileDocList: the documents of one folder part (attached, then the loose
// documents filed with the folder when the part is its latest), read
// through the database of the folder window that opened it. Details opens
// the chosen document in its window.
#pragma once

#include <cstdint>
#include <string>

#include "core/grid_table.h"
#include "details/detail_form.h"
#include "forms/view_controls.h"

namespace brev::details {

class FolderDocumentList : public DetailForm {
 public:
  FolderDocumentList();
  // Adds the document in the DOCS buffer as a row; false stops the scan.
  int16_t FillScreen();
  void Table1_Fresh(forms::ListView& list);

 protected:
  void Form_Load() override;
  void Form_Resize() override;
  void Form_Unload(int& Cancel) override;

 private:
  void LoadFolderDocuments();
  void vdoc_Click();
  bool FindDocument(const std::vector<std::string>& row);

  std::string file_no_, part_no_;
  core::GFTable table_;
  core::GFTableStorage rows_;

 public:
  // Controls, as the form names them.
  forms::ListView* Table1;
  forms::CommandButton *cancel, *vdoc;
  forms::Label* current_location;
};

}  // namespace brev::details
