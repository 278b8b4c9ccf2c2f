// The database a detail window keeps, and the code lookups of its boxes, on
// a copy of the sample installation (GENERAL is the session's database,
// ARCHIVE another one of the user's).
#include "app_fixture.h"
#include "core/global_listing.h"
#include "core/record_layer.h"
#include "core/session.h"
#include "core/session_databases.h"
#include "details/code_lookup.h"
#include "details/detail_context.h"

namespace brev::details {
namespace {

using app::testing::AppFixture;

// Checks which database a DetailContext settles on, and which text CodedFieldText returns for a
// code, with one table of cases for each test. The first test plays the opener: it sets the shared
// globals of a global search and the next form's connection, then calls AdoptAtLoad and, in some
// cases, GiveDirInfo. It resets the search globals before questioning the context, so the answers
// have to come from what the context kept. The second test needs no window and passes table, code,
// type letter and missing-code rule directly.
class DetailContextTest : public AppFixture {};

TEST_F(DetailContextTest, FolderPrefixAndHandOverFollowTheOpenersChoice) {
  Start();
  struct Case {
    const char* what;
    bool dir_info;
    std::string folder, prefix;
    int global_row;  // -1: no global search
    std::string name, expected_folder, expected_prefix;
    bool session;
  };
  // Gives the index into DatabaseList, which is also the form GlobalSearchRow takes. A name that
  // is not listed is recorded as a failure and the test goes on with row 0.
  auto row = [](const char* name) {
    for (size_t i = 0; i < core::DatabaseList.size(); ++i)
      if (core::SameText(core::DatabaseList[i].Name, name)) return static_cast<int>(i);
    ADD_FAILURE() << name << " is not in the session's list";
    return 0;
  };
  const int g = row("GENERAL"), a = row("ARCHIVE");
  const std::string general = core::DatabaseList.at(g).DataDir, archive = core::DatabaseList.at(a).DataDir;
  const Case cases[] = {
      {"session, no setDirInfo", false, "", "", -1, "GENERAL", general, core::DatabaseList[g].Prefix, true},
      {"session, setDirInfo", true, core::DatabaseDir, core::DbPrefix, -1, "GENERAL", core::DatabaseDir,
       core::DbPrefix, true},
      {"global search of another database", true, archive, core::DatabaseList[a].Prefix, a, "ARCHIVE", archive,
       core::DatabaseList[a].Prefix, false},
      {"global search row without setDirInfo", false, "", "", a, "ARCHIVE", archive, core::DatabaseList[a].Prefix,
       false},
  };
  for (const Case& c : cases) {
    const int16_t kept_kind = core::SearchKind;
    // Cases with row -1 leave both globals alone, so the context falls back on the session's
    // database.
    if (c.global_row >= 0) {
      core::SearchKind = 6;
      core::GlobalSearchRow = c.global_row;
    }
    app::NextFormConnection = core::MainConnection;
    DetailContext context;
    context.AdoptAtLoad();
    if (c.dir_info) context.GiveDirInfo(core::MainConnection, c.folder, c.prefix);
    // Reset before the checks, so that neither the getters nor the next case can pick up this
    // case's row.
    core::SearchKind = kept_kind;
    core::GlobalSearchRow = -1;
    EXPECT_EQ(core::Trim(context.DatabaseName()), c.name) << c.what;
    EXPECT_EQ(context.Folder(), c.expected_folder) << c.what;
    EXPECT_EQ(context.Prefix(), c.expected_prefix) << c.what;
    EXPECT_EQ(context.IsSessionDatabase(), c.session) << c.what;
    // Activation: the folder setDirInfo gave, else the session's.
    context.Select();
    std::string folder, prefix;
    // Reads back the folder Select() set on the connection. In the last case this is the session's
    // folder, although Folder() above answered with the archive's.
    core::db_io_getDirectory(core::MainConnection, folder, prefix);
    EXPECT_EQ(core::Trim(folder), c.dir_info ? c.folder : core::DatabaseDir) << c.what;
  }
}

TEST_F(DetailContextTest, CodedBoxesFollowTheirWindowsRuleForCodesNotOnFile) {
  Start();
  struct Case {
    CodeTable table;
    char type;
    std::string code;
    NotOnFile missing;
    std::string text;
    bool looked_up;
  };
  const Case cases[] = {
      {CodeTable::Code, 'S', "R7Y", NotOnFile::Emptied, "R7Y - Retain seven years", true},
      {CodeTable::Code, 'F', "R7Y", NotOnFile::Emptied, "", true},  // the type letter is part of the key
      {CodeTable::Code, 'G', "NOPE", NotOnFile::CodeAlone, "NOPE", true},
      {CodeTable::Location, ' ', "REG1", NotOnFile::Emptied, "REG1 - Central registry", true},
      {CodeTable::Department, ' ', "ZZZZ", NotOnFile::Emptied, "", true},
      {CodeTable::Officer, ' ', "AO001", NotOnFile::CodeAlone, "AO001 - ADMINISTRATOR, S.", true},
      {CodeTable::Series, ' ', "CORR", NotOnFile::Emptied, "CORR - Correspondence series", true},
      {CodeTable::Code, 'S', "   ", NotOnFile::CodeAlone, "", false},
      {CodeTable::Code, 'S', std::string(10, '\0'), NotOnFile::CodeAlone, "", false},
  };
  for (const Case& c : cases) {
    // The same code R7Y gives its description under type S and an empty box under type F, because
    // no F record has it. NOPE stays as typed, since its rule is CodeAlone.
    const CodedText text = CodedFieldText(c.table, c.code, c.missing, c.type);
    EXPECT_EQ(text.text, c.text) << c.code;
    // Blank and NUL-filled codes must skip the lookup altogether. Their text is then empty even
    // under CodeAlone, not the spaces or NULs that were stored.
    EXPECT_EQ(text.looked_up, c.looked_up) << c.code;
  }
}

}  // namespace
}  // namespace brev::details
