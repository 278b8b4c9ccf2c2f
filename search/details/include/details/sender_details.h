// LDA1 "Sender Detail": who sent the document in the DOCS record buffer,
// from its SNDR record (or its author when it has none), read through the
// connection of the document window that opened it.
#pragma once

#include <array>

#include "details/detail_form.h"

namespace brev::details {

class SenderDetails : public DetailForm {
 public:
  SenderDetails();

 protected:
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;
  void Form_MouseDown(int Button, int Shift, int X, int Y) override;

 private:
  void ShowDocument();
  void ShowSender();

 public:
  // Controls, as the form names them.
  forms::Label *Label1, *Label5, *Label9, *Label10, *Label8, *Label3, *Label6, *Label7, *Label4, *Label11, *Label2,
      *Label15, *Label12, *Label13, *Label14, *Label16;
  forms::TextBox *Regno, *file_no, *Part_no, *Doc_no, *doc_type, *author_type, *sname, *txtSalutation, *txtTitle,
      *txtOrganisation, *txtPortfolio, *txtPhone, *txtFax, *txtMobile, *txtEmail;
  std::array<forms::TextBox*, 4> saddr;
  forms::CommandButton* Command1;
};

}  // namespace brev::details
