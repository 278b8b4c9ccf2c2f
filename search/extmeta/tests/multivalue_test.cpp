// Dynamic arrays, written with ^ ] \ for the attribute, value and sub-value
// marks.
#include <gtest/gtest.h>

#include "extmeta/multivalue.h"
#include "forms/scripted_ui_services.h"

namespace brev::extmeta {
namespace {

// Checks the functions that read, change and search dynamic arrays, then the output conversions
// and error messages. Test data is written with printable characters that D turns into the real
// marks, so those three characters can't stand for themselves in it. The message test swaps in
// scripted UI services to record prompts and works on the global mvbContext, which it clears
// first.
std::string D(std::string text) {
  for (char& c : text) c = c == '^' ? kAttributeMark : c == ']' ? kValueMark : c == '\\' ? kSubValueMark : c;
  return text;
}

TEST(Multivalue, FieldsCountsAndExtracts) {
  // Attribute 0 means the whole array, and an attribute past the end is empty.
  EXPECT_EQ(mvbExtract(D("A^B"), 0), D("A^B"));
  EXPECT_EQ(mvbExtract(D("A^B"), 5), "");
  // Narrows step by step: attribute 2 is B]C\E, its value 2 is C\E, and sub-value 2 of that is E.
  EXPECT_EQ(mvbExtract(D("A^B]C\\E"), 2, 2, 2), "E");
  EXPECT_EQ(mvbExtract("", 1), "");
  EXPECT_EQ(mvbDCount("", kAM), 0);
  EXPECT_EQ(mvbDCount("A", kAM), 1);
  // The count is one more than the number of delimiters, so two marks give 3; an empty string is
  // the exception with 0.
  EXPECT_EQ(mvbDCount(D("^^"), kAM), 3);
  EXPECT_EQ(mvbDCount("a--b--c", "--"), 3);
  EXPECT_EQ(mvbField(D("A^B^C"), kAM, 0), "");
  EXPECT_EQ(mvbField(D("A^B^C"), kAM, 4), "");
  int16_t found = 0;
  // Positions count from 1, so the second mark of A^B^C is at 4. A mark that doesn't exist gives
  // 0.
  EXPECT_EQ(mvbDelimiterPosition(D("A^B^C"), kAM, 2, found), 4);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(mvbDelimiterPosition(D("A^B"), kAM, 5, found), 0);
  EXPECT_EQ(found, 1);
}

TEST(Multivalue, ReplaceInsertAndDelete) {
  // Replacing past the end pads with marks, -1 appends and 0 replaces the whole array. Inserting
  // shifts the old element back. Deleting takes one neighbouring mark along, so no empty element
  // remains, and a position past the end changes nothing.
  const std::vector<std::pair<std::string, std::string>> table = {
      {mvbReplace("A", 3, "N"), "A^^N"},
      {mvbReplace(D("A^B"), -1, "N"), "A^B^N"},
      {mvbReplace(D("A^B"), 0, "N"), "N"},
      {mvbReplace("A", 1, 2, "N"), "A]N"},
      {mvbReplace(D("A^B]C"), 2, 1, "N"), "A^N]C"},
      {mvbReplace(D("A]B\\C"), 1, 2, 2, "N"), "A]B\\N"},
      {mvbReplaceOrInsert(D("A^B"), 2, 0, 0, "N", true), "A^N^B"},
      {mvbReplaceOrInsert("", 1, 0, 0, "N", true), "N"},
      {mvbDelete(D("A^B^C"), 2), "A^C"},
      {mvbDelete(D("A^B^C"), 3), "A^B"},
      {mvbDelete(D("A^B^C"), 1), "B^C"},
      {mvbDelete(D("A^B]C"), 2, 1), "A^C"},
      {mvbDelete(D("A^B]C^D"), 2, 2), "A^B^D"},
      {mvbDelete(D("A^B"), 7), "A^B"},
  };
  // Only the expected text goes through D here; the results already contain real marks.
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(table[i].first, D(table[i].second)) << "row " << i;
}

TEST(Multivalue, LocateUnorderedAndOrdered) {
  struct Case {
    int result;
    int16_t element;
    int expected_result;
    int16_t expected_element;
  };
  int16_t k = 0;
  std::vector<Case> cases;
  // Reads k in its body, after the mvbLocate call in the arguments has set it. Passing k as a
  // further argument would leave open which of the two is evaluated first.
  auto add = [&](int result, int expected_result, int16_t expected_element) {
    cases.push_back({result, k, expected_result, expected_element});
  };
  add(mvbLocate("X", "", k), 0, 1);
  add(mvbLocate("X", D("A^B^C"), k), 0, 4);
  add(mvbLocate("BB", D("A^BB^C"), k), 3, 2);
  // A failed ordered search gives the place to insert: C belongs before D, at 3. Without an order
  // it is one past the end, as in the 4 above.
  add(mvbLocate("C", D("A^B^D"), "AL", k), 0, 3);
  // AR compares as numbers. Compared as text, 10 would sort before 9 and the search would not get
  // to element 2.
  add(mvbLocate("10", D("9^10^100"), "AR", k), 3, 2);
  add(mvbLocate("B", D("D^C^A"), "DL", k), 0, 3);
  // B is there as element 2, yet an unknown order code gives 0 and element 1.
  add(mvbLocate("B", D("A^B^C"), "XX", k), 0, 1);
  // The int16_t picks the overload that searches the values of one attribute, here A]C.
  add(mvbLocate("C", D("Z^A]C"), int16_t{2}, k), 3, 2);
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].result, cases[i].expected_result) << "case " << i;
    EXPECT_EQ(cases[i].element, cases[i].expected_element) << "case " << i;
  }
}

TEST(Multivalue, ConversionsAndMessages) {
  auto owned = std::make_unique<forms::ScriptedUiServices>();
  // Taken before the move, because owned is empty afterwards and the prompts are read through this
  // reference.
  forms::ScriptedUiServices& ui = *owned;
  forms::SetUiServices(std::move(owned));
  mvbContext.clear();
  EXPECT_EQ(mvbOConv("abc", "mcu"), "ABC");
  EXPECT_EQ(mvbOConv("ABC", "MCL"), "abc");
  // Text that can't be converted as a date comes back as an error code in string form.
  EXPECT_EQ(mvbOConv("abc", "D4"), "-163");
  EXPECT_EQ(mvbContext, "") << "the context is left as it was";
  EXPECT_TRUE(ui.Prompts().empty()) << "the message switch is off";

  // A code that isn't negative is returned as it is and adds no prompt to the list below.
  EXPECT_EQ(mvbErrorMessage(5), 5);
  mvbErrorMessage(-21);
  mvbErrorMessage(-999);
  mvbErrorMessage(-199);
  mvbErrorMessage(-50);
  mvbErrorMessage(-200);
  EXPECT_EQ(mvbErrorMessage(-158), 2);
  // The context is put before the message, without its closing mark.
  mvbContext = "Performing x" + kAM;
  mvbErrorMessage(-163);
  EXPECT_EQ(ui.Prompts(), (std::vector<std::string>{
                              "File table full or file not opened.", "Unrecognized Remote Error:  -999.",
                              "Unrecognized Local Error:  -199.", "Unrecognized Local Error:  -50.",
                              "File does not exist or could not be opened", "Action cancelled.",
                              "Performing x:  \n\nThis operation is not supported on an unlinked system."}));
  forms::SetUiServices(nullptr);
}

}  // namespace
}  // namespace brev::extmeta
