// A round through the real lower layers: one index with every local outside
// source (DMS items, mail-store messages and attachments, Notes notes,
// contacts) and a PDF read through the PDF module, built by CREATE; then a
// document of each opened by name, read line by line and closed, leaving no
// work file behind.
#include <map>

#include "source_round_fixture.h"

namespace brev::engine {
namespace {
namespace fs = std::filesystem;

using SourceRoundTest = testing::SourceRoundFixture;

TEST_F(SourceRoundTest, ADocumentOfEverySourceOpensByNameAndLeavesNoWorkFile) {
  Command("CREATE");
  ASSERT_EQ(Message_Area_Text(), "");
  Open_Database_Worker("D:\\IDX", false);
  std::map<std::string, std::string> names;  // a word each source's document holds -> its name
  for (const auto& [number, name] : Catalogue()) {
    if (name.rfind("DMS: ", 0) == 0) names["dredging"] = name;
    if (name.rfind("INET: Plans    [", 0) == 0) names["see the plan"] = name;
    if (name.rfind("INET: Plans (plan.txt)", 0) == 0) names["in two lines"] = name;
    if (name.find("(A.TXT)") != std::string::npos) names["zebra in the pack"] = name;
    if (name.rfind("notes://", 0) == 0) names["buoy inspection"] = name;
    if (name.rfind("D:\\ACT\\C.ADB    [K1]", 0) == 0) names["Pilotage Board"] = name;
    if (name.find("REPORT.PDF") != std::string::npos) names["annual kelp harvest"] = name;
  }
  ASSERT_EQ(names.size(), 7u) << ::testing::PrintToString(Catalogue());
  for (const auto& [word, name] : names) EXPECT_NE(Whole_Text(name).find(word), std::string::npos) << name << ": " << buffer_;
  EXPECT_TRUE(fs::is_empty(temporary_.path())) << "every work file and saved attachment is gone";
}

}  // namespace
}  // namespace brev::engine
