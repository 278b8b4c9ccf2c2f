// frmSearch, the text search window: it holds the program's engine instance
// and database while it exists, takes a query in normal, plain English or
// extended form, lists the engine's per-word counts as the find reports them
// and lists the found attachments (the hit list), from which the user opens
// an attachment or its document profile.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "forms/button_controls.h"
#include "forms/container_controls.h"
#include "forms/form.h"
#include "forms/list_controls.h"
#include "forms/text_controls.h"
#include "forms/view_controls.h"

namespace brev::fulltext {

// The stored names of the components by the name the engine indexed their
// copies under (the part after the first backslash, which must be the
// copy's whole last path component): for each name the first component in
// COMP's key-1 order. One scan of COMP's key 2 (the stored names, read
// without their records) gives them all; only where several stored names
// share a name are those components read, to find the first.
class ComponentNames {
 public:
  // Throws core::RecordReadError when COMP cannot be read.
  void Load();
  // "" when no component has the path's last component as its name.
  std::string Find(const std::string& path) const;

 private:
  struct Component {
    std::string stored;
    int32_t bookmark;
  };
  void ChooseFirst(const std::string& name, const std::vector<Component>& others);
  std::unordered_map<std::string, Component> by_name_;
};

class TextSearch : public forms::Form {
 public:
  TextSearch();

  // The hit list's rows, for the display window's steps.
  forms::MSFlexGrid* lstHitList;
  forms::ListBox* lstShadow;
  forms::TextBox* txtSearch[2];
  forms::OptionButton* optSearch[4];
  forms::Frame* fmeSort;
  forms::OptionButton* optSort[12] = {};
  forms::MSFlexGrid* lstDisplay;
  forms::CommandButton* cmdall[6] = {};
  forms::Label* lblSearch[2];
  forms::Label* Label1;
  forms::TextBox* Callback;

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_QueryUnload(int& Cancel, int UnloadMode) override;
  void Form_Unload(int& Cancel) override;

 private:
  // Text search (the window itself).
  void cmdall_Click(int Index);
  void Search();
  void ClearList();
  void PrepareSearch();
  void PerformSearch();
  void PerformEnglishSearch();
  void EnableSearchControls(bool enabled);
  void Callback_Change();
  // A row of the word list: the term and its count of documents.
  void AddWordRow(const std::string& word, const std::string& hits);
  // A search that did not complete (its find failed, or its hits could not
  // be read): the word list says so in place of the counts, and the hit list
  // is emptied, so that neither is left looking read.
  void ShowSearchIncomplete();
  void txtSearch_Change(int Index);
  void txtSearch_LostFocus();
  void SetLineTwo(bool enabled, const std::string& mode);
  void SetControl();
  void SetUpGrids();
  void MissingDatabase();
  // The status of opening DB again.
  int16_t ReopenDatabaseFile();
  void AfterButton();

  // The hit list.
  void LoadLists();
  void SetHitColumnWidths(int32_t found);
  bool ListHit(int32_t document);
  void optSort_Click(int Index);
  void ViewAttach();
  void ViewProfile();
  bool HasCurrentHit();
  void DisplayAttachment();
  void lstHitList_DblClick();
  void SelectHitRow();
  void SelectWordRow();

  ComponentNames component_names_;
  int16_t SortKey = 0;
  int16_t CloseOnActivate = 0;
  std::string caption_base_;
};

// The stored name of the component that the engine indexed under `path`
// (relational back ends, where the engine reads copies): the COMP record
// whose name after its first backslash is the path's last component. One
// look-up; the hit list maps every name in one scan (ComponentNames). Throws
// core::RecordReadError when COMP cannot be read.
std::string FindComponentByName(const std::string& path);

}  // namespace brev::fulltext
