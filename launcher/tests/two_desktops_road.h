// Two people at work on one database, each on a desktop of their own with
// the installed programs signed on: what one does to an attachment the other
// sees at once, and Search by Text gives both the same hits.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "desktop_steps.h"

namespace brev::road {

inline constexpr const char* kSurvey = "Harbour wall survey";
inline constexpr const char* kSurveyVersions = "Harbour wall survey - Version List";
inline constexpr const char* kSurveyFile = "Harbour wall survey.txt";
// A word of the survey's first version, in the sample's full-text index.
inline constexpr const char* kIndexedWord = "pier";

// Answers the Version List's file dialog with `file`: the check-out's makes
// a file that is not there yet without asking; the check-in's takes only
// one that is.
inline void ChooseFile(const Desktop& desktop, const fs::path& file) {
  ASSERT_NO_FATAL_FAILURE(NameInFileDialog(desktop, file));
}

// Closes the open Version List and attachment list.
inline void CloseAttachments(const Desktop& desktop) {
  ASSERT_NO_FATAL_FAILURE(CloseWith(desktop, "frmVer", "cmdCancel"));
  ASSERT_NO_FATAL_FAILURE(CloseWith(desktop, "frmAttMaint", "cmdCancel"));
}

// The desktop checks the survey's first version out to its home, from the
// search program's main window, and is left with the Version List open.
inline void CheckOutTheSurvey(const Desktop& desktop, const AttachedDocument& document) {
  ASSERT_NO_FATAL_FAILURE(OpenAttachmentsOf(desktop, document));
  const std::vector<std::string> versions = OpenVersionList(desktop, 0, kSurveyVersions);
  ASSERT_EQ(versions.size(), 1u) << Dump(desktop, kSearch);
  ASSERT_TRUE(desktop.ClickRow(kSearch, "frmVer", "lstVerList", 0));
  ASSERT_TRUE(desktop.ClickControl(kSearch, "frmVer", "cmdCheckOut")) << Dump(desktop, kSearch);
  const fs::path copy = desktop.home() / kSurveyFile;
  ASSERT_NO_FATAL_FAILURE(ChooseFile(desktop, copy));
  ASSERT_NO_FATAL_FAILURE(AnswerMessage(desktop, "File has been successfully checked out."));
  ASSERT_TRUE(fs::exists(copy));
}

// `first` (signed on as `first_user`) checks the survey's first version out
// to its home: `second` lists it as checked out to that user at once. Both
// have their search program open on the main window, and `first` is left
// with the Version List open.
inline void ExpectACheckOutSeenByTheOther(const Desktop& first, const std::string& first_user, const Desktop& second,
                                          const AttachedDocument& document) {
  ASSERT_NO_FATAL_FAILURE(CheckOutTheSurvey(first, document));
  ASSERT_NO_FATAL_FAILURE(OpenAttachmentsOf(second, document));
  const std::vector<std::string> versions = OpenVersionList(second, 0, kSurveyVersions);
  ASSERT_EQ(versions.size(), 1u) << Dump(second, kSearch);
  EXPECT_EQ(Split(versions[0], '\t').at(1), first_user) << versions[0];
  ASSERT_NO_FATAL_FAILURE(CloseAttachments(second));
}

// The text `first` adds to its checked-out copy, checked in as version 2.
inline constexpr const char* kAddedText = "The west quay was rebuilt in granite.";

// `first` checks its changed copy in as a new version and closes the list.
inline void CheckInAChangedCopy(const Desktop& first) {
  const fs::path copy = first.home() / kSurveyFile;
  std::ofstream(copy, std::ios::app) << kAddedText << "\n";
  ASSERT_TRUE(first.ClickControl(kSearch, "frmVer", "cmdCheckIn")) << Dump(first, kSearch);
  ASSERT_NO_FATAL_FAILURE(ChooseFile(first, copy));
  ASSERT_TRUE(WaitFor([&] {
    return RowStartingWith(first.Rows(kSearch, "frmVer", "lstVerList"), "*** Version 2") >= 0;
  })) << Dump(first, kSearch);
  ASSERT_NO_FATAL_FAILURE(CloseAttachments(first));
}

// `second` lists the new version, no longer checked out, and views its text.
inline void ExpectTheNewVersionViewed(const Desktop& second, const AttachedDocument& document) {
  ASSERT_NO_FATAL_FAILURE(OpenAttachmentsOf(second, document));
  const std::vector<std::string> versions = OpenVersionList(second, 0, kSurveyVersions);
  EXPECT_EQ(Dump(second, kSearch).find("does not exist"), std::string::npos) << Dump(second, kSearch);
  ASSERT_EQ(versions.size(), 2u) << Dump(second, kSearch);
  for (const std::string& line : versions) EXPECT_EQ(Split(line, '\t').at(1), "") << line;
  const int line = RowStartingWith(versions, "*** Version 2");
  ASSERT_GE(line, 0) << ::testing::PrintToString(versions);
  ASSERT_NO_FATAL_FAILURE(ViewVersion(second, line));
  ASSERT_TRUE(second.WaitForForm(kSearch, "frmViewer")) << Dump(second, kSearch);
  // The viewer fills its text once it shows.
  std::string shown;
  WaitFor([&] {
    const auto text = second.Control(kSearch, "frmViewer", "Mhview1");
    shown = text ? text->text : "";
    return shown.find(kAddedText) != std::string::npos;
  }, 10);
  EXPECT_NE(shown.find(kAddedText), std::string::npos) << shown;
  EXPECT_NE(shown.find("The east pier needs repair"), std::string::npos) << shown;
  ASSERT_NO_FATAL_FAILURE(CloseViewer(second));
  ASSERT_NO_FATAL_FAILURE(CloseAttachments(second));
}

// Search by Text over the one shared index gives both the same hits.
inline void ExpectTheSameTextHits(const Desktop& first, const Desktop& second) {
  const std::vector<std::string> first_hits = TextSearchHits(first, kIndexedWord);
  const std::vector<std::string> second_hits = TextSearchHits(second, kIndexedWord);
  EXPECT_GT(first_hits.size(), 1u) << Dump(first, kSearch);
  EXPECT_EQ(second_hits, first_hits);
}

// The whole story: a check-out, a new version, the text hits.
inline void ExpectEachSeesTheOthersWork(const Desktop& first, const std::string& first_user, const Desktop& second,
                                        const AttachedDocument& document) {
  ASSERT_NO_FATAL_FAILURE(ExpectACheckOutSeenByTheOther(first, first_user, second, document));
  ASSERT_NO_FATAL_FAILURE(CheckInAChangedCopy(first));
  ASSERT_NO_FATAL_FAILURE(ExpectTheNewVersionViewed(second, document));
  ExpectTheSameTextHits(first, second);
}

}  // namespace brev::road
