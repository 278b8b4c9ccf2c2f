// The sign-on forms over a real records database: the login form's attempts
// and audit, the password store, the picking-list lock against another
// process, the database selection, the change of database and the password
// change.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/dictionary_fields.h"
#include "core/field_access.h"
#include "core/texts.h"
#include "forms/testing/harness.h"
#include "launcher/main_window.h"
#include "launcher/session_values.h"
#include "launcher/sign_on_forms.h"
#include "launcher/splash_form.h"
#include "launcher/password_rules.h"
#include "launcher/start_up.h"
#include "launcher_fixture.h"
#include "lock_holder_process.h"
#include "testsupport/trace_capture.h"

namespace brev::launcher {
namespace {

using testkit::LauncherEnded;
using testkit::LockHolder;


// Seeds JSMITH with a single grant, DB1 as CLERK, so that a plain sign-on has one database to
// choose. DB2 already has switches for CLERK, and a test that needs a choice only adds the grant.
// READER has switch 0 alone, which makes its holders search-only users.
class SignOn : public testkit::LauncherFixture {
 protected:
  SignOn() {
    AddUser("JSMITH", "SECRET");
    AddGrant("JSMITH", "DB1", "CLERK");
    AddSwitches("DB1", "CLERK", {0, 1, 2});
    AddSwitches("DB2", "CLERK", {0, 1, 2});
    AddSwitches("DB1", "READER", {0});
  }
  // In these tests the end of the launcher arrives as a LauncherEnded exception. Thrown out of a
  // destructor it would terminate the whole test program, so the ender is replaced before the
  // forms are unloaded.
  ~SignOn() override {
    // Closing the main window ends the run; here it only tears down.
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
  }
  // Fills in the login form without pressing OK. A form that is still loaded is used again, so its
  // count of failed attempts carries over from one call to the next; a test that wants a fresh
  // count unloads the form first. An index outside the list, such as -1, leaves the choice as the
  // form made it.
  LoginForm& Login(const std::string& user, const std::string& password, int database = 0) {
    auto* login = LoadedLogin();
    if (!login) login = &h_.Load<LoginForm>();
    login->UID->SetText(user);
    login->PWD->SetText(password);
    // The list depends on the user id, so the box gets its focus event after the texts are set and
    // before the index is compared with ListCount.
    login->Combo1->GotFocus.Raise();
    if (database >= 0 && database < login->Combo1->ListCount()) login->Combo1->SetListIndex(database);
    return *login;
  }
  // Forms can stay in the collection after they are unloaded, hence the IsLoaded test beside the
  // cast. Returns null when no login form is open.
  LoginForm* LoadedLogin() {
    for (forms::Form* form : forms::Forms())
      if (auto* login = dynamic_cast<LoginForm*>(form); login && login->IsLoaded()) return login;
    return nullptr;
  }
  // The click handler runs before Raise returns, so its results can be checked on the next line,
  // and a LauncherEnded thrown inside it reaches the caller.
  static void Ok(LoginForm& form) { form.ok->Click.Raise(); }
  // The audit records of the standard database (the file has no key to
  // scan by, so they are read with SQL).
  std::vector<std::pair<std::string, std::string>> AuditRecords() {
    std::vector<std::pair<std::string, std::string>> records;
    sqlite3* db = nullptr;
    // A connection of its own, read-only, leaves the launcher's current file and record buffers as
    // they were.
    EXPECT_EQ(sqlite3_open_v2((Folder() + "/records.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT aud_user_id, aud_category FROM std_aud ORDER BY aud_no", -1, &query,
                           nullptr) == SQLITE_OK) {
      while (sqlite3_step(query) == SQLITE_ROW) {
        // An SQL NULL comes back as a null pointer and is turned into an empty string; trailing
        // padding is cut so that records compare with plain literals.
        auto column = [&](int i) {
          const auto* text = sqlite3_column_text(query, i);
          return core::TrimRight(text ? reinterpret_cast<const char*>(text) : "");
        };
        records.emplace_back(column(0), column(1));
      }
    }
    // If the statement could not be prepared, query is still null, which sqlite3_finalize accepts,
    // and the caller gets an empty list.
    sqlite3_finalize(query);
    sqlite3_close(db);
    return records;
  }

  forms::testing::Harness h_;
};

TEST_F(SignOn, ASuccessfulLoginPublishesTheSessionWithoutThePassword) {
  // The password is typed in lower case with a blank on either side and still has to match SECRET;
  // the length of 6 checked below shows that the blanks are not counted.
  auto& login = Login("jsmith", " secret ");  // as typed: the key is case-exact
  // The exact id replaces the lower-case one, and the box is given the focus again so that its
  // list is made for JSMITH.
  login.UID->SetText("JSMITH");
  login.Combo1->GotFocus.Raise();
  Ok(login);
  EXPECT_EQ(SignedOn, 1) << ::testing::PrintToString(messages_.Prompts());
  EXPECT_EQ(Value("USER_ID"), "JSMITH");
  EXPECT_EQ(Value("DATABASENAME"), "DB1");
  EXPECT_EQ(Value("DB_PREFIX"), "DB1");
  // The level is published padded with blanks to ten characters.
  EXPECT_EQ(Value("USER_SLEVEL"), "CLERK     ");
  EXPECT_EQ(Value("USER_SECURE"), "******");
  const std::string published = Value("USER_PASSWORD");
  // Value gives "<absent>" for a missing name. Without this check the search for the clear text
  // would also pass when nothing was published at all.
  EXPECT_NE(published, "<absent>");
  EXPECT_EQ(published.find("SECRET"), std::string::npos);
  EXPECT_EQ(SignedOnPasswordLength, 6);
  ASSERT_NE(LoadedBrevwin(), nullptr);
  EXPECT_EQ(LoadedBrevwin()->Caption(), ApplicationTitle() + " - Database DB1");
  EXPECT_FALSE(LoadedBrevwin()->OnChangeDatabase->Enabled()) << "a single database";
}

// The user types the id, Tab, the password and Enter: by then the database
// box holds the user's first database, and the sign-on asks nothing more. A
// user id without databases leaves one blank entry chosen, which Enter
// answers for what it is.
TEST_F(SignOn, TheIdThePasswordAndEnterSignOnToTheFirstDatabase) {
  AddSwitches("DB2", "READER", {0});
  AddUser("ONEBASE", "ONE");
  AddGrant("ONEBASE", "DB2", "READER");
  AddUser("TWOBASES", "TWO");
  AddGrant("TWOBASES", "DB2", "READER");
  // DB2 is granted before DB1, yet the table below expects DB1 in the box, so the first database
  // is not simply the one granted first.
  AddGrant("TWOBASES", "DB1", "READER");
  AddUser("NOBASE", "NONE");
  struct Case {
    const char* user;
    const char* password;
    const char* shown;  // the box as the user presses Enter
    // Null when the sign-on is to be refused; the told messages then say why.
    const char* signed_on_to;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"ONEBASE", "one", "DB2 - Second records", "DB2", {}},
      {"TWOBASES", "two", "DB1 - First records", "DB1", {}},
      {"NOBASE", "none", "    ", nullptr, {"No database selected to work on."}},
      {"NOBODY", "none", "    ", nullptr, {"Invalid user id or password. Try again."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    messages_.shown.clear();
    // SignedOn is a global that outlives the form; a success left over from the row before would
    // hide a refusal in this one.
    SignedOn = 0;
    auto& login = h_.Load<LoginForm>();
    h_.Type(login, "UID", c.user);
    h_.Key(login, "UID", Qt::Key_Tab);
    h_.Type(login, "PWD", c.password);
    EXPECT_EQ(login.Combo1->Text(), c.shown);
    EXPECT_EQ(login.Combo1->ListIndex(), 0);
    EXPECT_EQ(login.keys->ListCount(), login.Combo1->ListCount()) << "the hidden lists stay beside the box";
    h_.Key(login, "PWD", Qt::Key_Return);
    EXPECT_EQ(messages_.Prompts(), c.told);
    EXPECT_EQ(SignedOn, c.signed_on_to ? 1 : 0);
    if (c.signed_on_to) {
      EXPECT_EQ(Value("DATABASENAME"), c.signed_on_to);
    }
    // A refused sign-on leaves the form open. It has to go before the next row, which types into
    // empty boxes and expects no earlier attempts.
    if (login.IsLoaded()) login.Unload();
  }
}

TEST_F(SignOn, UnknownUserAndWrongPasswordGetOneAnswerAndTheThirdFailureIsAudited) {
  struct Case {
    std::string user;
    std::string audited;
  };
  // The person at the screen can't tell the two cases apart, but the audit can: a known id is
  // recorded under its own name, an unknown one as INTRUDER.
  for (const Case& c : {Case{"JSMITH", "JSMITH"}, Case{"NOBODY", "INTRUDER"}}) {
    messages_.shown.clear();
    auto& login = Login(c.user, "WRONG");
    Ok(login);
    Ok(login);
    // The third failure ends the launcher, so the click does not return normally. Three presses
    // leave four messages, the last of them the one about the maximum.
    EXPECT_THROW(Ok(login), LauncherEnded);
    ASSERT_EQ(messages_.Prompts().size(), 4u);
    EXPECT_EQ(messages_.Prompts()[0], messages_.Prompts()[1]);
    EXPECT_EQ(messages_.Prompts()[3], "Maximum Number of Attempts Exceeded.");
    EXPECT_EQ(Value("USER_ID"), c.audited);
    const auto records = AuditRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), std::make_pair(c.audited, std::string("T")));
    // Login would otherwise take up this form again for the next user, with its three failures
    // already counted.
    login.Unload();
  }
  // One record for each user: the first two failures of a round write nothing.
  EXPECT_EQ(AuditRecords().size(), 2u);
}

TEST_F(SignOn, AClearTextPasswordIsAcceptedOnceThenHashed) {
  // A legacy user has the password as clear text in the user record. The sign-on has to accept it
  // from there, put it into the password store and take the text out of the record.
  AddLegacyUser("OLDHAND", "TIGER");
  AddGrant("OLDHAND", "DB1", "CLERK");
  Ok(Login("OLDHAND", "tiger"));
  ASSERT_EQ(SignedOn, 1) << ::testing::PrintToString(messages_.Prompts());
  EXPECT_TRUE(core::PasswordStore::Open(Folder(), false).Verify("OLDHAND", "TIGER"));
  // The user record is read again from STD by its key, so the checks see what was written to the
  // file and not what the sign-on left in memory.
  SelectDatabase(Folder(), "STD");
  core::SetField(core::UID_user_id, std::string("OLDHAND"));
  core::db_io_read(kUid, 0, 0);
  ASSERT_EQ(core::db_io_erc, 0);
  EXPECT_EQ(Text(core::UID_x60).find("TIGER"), std::string::npos);
  EXPECT_TRUE(VerifyUserPassword("TIGER"));
  EXPECT_FALSE(VerifyUserPassword(""));
  // What now stands in the password field must not work as a password itself, or reading the
  // record would be enough to sign on.
  EXPECT_FALSE(VerifyUserPassword(Text(core::UID_x60))) << "the filler matches nothing typed";
}

TEST_F(SignOn, TheLockRefusesASecondSessionButNeverASearchOnlyUser) {
  const auto status_file = dir_.path() / "held";
  // The helper is a separate process, and a status of 0 means that it holds the lock. This is
  // asserted first, because a refusal proves nothing if the lock was never taken.
  LockHolder other(Folder(), "DB1", "JSMITH", status_file);
  ASSERT_EQ(other.status(), 0);
  Ok(Login("JSMITH", "SECRET"));
  EXPECT_EQ(SignedOn, 0);
  EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{"That User is Already Signed On."});

  // This user's own lock is held elsewhere too, exactly as JSMITH's was. The difference is the
  // READER level with its single switch 0, for which the sign-on goes ahead in spite of the lock.
  AddUser("READER", "BOOKS");
  AddGrant("READER", "DB1", "READER");
  LockHolder reader_elsewhere(Folder(), "DB1", "READER", dir_.path() / "held2");
  ASSERT_EQ(reader_elsewhere.status(), 0);
  messages_.shown.clear();
  Ok(Login("READER", "BOOKS"));
  EXPECT_EQ(SignedOn, 1) << ::testing::PrintToString(messages_.Prompts());
}

TEST_F(SignOn, ALockHeldInAnotherListedDatabaseRefusesEveryDatabase) {
  AddGrant("JSMITH", "DB2", "CLERK");
  LockHolder other(Folder(), "DB2", "JSMITH", dir_.path() / "held");
  ASSERT_EQ(other.status(), 0);
  // Index 0 is DB1, where nobody holds a lock. The refusal comes from DB2, the user's other grant,
  // and is worded differently from the one for a lock in the chosen database.
  Ok(Login("JSMITH", "SECRET", 0));
  EXPECT_EQ(SignedOn, 0);
  ASSERT_EQ(messages_.Prompts().size(), 1u);
  EXPECT_EQ(messages_.Prompts()[0].substr(0, 27), "User is probably signed on.");
}

TEST_F(SignOn, MinimumLengthAndReleaseRules) {
  // The password is right, but SECRET has 6 characters and the minimum is now 8, so the sign-on is
  // refused all the same.
  UpdateC00("STD", [] { core::SetField(core::CONF_x1201, 8); });
  Ok(Login("JSMITH", "SECRET"));
  EXPECT_EQ(SignedOn, 0);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].title, LoadedLogin()->Caption() + std::string(10, ' ') + "(Database: DB1 )");

  // A minimum of 0 lifts the length rule, which leaves the release as the one reason for the
  // second refusal. The minimum is set in STD, the release in the record of the chosen database.
  UpdateC00("STD", [] { core::SetField(core::CONF_x1201, 0); });
  UpdateC00("DB1", [] { core::SetField(core::FieldAt(kConf, 438, 4), std::string("400A")); });
  messages_.shown.clear();
  Ok(Login("JSMITH", "SECRET"));
  EXPECT_EQ(SignedOn, 0);
  EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{kOldReleaseMessage});
}

TEST_F(SignOn, FunctionRulesTable) {
  struct Case {
    std::string user;
    std::string ao;
    std::vector<int> switches;
    bool launcher_mode;
    bool ends;
    std::string message;  // the first message, "" for none
  };
  // The first two rows differ in switch 18 only: without an action officer it turns the refusal
  // into a warning. The last two show the launcher mode, where switches 3 and 4 without switch 0
  // end the run, while switch 0 alone is enough and brings no message.
  const Case cases[] = {
      {"NOAO", "", {0, 3}, false, true, " All non Administrator User Id's must have a corresponding Action Officer."},
      {"NOAOADMIN", "", {0, 18}, false, false, "Warning!! This user-id is not linked to an associated Action Officer."},
      {"NOTHING", "AO9", {}, false, true, " This user does not have access to any functions."},
      {"NOSEARCH", "AO9", {3, 4}, true, true, " This user does not have access to Search."},
      {"SEARCHER", "AO9", {0}, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    // A successful row leaves its granted database selected, whereas the user records belong to
    // STD.
    SelectDatabase(Folder(), "STD");
    AddUser(c.user, "PASSWORD");
    // The user id serves as the level too, cut to ten characters, the width in which a level is
    // published. Each row thus has its own set of switches.
    AddGrant(c.user, "DB1", c.user.substr(0, 10), c.ao);
    AddSwitches("DB1", c.user.substr(0, 10), c.switches);
    QueryLauncherMode = c.launcher_mode;
    messages_.shown.clear();
    SignedOn = 0;
    auto& login = Login(c.user, "PASSWORD");
    if (c.ends) {
      EXPECT_THROW(Ok(login), LauncherEnded);
      // The exception left the click before the form could close, so it is unloaded here.
      login.Unload();
    } else {
      Ok(login);
      EXPECT_EQ(SignedOn, 1);
    }
    if (c.message.empty()) {
      EXPECT_TRUE(messages_.shown.empty()) << messages_.Prompts()[0];
    } else {
      ASSERT_FALSE(messages_.shown.empty());
      EXPECT_EQ(messages_.shown[0].prompt.substr(0, c.message.size()), c.message);
    }
    // Unloading the main window ends the run, which would throw in the middle of the loop. The
    // silent ender covers the clean-up only; the throwing one must be back before the next row, as
    // the rows that end are recognised by its exception.
    SetProcessEnder([](int) {});
    forms::Forms().UnloadAll();
    SetProcessEnder([](int status) { throw LauncherEnded{status}; });
  }
}

TEST_F(SignOn, TheNetworkSignOnTracesItsTwoSteps) {
  const testsupport::TraceCapture capture(8);
  // The network sign-on takes the name of the account that runs the test, so a user of that name
  // has to exist; no password is typed.
  const std::string user = OperatingSystemUser();
  AddUser(user, "SECRET");
  AddGrant(user, "DB1", "CLERK");
  RunSignOnPath();
  EXPECT_EQ(SignedOn, 1) << ::testing::PrintToString(messages_.Prompts());
  const std::string trace = capture.Text();
  const size_t first = trace.find(": COPNEW:Timer: After LogAsNetworkUser 1\n");
  ASSERT_NE(first, std::string::npos) << trace;
  // The search starts at the first step's position, so the second step must come after it in the
  // trace.
  EXPECT_NE(trace.find(": COPNEW:Timer: After LogAsNetworkUser 2\n", first), std::string::npos) << trace;
}

// The network user's grants cannot be read (their table gone from under the
// open file): the splash's sign-on tells the failed read once, shows no
// login form (it would read the same records) and ends the launcher with a
// failure status.
TEST_F(SignOn, ANetworkSignOnWhoseGrantsCannotBeReadSaysSoAndEndsWithAFailure) {
  const std::string user = OperatingSystemUser();
  AddUser(user, "SECRET");
  AddGrant(user, "DB1", "CLERK");
  sqlite3* other = nullptr;
  // The table is renamed through a second connection, behind the back of the files that the
  // launcher has open.
  ASSERT_EQ(sqlite3_open((Folder() + "/records.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "ALTER TABLE std_udb RENAME TO std_udb_away", nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(other);
  sqlite3_close(other);
  SplashForm splash;
  // Stays at -1 if the timer returns without ending the launcher, which the check for 1 then
  // reports.
  int status = -1;
  try {
    splash.Timer1->Elapsed.Raise();
  } catch (const LauncherEnded& ended) {
    status = ended.status;
  }
  EXPECT_EQ(status, 1);
  ASSERT_EQ(messages_.Prompts().size(), 1u) << ::testing::PrintToString(messages_.Prompts());
  EXPECT_NE(messages_.Prompts()[0].find(" while reading UDB rec."), std::string::npos) << messages_.Prompts()[0];
  // A login form shown after the failure would be listed here as a modal that nobody answered.
  EXPECT_TRUE(h_.UnansweredModals().empty()) << ::testing::PrintToString(h_.UnansweredModals());
  EXPECT_NE(SignedOn, 1);
}

// The password store held by another session past the wait: the right
// password is told that the store cannot be read, three tries count
// nothing (no lock-out, no audit record), and once the store is free the
// same password signs on.
TEST_F(SignOn, APasswordStoreHeldElsewhereIsToldAndCountsNoTry) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((Folder() + "/passwords.sqlite").c_str(), &other), SQLITE_OK);
  // Under SQLite's rollback journal an exclusive transaction keeps other connections from reading
  // as well as writing, so even checking a password fails.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
  const size_t audited = AuditRecords().size();
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE(attempt);
    messages_.shown.clear();
    // Login uses the same form for all three rounds, so counted failures would add up and the
    // third would throw LauncherEnded.
    ASSERT_NO_THROW(Ok(Login("JSMITH", "SECRET")));
    ASSERT_EQ(messages_.Prompts().size(), 1u) << ::testing::PrintToString(messages_.Prompts());
    const std::string told = messages_.Prompts()[0];
    EXPECT_TRUE(told.starts_with("The password store ")) << told;
    EXPECT_NE(told.find(" cannot be read: another session is using it."), std::string::npos) << told;
    EXPECT_EQ(SignedOn, 0);
  }
  EXPECT_EQ(AuditRecords().size(), audited) << "no lock-out is written";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  messages_.shown.clear();
  Ok(Login("JSMITH", "SECRET"));
  EXPECT_EQ(SignedOn, 1) << ::testing::PrintToString(messages_.Prompts());
}

TEST_F(SignOn, TheDatabaseSelectionSignsOnAtOnceWithOneGrant) {
  SignedOnUserId = "JSMITH";
  // Loading the form is enough: with a single grant there is nothing to choose, and the sign-on is
  // done before Load returns.
  h_.Load<DatabaseSelectForm>();
  EXPECT_EQ(SignedOn, 1) << ::testing::PrintToString(messages_.Prompts());
  EXPECT_EQ(Value("DATABASENAME"), "DB1");
  EXPECT_EQ(SignedOnPasswordLength, 6);
}

TEST_F(SignOn, TheDatabaseSelectionTakesTheDatabaseOfTheCommandLineOnlyWithAUser) {
  // A second grant is needed here, since with one the form would sign on at once whatever the
  // command line says.
  AddGrant("JSMITH", "DB2", "CLERK");
  SignedOnUserId = "JSMITH";
  CommandLineSwitches.database_given = true;
  // The name is given in lower case and still has to find DB2.
  CommandLineSwitches.database = "db2";
  h_.Load<DatabaseSelectForm>();
  EXPECT_EQ(SignedOn, 0) << "-B without -U waits for the user";
  // The form from the first part is still waiting for a choice; it is closed so that the next Load
  // decides afresh.
  for (forms::Form* form : forms::Forms())
    if (form->IsLoaded() && form->Name() == "DBSEL") form->Unload();
  GivenUserSignOn = true;
  h_.Load<DatabaseSelectForm>();
  EXPECT_EQ(SignedOn, 1);
  EXPECT_EQ(Value("DATABASENAME"), "DB2");
}

TEST_F(SignOn, ARefusedChangeOfDatabaseBringsThePreviousOneBack) {
  AddGrant("JSMITH", "DB2", "CLERK");
  Ok(Login("JSMITH", "SECRET", 0));
  ASSERT_EQ(SignedOn, 1);
  ASSERT_EQ(Value("DATABASENAME"), "DB1");
  // A minimum set after the sign-on refuses the change.
  UpdateC00("STD", [] { core::SetField(core::CONF_x1201, 8); });
  auto& change = h_.Load<DatabaseChangeForm>();
  // The list holds DB1 at index 0 and DB2 at index 1.
  change.List1->SetListIndex(1);
  change.OK->Click.Raise();
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_EQ(messages_.shown.back().title, "Database: DB2");
  EXPECT_EQ(Value("DATABASENAME"), "DB1");
  EXPECT_EQ(Value("DB_PREFIX"), "DB1");
  EXPECT_TRUE(FilesOpen);
  std::string directory, prefix;
  // The published values could be right while the connection still points to DB2, so the
  // connection itself is asked for its prefix.
  core::db_io_getDirectory(core::MainConnection, directory, prefix);
  EXPECT_TRUE(core::SameText(prefix, "DB1")) << prefix;
  // The user still holds his lock in DB1: another session can't take it.
  LockHolder other(Folder(), "DB1", "JSMITH", dir_.path() / "held");
  EXPECT_NE(other.status(), 0);

  // With the minimum gone the same steps succeed, which shows that the length rule alone stood in
  // the way.
  UpdateC00("STD", [] { core::SetField(core::CONF_x1201, 0); });
  auto& again = h_.Load<DatabaseChangeForm>();
  again.List1->SetListIndex(1);
  again.OK->Click.Raise();
  EXPECT_EQ(Value("DATABASENAME"), "DB2");
  EXPECT_EQ(LoadedBrevwin()->Caption(), ApplicationTitle() + " - Database DB2");
}

TEST_F(SignOn, SigningOnAnewReshapesTheWindowForTheNewUserAndDropsTheOldOnesLock) {
  AddUser("BJONES", "OTHER1");
  AddGrant("BJONES", "DB1", "READER");
  Ok(Login("JSMITH", "SECRET", 0));
  ASSERT_EQ(SignedOn, 1);
  Brevwin& main = *LoadedBrevwin();
  // Switch 2 of CLERK shows this button. READER lacks it, so its disappearance below proves that
  // the window was shaped anew.
  ASSERT_TRUE(main.Toolbar[2]->Visible());
  main.SetChangePasswordEnabled(false);  // as after three failed password changes
  // Leftovers of the first user's work, which must not reach the second user.
  WriteValue("DFAULT-FILE-NO", "F1");
  WriteValue("NUM_REPORTS", "3");
  // The answer is registered before the click, because the login form is modal and the click does
  // not return until it is closed. Login then finds the form already loaded and fills that one.
  h_.OnModal("login", [&](forms::Form&) { Ok(Login("BJONES", "OTHER1", 0)); });
  main.OnSignon->Click.Raise();
  ASSERT_EQ(SignedOn, 1) << ::testing::PrintToString(messages_.Prompts());
  EXPECT_TRUE(h_.ScriptErrors().empty()) << ::testing::PrintToString(h_.ScriptErrors());
  EXPECT_EQ(Value("USER_ID"), "BJONES");
  EXPECT_TRUE(main.Visible());
  EXPECT_TRUE(main.Toolbar[0]->Visible());
  EXPECT_FALSE(main.Toolbar[2]->Visible()) << "shaped by the new user's switches";
  EXPECT_TRUE(main.OnChangePassword->Enabled());
  EXPECT_EQ(Value("DFAULT-FILE-NO"), "<absent>");
  EXPECT_EQ(Value("NUM_REPORTS"), "<absent>");
  // JSMITH has gone: another session of his may sign on.
  LockHolder other(Folder(), "DB1", "JSMITH", dir_.path() / "free");
  EXPECT_EQ(other.status(), 0);
}

TEST_F(SignOn, ACancelledSignOnAnewEndsTheLauncher) {
  Ok(Login("JSMITH", "SECRET", 0));
  ASSERT_EQ(SignedOn, 1);
  h_.OnModal("login", [](forms::Form& form) { dynamic_cast<LoginForm&>(form).cancel->Click.Raise(); });
  // The cancel is pressed inside the modal form, and the exception has to travel out through it
  // and through the menu's click.
  EXPECT_THROW(LoadedBrevwin()->OnSignon->Click.Raise(), LauncherEnded);
  EXPECT_EQ(SignedOn, 0);
  EXPECT_FALSE(UserFilesOpen);
}

TEST_F(SignOn, TheDatabaseCommandReshapesTheWindowForTheChosenDatabase) {
  AddGrant("JSMITH", "DB2", "FILER");
  AddSwitches("DB2", "FILER", {0, 5, 16});
  struct Case {
    bool choose;  // OK on the second database, else Cancel
    const char* database;
    std::vector<int> shown;  // of modules 0, 2, 5 and 16
  };
  // The order matters: the cancelled row leaves DB1 in place, so the second row really changes the
  // database. CLERK's switches 0 and 2 then give way to FILER's 0, 5 and 16.
  const Case cases[] = {
      {false, "DB1", {0, 2}},
      {true, "DB2", {0, 5, 16}},
  };
  Ok(Login("JSMITH", "SECRET", 0));
  ASSERT_EQ(SignedOn, 1);
  Brevwin& main = *LoadedBrevwin();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.database);
    // Written anew for each row, because the hand-over value is expected to go even when the
    // dialog is cancelled.
    WriteValue("DFAULT-REGNO", "R1");
    h_.OnModal("DBCHG", [&](forms::Form& form) {
      auto& change = dynamic_cast<DatabaseChangeForm&>(form);
      if (!c.choose) return change.cancel->Click.Raise();
      change.List1->SetListIndex(1);
      change.OK->Click.Raise();
    });
    main.OnChangeDatabase->Click.Raise();
    EXPECT_TRUE(h_.UnansweredModals().empty() && h_.ScriptErrors().empty());
    EXPECT_EQ(Value("DATABASENAME"), c.database) << ::testing::PrintToString(messages_.Prompts());
    std::vector<int> shown;
    for (int i : {0, 2, 5, 16})
      if (main.Toolbar[i]->Visible()) shown.push_back(i);
    EXPECT_EQ(shown, c.shown);
    // Tab 4 stays hidden with CLERK's switches in DB1 and appears with FILER's in DB2.
    EXPECT_EQ(main.SSActiveTabs1->TabVisible(4), c.choose);
    EXPECT_EQ(Value("DFAULT-REGNO"), "<absent>");
  }
}

// Starts each test with JSMITH signed on and the message list empty, so that a test counts its own
// prompts only.
class PasswordChange : public SignOn {
 protected:
  PasswordChange() {
    Ok(Login("JSMITH", "SECRET"));
    EXPECT_EQ(SignedOn, 1);
    messages_.shown.clear();
  }
  // Fills in and confirms the password form. As in Login, a form left open by a refused try is
  // used again, so that failures add up from call to call; after an accepted change a new one is
  // loaded.
  ChangePasswordForm& Try(const std::string& old_password, const std::string& fresh, const std::string& confirm) {
    ChangePasswordForm* form = nullptr;
    for (forms::Form* f : forms::Forms())
      if (auto* c = dynamic_cast<ChangePasswordForm*>(f); c && c->IsLoaded()) form = c;
    if (!form) form = &h_.Load<ChangePasswordForm>();
    form->Password2->SetText(old_password);
    form->NewPassword2->SetText(fresh);
    form->ConfirmPassword2->SetText(confirm);
    form->ok->Click.Raise();
    return *form;
  }
};

// F1 on the window's boxes and buttons opens the help file at the window's
// topic, as its Help button does.
TEST_F(PasswordChange, F1AndHelpOpenThePasswordTopic) {
  forms::SetAppHelpFile(ProgramPath + "ZIREDAR.OVA");
  auto& form = h_.Load<ChangePasswordForm>();
  ASSERT_TRUE(form.IsLoaded());
  h_.Activate(form);
  // Forgets what loading and activating the form may have recorded, so the three calls counted
  // below belong to the two keys and the click.
  h_.Ui().ClearRecords();
  h_.Key(form, "NewPassword2", Qt::Key_F1);
  h_.Key(form, "ok", Qt::Key_F1);
  h_.Click(form, "Help");
  // The help file is a global setting. It is reset before the ASSERT, which leaves the test on
  // failure and would otherwise pass the setting on to later tests.
  forms::SetAppHelpFile("");
  ASSERT_EQ(h_.Ui().HelpCalls().size(), 3u);
  for (const auto& call : h_.Ui().HelpCalls()) {
    EXPECT_EQ(call.file, ProgramPath + "ZIREDAR.OVA");
    EXPECT_EQ(call.command, forms::HELP_CONTEXT);
    EXPECT_EQ(call.data, "5002");
  }
}

TEST_F(PasswordChange, RulesAndThirdFailureDisableTheCommand) {
  UpdateC00("STD", [] { core::SetField(core::CONF_x1201, 5); });
  struct Case {
    std::string old_password, fresh, confirm, message;
  };
  // Three different mistakes share one count: a wrong old password, a confirmation that differs,
  // and ABC with 3 characters against the minimum of 5. The third is answered with the maximum
  // message in place of its own.
  const Case cases[] = {
      {"WRONG", "NEWPASS", "NEWPASS", "Invalid Password. Please Re-type your Password."},
      {"secret", "NEWPASS", "OTHER", "New Password and Confirm Password are not the same.\r\r\nPlease Re-enter your Passwords."},
      {"SECRET", "ABC", "ABC", "Maximum Number of Attempts Exceeded.\r\r\nTo change your password, you must SignOff and then SignOn again."},
  };
  for (const Case& c : cases) {
    messages_.shown.clear();
    Try(c.old_password, c.fresh, c.confirm);
    ASSERT_EQ(messages_.Prompts().size(), 1u);
    EXPECT_EQ(messages_.Prompts()[0], c.message);
  }
  EXPECT_FALSE(LoadedBrevwin()->OnChangePassword->Enabled());
  EXPECT_TRUE(core::PasswordStore::Open(Folder(), false).Verify("JSMITH", "SECRET"));
}

TEST_F(PasswordChange, IdenticalEmptyAndAcceptedPasswords) {
  // Upper and lower case make no difference, so "secret" counts as the old password again.
  Try("SECRET", "secret", "SECRET");
  EXPECT_EQ(messages_.Prompts().back(),
            "The old password is identical to the new password. Please Type in a different password.");
  Try("SECRET", "", "");
  EXPECT_EQ(messages_.Prompts().back().substr(0, 24), "Your Password is empty !");
  messages_.shown.clear();
  // The confirmation may differ in case as well. An empty message list is the sign of success, and
  // the new length is 7.
  Try("SECRET", "LONGER1", "longer1");
  EXPECT_TRUE(messages_.shown.empty()) << ::testing::PrintToString(messages_.Prompts());
  EXPECT_TRUE(core::PasswordStore::Open(Folder(), false).Verify("JSMITH", "LONGER1"));
  EXPECT_EQ(SignedOnPasswordLength, 7);
  SelectDatabase(Folder(), "STD");
  core::SetField(core::UID_user_id, std::string("JSMITH"));
  core::db_io_read(kUid, 0, 0);
  EXPECT_EQ(Text(core::UID_x165), "13/12/2026") << "the password life counts from today";
}

TEST_F(PasswordChange, TheBuiltInUserMayChangeItsPasswordToo) {
  AddUser("BREVANT", "MASTER");
  // BREVANT never goes through the login form here, so the user is switched by hand, both in the
  // launcher's variable and in the published value.
  SignedOnUserId = "BREVANT";
  WriteValue("USER_ID", "BREVANT");
  Try("MASTER", "NEWMASTER", "NEWMASTER");
  EXPECT_TRUE(core::PasswordStore::Open(Folder(), false).Verify("BREVANT", "NEWMASTER"));
}

// The store refuses the new password after the old one was checked (another
// session holds it past the lock wait): the box says the password was not
// changed because the store could not be written, in the user's words (the
// store's own answer goes to the trace), counts no attempt and keeps the
// old password.
TEST_F(PasswordChange, AStoreThatRefusesTheNewPasswordSaysWhy) {
  const testsupport::TraceCapture capture(8);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((Folder() + "/passwords.sqlite").c_str(), &other), SQLITE_OK);
  // An immediate transaction bars other writers but still lets them read, so the old password can
  // be checked and the failure comes only when the new one is written.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
  ChangePasswordForm& form = Try("SECRET", "NEWPASS", "NEWPASS");
  // The store is released before the first assertion, so that a failed one leaves no lock behind
  // and the last check can read the store.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_EQ(messages_.Prompts().size(), 1u) << ::testing::PrintToString(messages_.Prompts());
  const std::string told = messages_.Prompts()[0];
  EXPECT_TRUE(told.starts_with("The password was not changed.\nThe password store ")) << told;
  EXPECT_NE(told.find(" cannot be written: another session is using it. Please try again in a moment."),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("database is locked"), std::string::npos) << told;
  EXPECT_TRUE(told.ends_with(" Erc = 94")) << told;
  EXPECT_NE(capture.Text().find("Password store: SQLite: database is locked"), std::string::npos) << capture.Text();
  EXPECT_TRUE(form.IsLoaded()) << "the user may try again";
  EXPECT_TRUE(LoadedBrevwin()->OnChangePassword->Enabled());
  EXPECT_TRUE(core::PasswordStore::Open(Folder(), false).Verify("JSMITH", "SECRET"));
}

TEST_F(PasswordChange, ALockedUserRecordClosesTheForm) {
  // Another session of the same user is changing its password.
  LockHolder other(Folder(), "STD", "UID:JSMITH", dir_.path() / "held");
  ASSERT_EQ(other.status(), 0);
  auto& form = h_.Load<ChangePasswordForm>();
  // The form finds the record locked while it loads and closes itself, so it is already unloaded
  // when Load returns.
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_EQ(messages_.Prompts(), std::vector<std::string>{"Record is being locked."});
}

}  // namespace
}  // namespace brev::launcher
