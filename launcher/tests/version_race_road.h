// Two people at work on the versions of one attachment, each on a desktop of
// their own with the installed programs signed on: one keeps a Version List
// open while the other checks a version in or takes a check-out first. The
// list that was open cannot check in over the colleague's newer version, a
// check-out taken first is told as it is, and the user's own copy stays.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "two_desktops_road.h"

namespace brev::road {

// The first value the records database answers to a statement ("" when none).
using RecordsQuery = std::function<std::string(const std::string& sql)>;

// The survey's versions as the records database holds them.
inline std::string SurveyVersionsSql(const std::string& select, const std::string& where = "") {
  return "SELECT " + select +
         " FROM gen_vers v JOIN gen_atts a ON a.atts_docintno = v.vers_docintno AND a.atts_no = v.vers_att_no"
         " WHERE a.atts_description = '" + std::string(kSurvey) + "'" + where;
}
inline std::string StoredVersionCount(const RecordsQuery& query) { return query(SurveyVersionsSql("count(*)")); }
inline std::string StoredCheckOut(const RecordsQuery& query, int version) {
  return query(SurveyVersionsSql("trim(v.vers_checked_out_by)",
                                 " AND CAST(v.vers_no AS INTEGER) = " + std::to_string(version)));
}

inline std::string FileText(const fs::path& file) { return testsupport::ReadFileBytes(file); }

// Answers the save dialog with a file, and Qt's question whether to replace
// the file that is there with yes.
inline void ChooseFileToReplace(const Desktop& desktop, const fs::path& file) {
  ASSERT_NO_FATAL_FAILURE(ChooseFile(desktop, file));
  ASSERT_NO_FATAL_FAILURE(KeysToMessage(desktop, "already exists", "y"));
}

// Selects the version's line of the open Version List and clicks the button.
inline void ClickOnVersion(const Desktop& desktop, int version, const std::string& button) {
  const std::vector<std::string> rows = desktop.Rows(kSearch, "frmVer", "lstVerList");
  const int line = RowStartingWith(rows, "*** Version " + std::to_string(version) + "\t");
  ASSERT_GE(line, 0) << ::testing::PrintToString(rows);
  ASSERT_TRUE(desktop.ClickRow(kSearch, "frmVer", "lstVerList", line));
  ASSERT_TRUE(desktop.ClickControl(kSearch, "frmVer", button)) << Dump(desktop, kSearch);
}

inline bool ListsVersion(const Desktop& desktop, int version) {
  return RowStartingWith(desktop.Rows(kSearch, "frmVer", "lstVerList"), "*** Version " + std::to_string(version) +
                                                                             "\t") >= 0;
}

// The texts each adds to their copy.
inline constexpr const char* kFirstsChange = "The first's change: the steps are repaired.";
inline constexpr const char* kSecondsChange = "The colleague's change: the wall is repainted.";

// Opens the survey's attachments and Version List, which lists `listed`
// versions, checks `version` out into `file` (replacing the file there) and
// leaves the list open.
inline void CheckOutInto(const Desktop& desktop, const AttachedDocument& document, size_t listed, int version,
                         const fs::path& file) {
  ASSERT_NO_FATAL_FAILURE(OpenAttachmentsOf(desktop, document));
  ASSERT_EQ(OpenVersionList(desktop, 0, kSurveyVersions).size(), listed) << Dump(desktop, kSearch);
  ASSERT_NO_FATAL_FAILURE(ClickOnVersion(desktop, version, "cmdCheckOut"));
  if (fs::exists(file))
    ASSERT_NO_FATAL_FAILURE(ChooseFileToReplace(desktop, file));
  else
    ASSERT_NO_FATAL_FAILURE(ChooseFile(desktop, file));
  ASSERT_NO_FATAL_FAILURE(AnswerMessage(desktop, "File has been successfully checked out."));
}

// The survey's count of versions as its attachment's row holds it.
inline std::string StoredAttachmentCount(const RecordsQuery& query) {
  return query("SELECT CAST(atts_num_versions AS INTEGER) FROM gen_atts WHERE atts_description = '" +
               std::string(kSurvey) + "'");
}

// The survey has versions 1 and 2, none checked out. `first` checks out
// version 2 into its copy of the survey and keeps the Version List open;
// `second` checks out version 1 and checks it in as version 3 (asked, as
// version 2 is newer, and saying yes). `first` then checks in its changed
// copy and is asked whether to, as version 3 is newer: `question` takes the
// question, which `answer` ("y" or "n") answers.
inline void CheckInFromAListLeftOpen(const Desktop& first, const Desktop& second, const AttachedDocument& document,
                                     const std::string& answer, std::string& question) {
  const fs::path first_copy = first.home() / kSurveyFile;
  ASSERT_NO_FATAL_FAILURE(CheckOutInto(first, document, 2, 2, first_copy));
  const fs::path second_copy = second.home() / kSurveyFile;
  ASSERT_NO_FATAL_FAILURE(CheckOutInto(second, document, 2, 1, second_copy));
  std::ofstream(second_copy, std::ios::app) << kSecondsChange << "\n";
  ASSERT_TRUE(second.ClickControl(kSearch, "frmVer", "cmdCheckIn")) << Dump(second, kSearch);
  ASSERT_NO_FATAL_FAILURE(ChooseFile(second, second_copy));
  // Version 1 is not the newest either: `second` is asked too, and knows.
  ASSERT_NO_FATAL_FAILURE(KeysToMessage(second, "Version 2 is newer than version 1", "y"));
  ASSERT_TRUE(WaitFor([&] { return ListsVersion(second, 3); })) << Dump(second, kSearch);
  ASSERT_NO_FATAL_FAILURE(CloseAttachments(second));

  std::ofstream(first_copy, std::ios::app) << kFirstsChange << "\n";
  ASSERT_TRUE(first.ClickControl(kSearch, "frmVer", "cmdCheckIn")) << Dump(first, kSearch);
  ASSERT_NO_FATAL_FAILURE(ChooseFile(first, first_copy));
  ASSERT_NO_FATAL_FAILURE(KeysToMessage(first, "is newer than", answer, &question));
}

// The check-in from the list left open (above), declined: version 3 stays
// the newest, version 2 stays checked out to `first`, whose copy keeps its
// change. `first` is left with the Version List open.
inline void ExpectNoCheckInOverTheColleaguesNewerVersion(const Desktop& first, const std::string& first_user,
                                                        const Desktop& second, const AttachedDocument& document,
                                                        const RecordsQuery& query) {
  std::string question;
  ASSERT_NO_FATAL_FAILURE(CheckInFromAListLeftOpen(first, second, document, "n", question));
  EXPECT_NE(question.find("Version 3 is newer than version 2, from which '" + std::string(kSurveyFile) +
                          "' was checked out."),
            std::string::npos)
      << question;
  ASSERT_TRUE(WaitFor([&] { return ListsVersion(first, 3); })) << "the list shows the colleague's version\n"
                                                               << Dump(first, kSearch);
  EXPECT_FALSE(ListsVersion(first, 4)) << Dump(first, kSearch);
  EXPECT_EQ(StoredVersionCount(query), "3");
  EXPECT_EQ(StoredCheckOut(query, 2), first_user);
  EXPECT_NE(FileText(first.home() / kSurveyFile).find(kFirstsChange), std::string::npos);
}

// The check-in from the list left open, made: the attachment counts the four
// versions, the colleague's among them, that its window had not seen.
inline void ExpectTheCountOfBothCheckIns(const Desktop& first, const Desktop& second,
                                         const AttachedDocument& document, const RecordsQuery& query) {
  std::string question;
  ASSERT_NO_FATAL_FAILURE(CheckInFromAListLeftOpen(first, second, document, "y", question));
  ASSERT_TRUE(WaitFor([&] { return ListsVersion(first, 4); })) << Dump(first, kSearch);
  EXPECT_EQ(StoredVersionCount(query), "4");
  EXPECT_EQ(StoredAttachmentCount(query), "4");
  ASSERT_NO_FATAL_FAILURE(CloseAttachments(first));
}

// `first` asks to check out the survey's first version into its own file of
// that name (which holds its notes) and, while its save dialog is open,
// `second` checks the version out. `first` hears only that `second_user` has
// the version, and its file stays as it was.
inline void ExpectACheckOutTakenFirstToBeToldAsItIs(const Desktop& first, const Desktop& second,
                                                    const std::string& second_user, const AttachedDocument& document,
                                                    const RecordsQuery& query) {
  const fs::path first_copy = first.home() / kSurveyFile;
  std::ofstream(first_copy) << kFirstsChange << "\n";
  ASSERT_NO_FATAL_FAILURE(OpenAttachmentsOf(first, document));
  ASSERT_EQ(OpenVersionList(first, 0, kSurveyVersions).size(), 1u) << Dump(first, kSearch);
  ASSERT_NO_FATAL_FAILURE(ClickOnVersion(first, 1, "cmdCheckOut"));
  ASSERT_TRUE(WaitFor([&] { return first.Ask(kSearch, "WINDOWS").find("QFileDialog|") != std::string::npos; }))
      << Dump(first, kSearch);

  ASSERT_NO_FATAL_FAILURE(CheckOutInto(second, document, 1, 1, second.home() / kSurveyFile));
  ASSERT_NO_FATAL_FAILURE(CloseAttachments(second));

  ASSERT_NO_FATAL_FAILURE(ChooseFileToReplace(first, first_copy));
  std::string said;
  ASSERT_NO_FATAL_FAILURE(AnswerMessage(first, "checked out", &said));
  EXPECT_NE(said.find("This version is checked out by " + second_user + "."), std::string::npos) << said;
  EXPECT_EQ(said.find("successfully"), std::string::npos) << said;
  EXPECT_EQ(FileText(first_copy), std::string(kFirstsChange) + "\n") << "the user's file stays as it was";
  EXPECT_EQ(StoredCheckOut(query, 1), second_user);
  ASSERT_NO_FATAL_FAILURE(CloseAttachments(first));
}

// A second version made as in the road test, then the check-ins of both
// from the Version List that stayed open.
inline void ExpectBothCheckInsCounted(const Desktop& first, const std::string& first_user, const Desktop& second,
                                      const AttachedDocument& document, const RecordsQuery& query) {
  ASSERT_NO_FATAL_FAILURE(ExpectACheckOutSeenByTheOther(first, first_user, second, document));
  ASSERT_NO_FATAL_FAILURE(CheckInAChangedCopy(first));
  ASSERT_NO_FATAL_FAILURE(ExpectTheCountOfBothCheckIns(first, second, document, query));
}

// A second version made as in the road test, then the check-in from the
// Version List that stayed open.
inline void ExpectAStaleListToKeepTheColleaguesVersion(const Desktop& first, const std::string& first_user,
                                                       const Desktop& second, const AttachedDocument& document,
                                                       const RecordsQuery& query) {
  ASSERT_NO_FATAL_FAILURE(ExpectACheckOutSeenByTheOther(first, first_user, second, document));
  ASSERT_NO_FATAL_FAILURE(CheckInAChangedCopy(first));
  ASSERT_NO_FATAL_FAILURE(ExpectNoCheckInOverTheColleaguesNewerVersion(first, first_user, second, document, query));
  ASSERT_NO_FATAL_FAILURE(CloseAttachments(first));
}

}  // namespace brev::road
