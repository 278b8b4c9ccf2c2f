// BOXCNT "Box Contents": the folder parts and loose documents the box in the
// BOX record buffer holds, each read from the database it belongs to, and
// the box's other content. The box files belong to the standard database;
// the items may belong to any database of the session, so the window
// connects and opens every one of them first and reads each item through
// its own database's connection, coming back to its own after each read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/grid_table.h"
#include "details/detail_form.h"
#include "forms/view_controls.h"

namespace brev::details {

class BoxContents : public DetailForm {
 public:
  BoxContents();
  void Table1_Fresh(forms::ListView& list);
  void Table2_Fresh(forms::ListView& list);

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;

 private:
  bool ConnectSessionDatabases();
  void AddColumns();
  void ListFolderParts(const std::string& box);
  void ListDocuments(const std::string& box);
  void Finish();
  // Runs `read` with the record layer on the database's connection (the
  // window's own for the session's database); answers db_io_erc after it.
  int16_t ThroughDatabase(const std::string& database, const std::function<void()>& read);
  void cancel_Click();
  // File Details (folder) and Doc Details: the chosen item read again
  // through its database and opened in its window on that database.
  void OpenItem(bool folder);

  bool loaded_ = false;
  int16_t connection_ = 0;
  core::GFTable files_, documents_;
  core::GFTableStorage file_rows_, document_rows_;

 public:
  // Controls, as the form names them.
  forms::Label* Label27;
  forms::MultiLineTextBox* OtherContent;
  forms::ListView *Table1, *Table2;
  forms::CommandButton *FileDetails, *DocDetails, *Cancel;
};

}  // namespace brev::details
