// What the workflow windows of a document share: a read-only MDI child of
// one document window, on that window's connection (NextFormConnection at
// load, selected again at each activation), with its lists' saved layouts
// and a Close button.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/data_dictionary.h"
#include "forms/button_controls.h"
#include "forms/form.h"
#include "forms/view_controls.h"

namespace brev::workflow {

class WorkflowWindow : public forms::Form {
 public:
  WorkflowWindow(std::string name, const char* caption, int width, int height);
  int16_t Connection() const { return connection_; }
  // A date cell: the date as the date boxes show it, empty for no date.
  static std::string DateCell(const core::FieldDescriptor& field);
  // The action officer's name, empty when the number is blank or not on file.
  static std::string OfficerName(const std::string& number);

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;
  // Fills the lists from the record buffers; runs at load on the window's
  // connection.
  virtual void LoadLists() = 0;

  // A list with its columns (header, share of the list's width in 85ths)
  // and the grid number its layout is kept under.
  struct Column {
    const char* key;
    std::string header;
    int share;
  };
  forms::ListView* AddList(const char* name, int16_t grid, int left, int top, int width, int height,
                           const std::vector<Column>& columns);
  static void AddRow(forms::ListView& list, const std::vector<std::string>& cells);

 public:
  forms::CommandButton* Close;

 private:
  int16_t connection_ = 0;
  std::vector<std::pair<forms::ListView*, int16_t>> lists_;
  std::vector<std::vector<Column>> columns_;
};

}  // namespace brev::workflow
