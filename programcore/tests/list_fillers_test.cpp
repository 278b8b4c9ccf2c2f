/*
 * Fills list and combo boxes from records of codes, box types, repositories and security levels,
 * and checks the helpers that search, sort and tidy such lists. Each test writes its records
 * first, calls a filler, and compares the entries as text, including the padding that lines up the
 * columns. What a user sees also depends on global security settings, which the fixture resets so
 * that tests do not affect each other.
 */
#include "core/list_fillers.h"

#include <gtest/gtest.h>

#include "core/dictionary_fields.h"
#include "core/rights.h"
#include "core/texts.h"
#include "forms/list_controls.h"
#include "forms/testing/harness.h"
#include "forms/text_controls.h"
#include "records_fixture.h"

namespace brev::core {
namespace {

class Lists : public forms::Form {
 public:
  Lists() : Form("lists") {
    list = Add<forms::ListBox>("lstCodes");
    combo = Add<forms::ComboBox>("cboCodes");
    text = Add<forms::TextBox>("txtTarget");
    memo = Add<forms::MultiLineTextBox>("txtDescription");
    dropped = Add<forms::Label>("lblDropped");
  }
  forms::Label* dropped;
  forms::ListBox* list;
  forms::ComboBox* combo;
  forms::TextBox* text;
  forms::MultiLineTextBox* memo;
};

// Takes the entries shared by list and combo boxes, so one function serves both. Entries count
// from 0.
std::vector<std::string> Items(forms::ListEntries& entries) {
  std::vector<std::string> items;
  for (int i = 0; i < entries.ListCount(); ++i) items.push_back(entries.List(i));
  return items;
}

class ListFillers : public testkit::RecordsFixture {
 protected:
  // The files must be open before a test adds records. The security settings are put into a known
  // state: not unrestricted, no code security switch, and no allowed list left from an earlier
  // user.
  ListFillers() : form(h.Load<Lists>()) {
    OpenFiles({kCode, kBoxt, kRpst, kAsec, kSec});
    SecurityUnrestricted = false;
    CodeSecuritySwitch.clear();
    AllowedSecurityList.Reset();
  }
  ~ListFillers() override {
    SecurityUnrestricted = false;
    DefaultSecurityBookmark = 0;
  }
  // Security 0, the default, leaves a code visible in these tests; another number hides it unless
  // the user is granted it.
  static void Code(const char* type, const char* code, const char* description, int32_t security = 0) {
    AddRecord(kCode, {{&CODE_type, std::string(type)},
                      {&CODE_code, std::string(code)},
                      {&CODE_description, std::string(description)},
                      {&CODE_sec, security}});
  }
  forms::testing::Harness h;
  Lists& form;
};

TEST_F(ListFillers, CodeListsByTypeLetter) {
  // Types R and T lie on either side of S, so a walk that started too early or ran past its type
  // would show up in the list.
  Code("R", "R1", "before");
  Code("S", "S1", "Seven years");
  Code("S", "S2", "Hidden", 5);  // a security code the user is not granted
  Code("S", "S3", "Permanent");
  Code("T", "T1", "after");
  Code("M", "AB", "Paper");
  form.list->AddItem("old entry");
  // The old entry is gone afterwards: this filler empties the list first. S2 is missing because
  // its security 5 is not granted.
  LoadRetentionList(*form.list);
  EXPECT_EQ(Items(*form.list), (std::vector<std::string>{PadToLength("S1", 15) + "Seven years",
                                                          PadToLength("S3", 15) + "Permanent"}));
  // The description starts five places after the given width: 10 pads "AB" to 15, and 12 pads it
  // to 17.
  LoadCodeList(*form.combo, "M", 10);
  EXPECT_EQ(Items(*form.combo), std::vector<std::string>{"AB" + std::string(13, ' ') + "Paper"});
  LoadCodeList(*form.combo, "M", 12);
  EXPECT_EQ(Items(*form.combo), std::vector<std::string>{PadToLength("AB", 17) + "Paper"});

  AddRecord(kBoxt, {{&BOXT_code, std::string("ARCH")}, {&BOXT_description, std::string("  Archive box ")}});
  AddRecord(kRpst, {{&RPST_code, std::string("NORTH")}, {&RPST_address, std::string("North\r\nWing")}});
  form.list->Clear();
  // Unlike the code lists, these two fillers add to what is there, so "kept" stays first and both
  // sets follow. Box descriptions are trimmed, and the line break in the address becomes two
  // spaces, which keeps the entry on one line.
  form.list->AddItem("kept");
  LoadBoxTypeList(*form.list);
  LoadRepositoryList(*form.list);
  EXPECT_EQ(Items(*form.list), (std::vector<std::string>{"kept", PadToLength("ARCH", 15) + "Archive box",
                                                          PadToLength("NORTH", 25) + "North  Wing"}));
}

TEST_F(ListFillers, SecurityLists) {
  // Numbers are added out of order so that the sorted result means something. These records must
  // exist before the grants below, which look up their bookmarks by code.
  for (auto [number, code] : {std::pair{30, "THIRTY"}, {10, "TEN"}, {20, "TWENTY"}, {40, "FORTY"}})
    AddRecord(kSec, {{&SEC_no, int32_t{number}}, {&SEC_code, std::string(code)}});
  for (const char* code : {"THIRTY", "TEN", "TWENTY"})
    AddRecord(
        kAsec,
        {{&ASEC_sec, GetSecurityBookmark(code)}, {&ASEC_access, std::string("A")}, {&ASEC_ao_no, std::string("AO7")}});
  // The grants are stored for AO7, so the user must carry the same value for them to count. FORTY
  // has no grant.
  SetValue("USER_AONO", "AO7");

  DefaultSecurityBookmark = GetSecurityBookmark("TWENTY");
  LoadUserSecurityList(*form.list);
  EXPECT_EQ(Items(*form.list), (std::vector<std::string>{"TEN", "TWENTY", "THIRTY"}));
  // TWENTY is the default and stands second in number order, hence index 1. Each entry carries its
  // bookmark as item data, so the choice can be traced back to its record.
  EXPECT_EQ(form.list->ListIndex(), 1);
  EXPECT_EQ(form.list->ItemData(2), GetSecurityBookmark("THIRTY"));
  DefaultSecurityBookmark = GetSecurityBookmark("FORTY");
  LoadUserSecurityList(*form.list);
  EXPECT_EQ(form.list->ListIndex(), 2);  // not granted: the last entry

  // Without restriction the grants no longer matter: all four levels are listed, and the default
  // FORTY is now found at index 3.
  SecurityUnrestricted = true;
  LoadUserSecurityList(*form.list);
  EXPECT_EQ(Items(*form.list), (std::vector<std::string>{"TEN", "TWENTY", "THIRTY", "FORTY"}));
  EXPECT_EQ(form.list->ListIndex(), 3);
}

TEST_F(ListFillers, ListUtilities) {
  for (const char* item : {"A1X other", "A1 code", "B2 more"}) form.list->AddItem(item);
  // "A1" must pass over "A1X other" and find entry 1, where the code ends at the space. This call
  // only reports the place; the next one also selects it, and a search without a hit leaves that
  // selection alone.
  EXPECT_EQ(FindListEntry(*form.list, 1, "A1", 0, 0), 1);
  EXPECT_EQ(form.list->ListIndex(), -1);
  EXPECT_EQ(FindListEntry(*form.list, -1, "b2", -1, 2), 2);
  EXPECT_EQ(form.list->ListIndex(), 2);
  EXPECT_EQ(FindListEntry(*form.list, 1, "C3", -1, 0), -1);
  EXPECT_EQ(form.list->ListIndex(), 2);

  for (const char* item : {"ABCD", "ABC"}) form.combo->AddItem(item);
  // An exact match wins over an earlier entry that merely begins with the text: "abc" picks ABC at
  // 1, not ABCD at 0. With no exact match, "ab" takes the first entry it begins. Case does not
  // matter.
  EXPECT_TRUE(SelectComboEntry(*form.combo, "abc"));
  EXPECT_EQ(form.combo->ListIndex(), 1);
  EXPECT_TRUE(SelectComboEntry(*form.combo, "ab"));
  EXPECT_EQ(form.combo->ListIndex(), 0);
  EXPECT_FALSE(SelectComboEntry(*form.combo, "X"));
  EXPECT_EQ(form.combo->ListIndex(), 0);

  // Element 0 lies outside the sorted range 1 to 4 and must stay blank. Values move with their
  // keys, so "b" follows 20 to place 3. The two keys of 10 tie, and the order of "a" and "a2" is
  // left unchecked.
  std::vector<FieldValue> keys{FieldValue{}, int32_t{30}, int32_t{10}, int32_t{20}, int32_t{10}};
  std::vector<FieldValue> values{FieldValue{}, std::string("c"), std::string("a"), std::string("b"), std::string("a2")};
  SortParallelArrays(keys, values, 1, 4);
  EXPECT_EQ(keys, (std::vector<FieldValue>{FieldValue{}, int32_t{10}, int32_t{10}, int32_t{20}, int32_t{30}}));
  EXPECT_EQ(values[3], FieldValue(std::string("b")));
  EXPECT_EQ(values[4], FieldValue(std::string("c")));

  // All up to the tab is dropped along with the spaces after it, the line break becomes a space,
  // and the two closing spaces come out as one. Text without a tab is taken whole.
  form.dropped->SetText("12\t  word\nsecond  ");
  CleanTabbedText(*form.text, *form.dropped);
  EXPECT_EQ(form.text->Text(), "word second ");
  form.dropped->SetText("no tab");
  CleanTabbedText(*form.text, *form.dropped);
  EXPECT_EQ(form.text->Text(), "no tab");

  // At a height of 600 one line fits and six do not. The helper is called again after each change
  // of text, since the answer depends on the current content.
  form.memo->Move(0, 0, 3000, 600);
  form.memo->SetText("one");
  ShowScrollBarIfNeeded(*form.memo, form);
  EXPECT_FALSE(form.memo->VerticalScrollBarShown());
  form.memo->SetText("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix");
  ShowScrollBarIfNeeded(*form.memo, form);
  EXPECT_TRUE(form.memo->VerticalScrollBarShown());
}

TEST_F(ListFillers, TabStopsCutTheHeadingsToTheirColumns) {
  std::vector<std::string> headings{"Code heading far too wide", "Description"};
  SetListTabStops(form, *form.memo, *form.list, {"ABC", "A much longer sample text"}, headings, 2);
  // The first column is as wide as its sample "ABC" plus two spaces, so the limit is measured with
  // the form's font and not fixed as a number.
  const int code_column = form.TextWidth("ABC  ");
  // The headings are cut in the caller's vector. The first must lose some of its text but not all;
  // the second fits under its longer sample and stays whole.
  EXPECT_FALSE(headings[0].empty());
  EXPECT_LT(headings[0].size(), std::string("Code heading far too wide").size());
  EXPECT_LT(form.TextWidth(headings[0]), code_column);
  EXPECT_EQ(headings[1], "Description");
  // The memo box serves as the heading line: each heading is followed by a tab, the last one too,
  // and the box is locked against typing.
  EXPECT_EQ(form.memo->Text(), headings[0] + "\t" + headings[1] + "\t");
  EXPECT_TRUE(form.memo->Locked());
}

}  // namespace
}  // namespace brev::core
