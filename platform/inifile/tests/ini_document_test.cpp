/*
 * Checks the INI model on text held in memory. Reading is tested through Get and the name lists,
 * and editing by comparing the whole text from Serialize, so a stray change to any other line
 * shows up as well. The last test builds a large text and puts a time limit on listing its names.
 */
#include "inifile/ini_document.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "testsupport/time_cap.h"

using brev::inifile::IniDocument;

namespace {

// Holds the awkward cases together: a comment, spaces around the = and after a value, quoted
// padding, a blank line, CRLF ends, and a section repeated in another case.
const char kSample[] =
    "; settings\r\n"
    "[Database]\r\n"
    "StandardDataDir = C:\\DATA\\ \r\n"
    "Quoted=\"  padded  \"\r\n"
    "\r\n"
    "[intl]\r\n"
    "sShortDate=dd/MM/yyyy\r\n"
    "[DATABASE]\r\n"
    "StandardDataDir=second section ignored\r\n";

}  // namespace

TEST(IniDocument, ReadsWithoutCaseAndTrimsValues) {
  IniDocument doc = IniDocument::Parse(kSample);
  // The value comes from the first section of that name, not the repeated one, and without its
  // trailing space.
  EXPECT_EQ(doc.Get("database", "standarddatadir"), "C:\\DATA\\");
  EXPECT_EQ(doc.Get("DATABASE", "Quoted"), "  padded  ");
  EXPECT_EQ(doc.Get("Intl", "SSHORTDATE"), "dd/MM/yyyy");
  EXPECT_EQ(doc.Get("intl", "missing"), std::nullopt);
  EXPECT_EQ(doc.Get("nosuch", "sShortDate"), std::nullopt);
  EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"Database", "intl"}));
  EXPECT_EQ(doc.KeyNames("DATABASE"), (std::vector<std::string>{"StandardDataDir", "Quoted"}));
}

TEST(IniDocument, UntouchedTextSurvivesRewrite) {
  IniDocument doc = IniDocument::Parse(kSample);
  EXPECT_EQ(doc.Serialize(), kSample);
}

TEST(IniDocument, SetReplacesInPlaceOrAppendsAfterLastKey) {
  IniDocument doc = IniDocument::Parse("[A]\nx=1\ny=2\n\n; tail comment\n[B]\nz=3\n");
  doc.Set("a", "X", "10");   // existing key keeps its spelling and place
  doc.Set("A", "new", "n");  // goes after y, before the blank line
  doc.Set("C", "k", "v");    // new section at the end
  EXPECT_EQ(doc.Serialize(), "[A]\nx=10\ny=2\nnew=n\n\n; tail comment\n[B]\nz=3\n[C]\nk=v\n");
}

TEST(IniDocument, RemoveKeyAndSection) {
  IniDocument doc = IniDocument::Parse("top=1\n[A]\nx=1\ny=2\n[B]\nz=3\n");
  EXPECT_TRUE(doc.RemoveKey("a", "X"));
  // The key went with the call above, so a second removal finds nothing and reports false.
  EXPECT_FALSE(doc.RemoveKey("a", "x"));
  EXPECT_FALSE(doc.RemoveKey("missing", "x"));
  EXPECT_TRUE(doc.RemoveSection("b"));
  EXPECT_FALSE(doc.RemoveSection("b"));
  EXPECT_EQ(doc.Serialize(), "top=1\n[A]\ny=2\n");
  // Keys before the first section belong to no section.
  EXPECT_EQ(doc.Get("", "top"), std::nullopt);
}

TEST(IniDocument, EmptyTextGivesNewFileWithLf) {
  // There is no line end to copy from an empty text, so the default LF is used.
  IniDocument doc = IniDocument::Parse("");
  doc.Set("S", "k", "v");
  doc.AddSection("Empty");
  // Matches the section just added apart from case, so nothing is added.
  doc.AddSection("empty");
  EXPECT_EQ(doc.Serialize(), "[S]\nk=v\n[Empty]\n");
  EXPECT_TRUE(doc.HasSection("EMPTY"));
}

// Listing the names of a large file takes a moment: 30,000 keys or sections,
// each name listed once as first spelled.
TEST(IniDocument, ListingManyNamesDoesNotStall) {
  std::string text = "[Big]\r\n";
  for (int i = 0; i < 30000; ++i) text += "Key" + std::to_string(i) + "=v\r\n";
  // Repeats Key7 in another case; the list must stay at 30,000 keys and keep the first spelling.
  text += "key7=again\r\n";
  for (int i = 0; i < 30000; ++i) text += "[S" + std::to_string(i) + "]\r\n";
  text += "[big]\r\n";
  const IniDocument doc = IniDocument::Parse(text);
  EXPECT_EQ(brev::testsupport::RunWithin(std::chrono::seconds(5),
                                         [&] {
                                           const auto keys = doc.KeyNames("BIG");
                                           const auto sections = doc.SectionNames();
                                           // The 30,001 sections are Big and S0 to S29999. The
                                           // closing [big] counts as a repeat of the first, so
                                           // S29999 remains the last name.
                                           return keys.size() == 30000 && keys[7] == "Key7" &&
                                                  sections.size() == 30001 && sections.front() == "Big" &&
                                                  sections.back() == "S29999";
                                         }),
            "ok");
}
