// The installation layout: the script puts the programs in a program folder
// with BREVWIN.INI and TMP one folder up, the data in the user's data folder,
// and "data", "DATA" and "..\data" from the program folder all reach the
// standard database, through the path boundary and the record library alike.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/password_store.h"
#include "dapple/dapple.h"
#include "ombrel_exports.h"
#include "paths/paths.h"
#include "pdf_fixture.h"
#include "process/process.h"
#include "recordio/recordio.h"
#include "testsupport/files.h"
#include "testsupport/local_accounts.h"
#include "testsupport/other_user.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wait.h"

namespace fs = std::filesystem;

using brev::testsupport::ReadFileBytes;
using brev::testsupport::WriteFileBytes;

namespace {

class InstallLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = dir_.path() / "install";
    home_ = dir_.path() / "home";
    data_ = home_ / ".local" / "share" / "brevwin";
    program_ = prefix_ / "DOVRANE";
    fs::create_directories(home_);
  }
  // The command run as the user runs it at a terminal: in a home of the
  // test's own, with the default data folder (~/.local/share).
  std::string AtTerminal(const std::string& command) const {
    return "env -u XDG_DATA_HOME HOME='" + home_.string() + "' XDG_CONFIG_HOME='" + (dir_.path() / "config").string() +
           "' " + command;
  }
  int RunScript(const std::string& extra = "") {
    return std::system(AtTerminal("bash '" LAYOUT_SCRIPT "' '" + prefix_.string() + "' --build '" BUILD_DIR "' " +
                                  extra + " > '" + (dir_.path() / "log").string() + "' 2>&1")
                           .c_str());
  }
  // What the desktop's own tool names as the user's default for PDF files.
  std::string DesktopDefaultForPdf() const {
    const fs::path out = dir_.path() / "mime.txt";
    const std::string command = AtTerminal("xdg-mime query default application/pdf > '" + out.string() + "' 2>&1");
    return std::system(command.c_str()) == 0 ? ReadFileBytes(out) : "(xdg-mime failed)";
  }
  // The number of documents in the database's full-text index.
  std::size_t IndexedDocuments(const std::string& database) const {
    const fs::path out = dir_.path() / "list.txt";
    const std::string command =
        AtTerminal("'" + (program_ / "brevindex").string() + "' " + database + " LIST > '" + out.string() + "' 2>&1");
    const std::string listed = std::system(command.c_str()) == 0 ? ReadFileBytes(out) : "";
    const std::string key = "Number of documents ";
    const std::size_t at = listed.find(key);
    EXPECT_NE(at, std::string::npos) << ReadFileBytes(out);
    return at == std::string::npos ? 0 : std::stoul(listed.substr(at + key.size()));
  }
  // The installed engine with an instance started on the installation's
  // engine folder, as the search program starts it.
  std::unique_ptr<brev::engine::testing::Ombrel_Exports> InstalledEngine(
      brev::engine::testing::Message_Buffer& buffer) const {
    auto engine = std::make_unique<brev::engine::testing::Ombrel_Exports>((program_ / "libombrel.so").string());
    std::int16_t instance = 0;
    engine->Init_Instance(0, brev::paths::ToWindows((prefix_ / "TARQ").string()).c_str(), nullptr, &instance, buffer);
    return engine;
  }
  // The installed index command's CREATE of the index in `index`, run at a
  // terminal: its exit status, and what it said in `said`.
  int CreateWithInstalledCommand(const fs::path& index, std::string& said) const {
    const fs::path out = dir_.path() / "create.txt";
    const int status = std::system(AtTerminal("'" + (program_ / "brevindex").string() + "' --folder '" +
                                              index.string() + "' CREATE > '" + out.string() + "' 2>&1")
                                       .c_str());
    said = ReadFileBytes(out);
    return status;
  }
  // What the installed engine finds of `word` in the index in `index`: the
  // number of documents, and the line of the first hit of the first one.
  struct Found {
    std::int32_t documents = 0;
    std::string hit_line;
  };
  Found FindWithInstalledEngine(const fs::path& index, const char* word) const {
    using brev::engine::testing::Message_Text;
    brev::engine::testing::Message_Buffer buffer{};
    const auto installed_engine = InstalledEngine(buffer);
    EXPECT_EQ(Message_Text(buffer), "");
    auto& engine = *installed_engine;
    engine.Open_Database(brev::paths::ToWindows(index.string()).c_str(), 0, buffer);
    EXPECT_EQ(Message_Text(buffer), "");
    Found found;
    brev::engine::QRB_Record summary{};
    engine.Perform_Find(word, 0, 0, &summary, buffer);
    found.documents = summary.documents;
    EXPECT_EQ(Message_Text(buffer), "") << word;
    std::int32_t lines = 0;
    std::int16_t format = 0;
    char opened[256] = {};
    const std::int16_t handle = engine.Open_Document(1, 0, &lines, &format, opened, buffer);
    EXPECT_GE(handle, 2) << word << ": " << Message_Text(buffer);
    if (handle >= 2) {
      char text[256] = {};
      engine.Get_Document_Line(handle, engine.Get_Line_With_Hit_After(handle, 0, buffer), text, buffer);
      found.hit_line = text;
      engine.Close_Document(handle, buffer);
    }
    engine.Close_Find(buffer);
    engine.Close_Database(buffer);
    engine.Close_Instance(buffer);
    return found;
  }
  // Under /tmp: the engine keeps the paths of the data and the documents in
  // fields of a fixed width, which a long TMPDIR would overrun.
  brev::testsupport::TempDir dir_{"/tmp"};
  fs::path prefix_, home_, data_, program_;
};

TEST_F(InstallLayout, PdfFilesOpenWithTheInstalledViewerWhosePlugInFolderWaits) {
  ASSERT_EQ(RunScript("--no-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  EXPECT_TRUE(fs::is_directory(program_ / "plug_ins"));
  EXPECT_EQ(access((program_ / "brevpdfview").c_str(), X_OK), 0);

  brev::testsupport::ScopedEnv config("XDG_CONFIG_HOME", (dir_.path() / "config").string());
  const fs::path pdf = dir_.path() / "Report.PDF";
  std::ofstream(pdf) << "%PDF-1.4";
  std::string program;
  EXPECT_EQ(brev::process::FindExecutable(brev::paths::ToWindows(pdf.string()), "", &program),
            brev::process::kFoundExecutable);
  EXPECT_EQ(program, brev::paths::ToWindows((program_ / "brevpdfview").string()));

  // The desktop's opener finds it too: the user's own desktop entry, the
  // default for PDF in the user's own mimeapps.list.
  const std::string entry = ReadFileBytes(home_ / ".local/share/applications/brevwin-brevpdfview.desktop");
  EXPECT_NE(entry.find("Exec=" + (program_ / "brevpdfview").string() + " %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=application/pdf;\n"), std::string::npos) << entry;
  EXPECT_EQ(DesktopDefaultForPdf(), "brevwin-brevpdfview.desktop\n");

  // Laying out again over the installation keeps the entry.
  ASSERT_EQ(RunScript("--no-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  EXPECT_EQ(brev::process::FindExecutable(brev::paths::ToWindows(pdf.string()), "", &program),
            brev::process::kFoundExecutable);
  EXPECT_EQ(program, brev::paths::ToWindows((program_ / "brevpdfview").string()));
  EXPECT_EQ(DesktopDefaultForPdf(), "brevwin-brevpdfview.desktop\n");
}

// The libraries of the program folder that the library needs, as ldd finds
// them; `scratch` takes ldd's answer.
std::vector<fs::path> NeededFromProgramFolder(const fs::path& library, const fs::path& scratch) {
  std::vector<fs::path> found;
  EXPECT_EQ(std::system(("ldd '" + library.string() + "' > '" + scratch.string() + "' 2>&1").c_str()), 0)
      << ReadFileBytes(scratch);
  std::istringstream listed(ReadFileBytes(scratch));
  for (std::string line; std::getline(listed, line);) {
    const std::size_t arrow = line.find(" => "), end = line.rfind(" (");
    if (arrow == std::string::npos || end == std::string::npos || end < arrow) continue;
    const fs::path needed = line.substr(arrow + 4, end - arrow - 4);
    if (needed.parent_path() == library.parent_path()) found.push_back(needed);
  }
  return found;
}

// Those libraries loaded from there, as a program that links them (the
// search program) has them loaded.
void LoadNeededFromProgramFolder(const fs::path& library, const fs::path& scratch) {
  for (const fs::path& needed : NeededFromProgramFolder(library, scratch))
    ASSERT_NE(dlopen(needed.c_str(), RTLD_NOW | RTLD_LOCAL), nullptr) << dlerror();
}

// What dlopen says of `laid_out` in a child process that has loaded the
// program folder's libraries that `built` needs first; "" when it loads.
// A child, so that no second copy of a library this test links stays
// loaded into this process's exit.
std::string LoadErrorInAChild(const fs::path& laid_out, const fs::path& built, const fs::path& scratch) {
  const std::vector<fs::path> needed = NeededFromProgramFolder(built, scratch);
  const pid_t child = fork();
  if (child == 0) {
    std::string said;
    for (const fs::path& library : needed)
      if (said.empty() && dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) said = dlerror();
    if (said.empty() && dlopen(laid_out.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) said = dlerror();
    std::ofstream(scratch, std::ios::binary) << said;
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return "the child did not end";
  return ReadFileBytes(scratch);
}

// The search program's engine loads the PDF module through the engine
// folder's link, and the module, asked to, puts the viewer plug-in lying
// beside it into the PDF viewer's plug-in folder.
TEST_F(InstallLayout, ThePdfModuleOfTheEngineFolderPutsItsPlugInIntoTheViewersFolder) {
  ASSERT_EQ(RunScript("--no-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  brev::testsupport::ScopedEnv config("XDG_CONFIG_HOME", (dir_.path() / "config").string());
  ASSERT_NO_FATAL_FAILURE(LoadNeededFromProgramFolder(program_ / "libpemrick.so", dir_.path() / "ldd.txt"));
  using brev::engine::testing::Message_Text;
  brev::engine::testing::Message_Buffer buffer{};
  const auto installed_engine = InstalledEngine(buffer);
  ASSERT_EQ(Message_Text(buffer), "");
  auto& engine = *installed_engine;
  EXPECT_NE(engine.PDF_Install_Acrobat_PlugIn(buffer), 0) << Message_Text(buffer);
  const fs::path installed = program_ / "plug_ins" / "fennick.api";
  ASSERT_TRUE(fs::exists(installed));
  EXPECT_TRUE(ReadFileBytes(installed) == ReadFileBytes(program_ / "fennick.api")) << "the plug-in as built";
  engine.Close_Instance(buffer);
}

// The engine's document viewer lies in the engine folder's VIEWER32
// subfolder, where the engine looks for it first, and loads from there.
TEST_F(InstallLayout, TheDocumentViewerIsLaidOutInTheEnginesViewerFolder) {
  ASSERT_EQ(RunScript("--no-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  const fs::path viewer = prefix_ / "TARQ" / "VIEWER32" / "libkvvapi.so";
  ASSERT_TRUE(fs::exists(viewer));
  EXPECT_EQ(fs::canonical(viewer), fs::canonical(program_ / "libkvvapi.so"));
  void* library = dlopen(viewer.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_NE(dlsym(library, "kvHighlightColour"), nullptr);
  dlclose(library);
  ASSERT_EQ(RunScript("--no-sample"), 0) << "laying out again keeps it" << ReadFileBytes(dir_.path() / "log");
  EXPECT_EQ(fs::canonical(viewer), fs::canonical(program_ / "libkvvapi.so"));
}

// Every library the engine loads by name from its folder (or a subfolder of
// it), and what those load from beside themselves, as the build lists them
// for the layout: each is laid out there, is the program folder's copy, and
// loads from there in a process that has the program folder's libraries it
// needs loaded, as a program of the installation has.
TEST_F(InstallLayout, EveryLibraryTheEngineLoadsFromItsFolderIsLaidOutThere) {
  ASSERT_EQ(RunScript("--no-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  std::istringstream listed(ReadFileBytes(fs::path(BUILD_DIR) / "installation-engine-folder.txt"));
  std::vector<std::string> modules;
  for (std::string line; std::getline(listed, line);)
    if (!line.empty()) modules.push_back(line);
  for (const char* bridge : {"libpemrick.so", "libtarqsql.so", "libtarqdms.so", "libtarqu632.so", "libtarqln.so",
                             "libactole.so", "VIEWER32/libkvvapi.so"})
    EXPECT_NE(std::find(modules.begin(), modules.end(), bridge), modules.end()) << bridge << " is not listed";
  for (const std::string& module : modules) {
    const fs::path laid_out = prefix_ / "TARQ" / module, built = program_ / fs::path(module).filename();
    ASSERT_TRUE(fs::exists(laid_out)) << module;
    EXPECT_EQ(fs::canonical(laid_out), fs::canonical(built)) << module;
    if (laid_out.extension() == ".so") {
      EXPECT_EQ(LoadErrorInAChild(laid_out, built, dir_.path() / "ldd.txt"), "") << module;
    }
  }
}

// The contact manager's bridge of the engine folder: the installed index
// command indexes both contacts of a contact database named in TARQ.ACT, and
// the installed engine finds each and reads it through the bridge.
TEST_F(InstallLayout, TheInstalledEngineReadsBothContactsThroughItsContactBridge) {
  ASSERT_EQ(RunScript("--no-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  const fs::path contacts = dir_.path() / "contacts" / "CLIENTS.ADB", index = dir_.path() / "index";
  fs::create_directories(contacts.parent_path());
  fs::create_directories(index);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(contacts.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE info(multiuser INTEGER); INSERT INTO info VALUES (0);"
                         "CREATE TABLE fields(number INTEGER PRIMARY KEY, label TEXT);"
                         "INSERT INTO fields VALUES (4, 'Company');"
                         "CREATE TABLE contacts(id TEXT PRIMARY KEY); INSERT INTO contacts VALUES ('K1'), ('K2');"
                         "CREATE TABLE contact_values(contact TEXT, number INTEGER, kind INTEGER, value TEXT);"
                         "INSERT INTO contact_values VALUES ('K1', 26, 1, 'Ann Lee'), ('K1', 4, 1, 'Pilotage Board'),"
                         " ('K2', 26, 1, 'Bo Grey'), ('K2', 4, 1, 'Dredging Company');"
                         "CREATE TABLE history(contact TEXT, position INTEGER, date TEXT, type INTEGER, text TEXT,"
                         " attachment TEXT);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
  const std::string section = brev::paths::ToWindows(contacts.string());
  std::ofstream(index / "TARQ.CFG", std::ios::binary) << "VERSION 6\r\n";
  std::ofstream(index / "TARQ.CWD", std::ios::binary) << "a the of\r\n";
  std::ofstream(index / "TARQ.ACT", std::ios::binary) << "[" << section << "]\r\nFields=4\r\n";

  std::string said;
  ASSERT_EQ(CreateWithInstalledCommand(index, said), 0) << said;
  EXPECT_EQ(said.find("not installed"), std::string::npos) << said;
  EXPECT_NE(said.find("ACT " + section + "\t 2 files."), std::string::npos) << said;

  for (const char* word : {"pilotage", "dredging"}) {
    const Found found = FindWithInstalledEngine(index, word);
    EXPECT_EQ(found.documents, 1) << word;
    std::string line = found.hit_line;
    std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_NE(line.find(word), std::string::npos) << found.hit_line;
  }
}

// Laid out without the sample, the engine folder is whole all the same: the
// installed index command indexes a PDF file through the PDF module linked
// there, and the installed engine finds a word of it and shows its line.
TEST_F(InstallLayout, WithoutTheSampleTheEngineIndexesAndShowsAPdf) {
  ASSERT_EQ(RunScript("--no-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  const fs::path documents = dir_.path() / "documents", index = dir_.path() / "index";
  fs::create_directories(documents);
  fs::create_directories(index);
  brev::vendral::testing::Fixture_Pdf tides;
  tides.pages.push_back({"Tide tables of the estuary", "Spring and neap tides for the coming season"});
  std::ofstream(documents / "TIDES.PDF", std::ios::binary) << brev::vendral::testing::Pdf_Bytes(tides);
  const std::string folder = brev::paths::ToWindows(documents.string());
  std::ofstream(index / "TARQ.CFG", std::ios::binary)
      << "VERSION 6\r\nUNDER " << folder.substr(0, 2) << "\r\nPDF " << folder.substr(3) << "\\*.PDF\r\n";
  std::ofstream(index / "TARQ.CWD", std::ios::binary) << "a the of\r\n";

  std::string said;
  ASSERT_EQ(CreateWithInstalledCommand(index, said), 0) << said;
  EXPECT_EQ(said.find("OPEN ERROR"), std::string::npos) << said;

  // The search program has the libraries the PDF module needs loaded (it
  // links them); this process loads them with the module from the program
  // folder, as the index command does. The engine still loads its module
  // through the engine folder, where nothing else stands in for the link.
  void* const module_libraries = dlopen((program_ / "libpemrick.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module_libraries, nullptr) << dlerror();
  const Found found = FindWithInstalledEngine(index, "neap");
  EXPECT_EQ(found.documents, 1);
  EXPECT_NE(found.hit_line.find("neap"), std::string::npos) << found.hit_line;
  dlclose(module_libraries);
}

// A machine without a sound card gets its sounds switched off, so that no
// sign-on stops at a device that can't be opened; a site's own choice stays.
TEST_F(InstallLayout, SoundsAreSwitchedOffWithoutASoundCard) {
  ASSERT_EQ(RunScript("--no-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  const fs::path ini = prefix_ / "BREVWIN.INI";
  std::error_code none;
  bool card = false;
  for (const auto& device : fs::directory_iterator("/dev/snd", none)) {
    const std::string name = device.path().filename().string();
    card = card || (name.starts_with("pcmC") && name.ends_with("p"));
  }
  if (card) {
    EXPECT_EQ(ReadFileBytes(ini).find("[SOUND]"), std::string::npos) << "a card plays on the default device";
    return;
  }
  EXPECT_NE(ReadFileBytes(ini).find("[SOUND]\n; no sound card when laid out: sounds are switched off"
                                    " (Device=default plays them)\nDevice=null\n"),
            std::string::npos)
      << ReadFileBytes(ini);
  std::string text = ReadFileBytes(ini);
  text.replace(text.find("Device=null"), 11, "Device=default");
  std::ofstream(ini) << text;
  ASSERT_EQ(RunScript("--no-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  EXPECT_EQ(ReadFileBytes(ini), text) << "the site switched them on";
}

TEST_F(InstallLayout, DataNamesFromTheProgramFolderReachTheStandardDatabaseInTheDataFolder) {
  ASSERT_EQ(RunScript(), 0) << ReadFileBytes(dir_.path() / "log");
  EXPECT_EQ(access((program_ / "brevsample").c_str(), X_OK), 0);
  EXPECT_TRUE(fs::is_directory(prefix_ / "TMP"));
  EXPECT_TRUE(fs::is_empty(prefix_ / "TMP")) << "the engine indexes the stored files where they lie";
  // The full-text engine's part, above the program folder: the engine folder
  // (with the PDF module), OS.DAZ and an index of each records database's
  // attachments.
  EXPECT_EQ(fs::canonical(prefix_ / "TARQ" / "libpemrick.so"), fs::canonical(program_ / "libpemrick.so"))
      << "the engine reads PDF files through the program folder's PDF module";
  EXPECT_TRUE(fs::exists(prefix_ / "OS.DAZ"));
  // Each index holds every file stored in its database's image folder, as
  // the installation's index command lists them and the layout said.
  const std::string said = ReadFileBytes(dir_.path() / "log");
  for (const char* database : {"STANDARD", "GENERAL", "ARCHIVE"}) {
    std::string folder = database;
    std::transform(folder.begin(), folder.end(), folder.begin(), [](unsigned char c) { return std::tolower(c); });
    // The stored files, not the folder's image counter "ids" beside them.
    std::size_t stored = 0;
    for (const auto& entry : fs::recursive_directory_iterator(data_ / "images" / folder))
      stored += entry.is_regular_file() && entry.path().filename() != "ids" ? 1 : 0;
    EXPECT_EQ(IndexedDocuments(database), stored) << database;
    EXPECT_NE(said.find("engine database of " + std::string(database) + " built in " + prefix_.string() +
                        "/MISC/TARQ (" + std::to_string(stored) + " documents)"),
              std::string::npos)
        << said;
  }
  ASSERT_TRUE(fs::is_regular_file(prefix_ / "BREVWIN.INI"));
  EXPECT_EQ(fs::canonical(program_ / "BREVWIN.INI"), fs::canonical(prefix_ / "BREVWIN.INI"));
  EXPECT_TRUE(fs::exists(data_ / "data" / brev::core::PasswordStore::kFileName)) << "sample created in the data folder";
  // The installation settings behind "data" hold the connections' fallback
  // password, readable by their owner only.
  struct stat settings {};
  ASSERT_EQ(stat((data_ / "data" / "install.ini").c_str(), &settings), 0);
  EXPECT_EQ(settings.st_mode & 0777, 0600u);
  EXPECT_EQ(brev::dapple::FallbackPassword(brev::paths::ToWindows((program_ / "data").string())), "voziredu");

  const fs::path standard = fs::canonical(data_ / "data");
  for (const char* name : {"data", "DATA", "..\\data", "..\\DATA\\"})
    EXPECT_EQ(fs::canonical(brev::paths::ToPosix(name, program_.string())), standard) << name;

  // With the library's own path boundary and settings, run from the program
  // folder as the start script does, the record library reaches the users by
  // the name the sign-on uses and keeps direct-access files inside the store
  // root that BREVWIN.INI names.
  brev::testsupport::ScopedEnv program_dir("BREVWIN_PROGRAM_DIR", program_.string());
  const fs::path here = fs::current_path();
  fs::current_path(program_);
  short handle = 0;
  ASSERT_EQ(io_connect(1, &handle), IO_OK);
  ASSERT_EQ(io_setDirectory(handle, "DATA", "STD"), IO_OK);
  FileControlBlock uid{};
  std::memcpy(uid.file_code, "UID ", 4);
  uid.connection = handle;
  ASSERT_EQ(io_open(&uid, ""), IO_OK);
  std::memset(uid.record, ' ', sizeof uid.record);
  std::memcpy(uid.record, "ADMIN", 5);
  EXPECT_EQ(io_read(&uid, 0, 0), IO_OK);
  io_close(&uid);

  DamControlBlock dam{};
  dam.handle = handle;
  ASSERT_EQ(io_dam_open(&dam, "", "layout.tmp"), IO_OK);
  io_dam_close(&dam);
  EXPECT_TRUE(fs::exists(data_ / "data" / "layout.tmp"));
  io_disconnect(1, handle);
  io_appTerminate();
  fs::current_path(here);
}

// Whoever opens a records database reads every record: the data is the
// owner's alone, or, as a setting, the owner's group's.
TEST_F(InstallLayout, TheDataIsTheOwnersAloneUnlessSharedWithTheGroup) {
  ASSERT_EQ(RunScript(), 0) << ReadFileBytes(dir_.path() / "log");
  const fs::path records = data_ / "data" / "records.db";
  // The engine database beside them holds the words of the same records.
  const fs::path engine_index = prefix_ / "MISC" / "TARQ" / "GENERAL";
  struct Case {
    fs::path path;
    unsigned mode;
  };
  auto expect_modes = [](std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      struct stat st {};
      ASSERT_EQ(stat(c.path.c_str(), &st), 0) << c.path;
      EXPECT_EQ(st.st_mode & 07777, c.mode) << c.path;
    }
  };
  expect_modes({{data_, 0700}, {data_ / "data", 0700}, {records, 0600}, {data_ / "images", 0700},
                {prefix_ / "MISC", 0700}, {engine_index, 0700}, {engine_index / "TARQ.IXB", 0600},
                {engine_index / "TARQ.CFG", 0600}, {prefix_ / "TMP", 0700}});
  EXPECT_NE(ReadFileBytes(prefix_ / "BREVWIN.INI").find("SharedWithGroup=0"), std::string::npos);
  using brev::testsupport::OtherUser;
  if (OtherUser::Available()) {
    // Even where every folder above each file lets others pass: the files'
    // own modes keep them out. The folders' modes are put back after.
    const std::initializer_list<fs::path> files = {records, engine_index / "TARQ.IXB"};
    std::vector<std::pair<fs::path, fs::perms>> opened;
    for (const fs::path& path : files) {
      for (fs::path folder = path.parent_path(); folder != dir_.path().parent_path(); folder = folder.parent_path()) {
        opened.emplace_back(folder, fs::status(folder).permissions());
        fs::permissions(folder, fs::perms(0711));
      }
    }
    for (const fs::path& path : files) EXPECT_EQ(OtherUser::Reads(path), false) << path;
    for (auto folder = opened.rbegin(); folder != opened.rend(); ++folder) fs::permissions(folder->first, folder->second);
  }

  fs::remove(prefix_ / "BREVWIN.INI");
  ASSERT_EQ(RunScript("--group-shared"), 0) << ReadFileBytes(dir_.path() / "log");
  expect_modes({{data_, 02770}, {data_ / "data", 02770}, {records, 0660}, {data_ / "data" / "install.ini", 0640},
                {engine_index, 02770}, {engine_index / "TARQ.IXB", 0660}});
  EXPECT_NE(ReadFileBytes(prefix_ / "BREVWIN.INI").find("SharedWithGroup=1"), std::string::npos);
}

TEST_F(InstallLayout, ASecondLayoutKeepsTheSettingsTheSoundsAndTheData) {
  ASSERT_EQ(RunScript(), 0) << ReadFileBytes(dir_.path() / "log");
  // The launcher's standard sound set: a wave file per object and the default.
  const fs::path sounds = program_ / "sounds" / "Standard";
  EXPECT_EQ(std::distance(fs::directory_iterator(sounds), fs::directory_iterator()), 33);
  EXPECT_EQ(ReadFileBytes(sounds / "search.wav").substr(0, 4), "RIFF");
  EXPECT_EQ(ReadFileBytes(program_ / "ZIREDAR.OVA").substr(0, 15), "BREVANT HELP 1\n");
  EXPECT_EQ(ReadFileBytes(program_ / "EXCLMTN.ICO").substr(0, 4), std::string("\0\0\1\0", 4))
      << "the icon the search program's limit message reads from its working directory";
  std::ofstream(sounds / "search.wav") << "the site's own";
  std::ofstream(prefix_ / "BREVWIN.INI", std::ios::app) << "Edited=yes\n";
  std::ofstream(data_ / "data" / "kept") << "mine";
  ASSERT_EQ(RunScript(), 0) << ReadFileBytes(dir_.path() / "log");
  EXPECT_NE(ReadFileBytes(prefix_ / "BREVWIN.INI").find("Edited=yes"), std::string::npos);
  EXPECT_TRUE(fs::exists(data_ / "data" / "kept"));
  EXPECT_EQ(ReadFileBytes(sounds / "search.wav"), "the site's own");
  EXPECT_NE(ReadFileBytes(dir_.path() / "log").find("left alone"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(dir_.path() / "log").find("engine database"), std::string::npos)
      << "the engine databases there are kept";

  ASSERT_EQ(RunScript("--recreate-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  EXPECT_FALSE(fs::exists(data_ / "data" / "kept"));
  EXPECT_NE(ReadFileBytes(dir_.path() / "log").find("engine database of GENERAL built"), std::string::npos);
}

// A version checked in after the layout lies in the sample's image folder,
// and the index command takes it in (naming the folders that hold the image
// folder's files, none above it). The sample made anew replaces the
// records, the image folders and the indexes made from them together: the
// full-text index holds what a fresh sample's does, and what was there is
// kept aside.
TEST_F(InstallLayout, TheSampleMadeAnewReplacesItsImageFoldersAndTheirIndexes) {
  ASSERT_EQ(RunScript(), 0) << ReadFileBytes(dir_.path() / "log");
  const std::size_t fresh = IndexedDocuments("GENERAL");
  ASSERT_GT(fresh, 0u);
  const fs::path images = data_ / "images" / "general";
  const fs::path version = images / "00000001" / "00000003.002";
  std::ofstream(version, std::ios::binary) << "The breakwater was mended with quoins.\r\n";

  const fs::path out = dir_.path() / "update.txt";
  ASSERT_EQ(std::system(AtTerminal("'" + (program_ / "brevindex").string() + "' GENERAL UPDATE > '" + out.string() +
                                   "' 2>&1").c_str()),
            0)
      << ReadFileBytes(out);
  EXPECT_EQ(IndexedDocuments("GENERAL"), fresh + 1);
  // The scan names folders in upper case, each with its count of files.
  std::string image_folder = brev::paths::ToWindows(fs::canonical(images).string()) + "\\";
  std::transform(image_folder.begin(), image_folder.end(), image_folder.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  std::istringstream said(ReadFileBytes(out));
  bool block_counted = false;
  for (std::string line; std::getline(said, line);) {
    const std::size_t tab = line.find("\t ");
    if (tab == std::string::npos || !line.ends_with(" files.")) continue;
    EXPECT_FALSE(image_folder.starts_with(line.substr(0, tab))) << "a folder above the image folder: " << line;
    block_counted = block_counted || line == image_folder + "00000001\\\t 8 files.";
  }
  EXPECT_TRUE(block_counted) << ReadFileBytes(out);

  ASSERT_EQ(RunScript("--recreate-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  EXPECT_FALSE(fs::exists(version));
  EXPECT_EQ(IndexedDocuments("GENERAL"), fresh) << "the index is made from the new image folder alone";
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(data_))
    if (entry.path().filename().string().starts_with("sample-replaced-")) kept.push_back(entry.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(ReadFileBytes(dir_.path() / "log").find("kept in " + kept[0].string()), std::string::npos)
      << ReadFileBytes(dir_.path() / "log");
  EXPECT_EQ(ReadFileBytes(kept[0] / "images" / "general" / "00000001" / "00000003.002"),
            "The breakwater was mended with quoins.\r\n");
  EXPECT_TRUE(fs::exists(kept[0] / "data" / "general" / "records.db"));
}

// What a process has mapped of a folder's files, one line per mapping.
std::vector<std::string> MappedFrom(pid_t pid, const fs::path& folder) {
  std::vector<std::string> lines;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(" " + folder.string() + "/") != std::string::npos) lines.push_back(line);
  return lines;
}

// A layout run again while a program of the installation runs: the program
// goes on with the files it started with (rewritten in place, a library
// changes under it; a running program cannot be written), and the new files
// are in place for the next start.
TEST_F(InstallLayout, ALayoutRunAgainLeavesARunningProgramItsFiles) {
  ASSERT_EQ(RunScript("--no-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  const pid_t viewer = fork();
  if (viewer == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl((program_ / "brevpdfview").c_str(), "brevpdfview", nullptr);
    _exit(127);
  }
  ASSERT_GT(viewer, 0);
  struct Ender {
    pid_t pid;
    ~Ender() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } ender{viewer};
  // Running once it has loaded its libraries from its folder.
  brev::testsupport::WaitUntil([&] { return MappedFrom(viewer, program_).size() >= 2; }, std::chrono::seconds(6),
                               std::chrono::milliseconds(20));
  const std::vector<std::string> mapped = MappedFrom(viewer, program_);
  ASSERT_GE(mapped.size(), 2u) << "the viewer's own libraries";
  struct stat before {};
  ASSERT_EQ(stat((program_ / "brevpdfview").c_str(), &before), 0);

  ASSERT_EQ(RunScript("--no-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  EXPECT_EQ(waitpid(viewer, nullptr, WNOHANG), 0) << "the viewer runs on";
  for (const std::string& line : MappedFrom(viewer, program_))
    EXPECT_NE(line.find("(deleted)"), std::string::npos) << "what it mapped is the file it started with: " << line;
  struct stat after {};
  ASSERT_EQ(stat((program_ / "brevpdfview").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file in place";
  EXPECT_TRUE(after.st_mode & S_IXUSR);
  for (const auto& entry : fs::directory_iterator(program_))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path() << " left half-way";
}

// Users of one group, each laying out an installation of their own into one
// shared data folder with the README's command, as real accounts (root
// only): the folder is the group's, and so is everything laid out in it.
class SharedDataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    BREV_NEED_LOCAL_ACCOUNTS("to make the users' accounts");
    ASSERT_TRUE(accounts_.made_group());
    // The accounts read the test's folder as any parent of their homes and the
    // shared folder (the programs find Windows names in it without regard to case).
    fs::permissions(dir_.path(), fs::perms(0755));
    for (int n : {0, 1}) {
      users_.push_back(accounts_.Add(Home(n)));
      ASSERT_FALSE(users_.back().empty());
    }
    if (AsUser(0, "test -x '" BUILD_DIR "/bin/dovrane' && test -r '" LAYOUT_SCRIPT "'") != 0)
      BREV_SKIP_MISSING("other accounts may not read the build folder " BUILD_DIR);
  }
  fs::path Home(int n) const { return dir_.path() / ("home" + std::to_string(n)); }
  fs::path Prefix(int n) const { return Home(n) / "brevwin"; }
  fs::path Log(int n) const { return Home(n) / "layout.log"; }
  std::string Said(int n) const { return ReadFileBytes(Log(n)); }
  int AsUser(int n, const std::string& command) const {
    return brev::testsupport::LocalAccounts::Run(users_[n], command);
  }
  static int AsAdministrator(const std::string& command) { return std::system((command + " > /dev/null").c_str()); }
  // User n lays out its installation with the README's command line (and
  // `options`).
  int Layout(int n, const fs::path& shared, const std::string& options = "") const {
    return AsUser(n, "bash '" LAYOUT_SCRIPT "' ~/brevwin --build '" BUILD_DIR "' " + options + " --shared-data '" +
                         shared.string() + "' > ~/layout.log 2>&1");
  }
  // What in the folder is not the group's: folders 2770, files 0660 (the
  // installation settings 0640), all of the group.
  std::vector<std::string> NotTheGroups(const fs::path& folder) const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      struct stat st {};
      if (lstat(entry.path().c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
      const unsigned wanted = S_ISDIR(st.st_mode) ? 02770 : entry.path().filename() == "install.ini" ? 0640 : 0660;
      if ((st.st_mode & 07777) != wanted || st.st_gid != accounts_.group_id())
        found.push_back(entry.path().string());
    }
    return found;
  }

  // Under /tmp: the users' accounts reach it whatever the caller's TMPDIR
  // is (one private to it, say).
  brev::testsupport::TempDir dir_{"/tmp"};
  brev::testsupport::LocalAccounts accounts_;
  std::vector<std::string> users_;
};

TEST_F(SharedDataFolder, EachUserOfTheGroupLaysOutIntoTheFolderTheAdministratorMade) {
  const fs::path shared = dir_.path() / "shared";
  ASSERT_EQ(accounts_.MakeGroupFolder(shared), 0);
  ASSERT_EQ(Layout(0, shared), 0) << Said(0);
  ASSERT_EQ(Layout(1, shared), 0) << Said(1);
  EXPECT_NE(Said(1).find("left alone"), std::string::npos) << Said(1);
  EXPECT_TRUE(fs::exists(shared / "data" / "general" / "records.db"));
  EXPECT_TRUE(fs::exists(shared / "MISC" / "TARQ" / "GENERAL" / "TARQ.IXB"));
  EXPECT_EQ(NotTheGroups(shared), std::vector<std::string>{});
  for (int n : {0, 1}) {
    EXPECT_NE(ReadFileBytes(Prefix(n) / "BREVWIN.INI").find("SharedWithGroup=1"), std::string::npos);
    struct stat tmp {};
    ASSERT_EQ(stat((Prefix(n) / "TMP").c_str(), &tmp), 0);
    EXPECT_EQ(tmp.st_mode & 07777, 02770u) << "the installation's temporary folder";
  }
  // The second user writes the records the first one's layout made.
  EXPECT_EQ(AsUser(1, "sqlite3 '" + (shared / "data/general/records.db").string() +
                          "' 'CREATE TABLE probe (x); DROP TABLE probe' 2>&1"),
            0);
}

// An earlier layout left the folder and its files its user's alone, with
// SharedWithGroup=0: another user is told what is needed. The first user's
// layout again with the README's options cannot tell those folders from
// private ones a member moved into the folder, which is the group's to write:
// it leaves them as they are and names each with the commands that share it,
// and once their owner has run those, the installation is the group's.
TEST_F(SharedDataFolder, ALayoutAgainNamesWhatAnEarlierOneLeftPrivateWithTheCommandsThatShareIt) {
  // The first user may make the folder.
  const fs::path srv = dir_.path() / "srv", shared = srv / "brevwin";
  fs::create_directories(srv);
  ASSERT_EQ(AsAdministrator("chown " + users_[0] + " '" + srv.string() + "'"), 0);
  ASSERT_EQ(Layout(0, shared), 0) << Said(0);
  // As an earlier version laid it out.
  const fs::path ini = Prefix(0) / "BREVWIN.INI";
  ASSERT_EQ(AsUser(0, "chmod -R go-rwx,g-s '" + shared.string() + "' && sed -i s/^SharedWithGroup=1/SharedWithGroup=0/ '" +
                          ini.string() + "'"),
            0);

  EXPECT_NE(Layout(1, shared), 0);
  EXPECT_NE(Said(1).find("the shared data folder " + shared.string() + " (700, owner " + users_[0]), std::string::npos)
      << Said(1);
  EXPECT_NE(Said(1).find("chgrp GROUP " + shared.string() + " && chmod 2770 " + shared.string()), std::string::npos);
  EXPECT_FALSE(fs::exists(Prefix(1) / "BREVWIN.INI")) << "nothing is laid out";

  // The administrator's command makes the folder the group's; what the first
  // user made in it is still theirs alone.
  ASSERT_EQ(accounts_.MakeGroupFolder(shared), 0);
  EXPECT_NE(Layout(1, shared), 0);
  EXPECT_NE(Said(1).find((shared / "data").string() + " (owner " + users_[0]), std::string::npos) << Said(1);
  EXPECT_NE(Said(1).find("lays out again with --shared-data " + shared.string()), std::string::npos) << Said(1);

  ASSERT_EQ(Layout(0, shared), 0) << Said(0);
  EXPECT_NE(ReadFileBytes(ini).find("SharedWithGroup=1"), std::string::npos);
  const std::string share = "shares it with: ";
  std::vector<std::string> commands;
  for (std::size_t at = Said(0).find(share); at != std::string::npos; at = Said(0).find(share, at + 1))
    commands.push_back(Said(0).substr(at + share.size(), Said(0).find('\n', at) - at - share.size()));
  EXPECT_EQ(commands.size(), 3u) << Said(0);
  for (const char* name : {"data", "images", "MISC"}) {
    EXPECT_NE(Said(0).find((shared / name).string() + " is private to its owner"), std::string::npos)
        << name << ": " << Said(0);
    struct stat st {};
    ASSERT_EQ(stat((shared / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << name << " is left as it is";
  }

  for (const std::string& command : commands) EXPECT_EQ(AsUser(0, command), 0) << command;
  ASSERT_EQ(Layout(0, shared), 0) << Said(0);
  EXPECT_EQ(Said(0).find("is private to its owner"), std::string::npos) << Said(0);
  EXPECT_EQ(NotTheGroups(shared), std::vector<std::string>{});
  ASSERT_EQ(Layout(1, shared), 0) << Said(1);
  EXPECT_NE(Said(1).find("left alone"), std::string::npos) << Said(1);
}

// A colleague in the group moves into the shared folder a file that the
// victim keeps private in another folder the colleague may write, and a
// folder of the group's there with a private file of the victim's in it (a
// folder moves only where its mover may write it). The victim's next layout
// gives the group neither private file: it names them, and the colleague
// still cannot read them.
TEST_F(SharedDataFolder, WhatAMemberMovesInThatIsPrivateToItsOwnerIsNotOpenedToTheGroup) {
  const fs::path shared = dir_.path() / "shared", projects = dir_.path() / "projects";
  ASSERT_EQ(accounts_.MakeGroupFolder(shared), 0);
  ASSERT_EQ(accounts_.MakeGroupFolder(projects), 0);
  ASSERT_EQ(Layout(0, shared, "--no-sample"), 0) << Said(0);
  ASSERT_EQ(AsUser(0, "cd '" + projects.string() + "' && install -m 600 /dev/null plan.txt && echo secret > plan.txt && "
                      "mkdir -m 770 drafts && install -m 600 /dev/null drafts/notes.txt"),
            0);
  const fs::path plan = shared / "images" / "plan.txt", drafts = shared / "MISC" / "drafts";
  ASSERT_EQ(AsUser(1, "mv '" + (projects / "plan.txt").string() + "' '" + plan.string() + "' && mv '" +
                          (projects / "drafts").string() + "' '" + drafts.string() + "'"),
            0);

  ASSERT_EQ(Layout(0, shared, "--no-sample"), 0) << Said(0);
  EXPECT_NE(Said(0).find(plan.string() + " is private to its owner"), std::string::npos) << Said(0);
  EXPECT_NE(Said(0).find("chgrp " + accounts_.group() + " " + plan.string() + " && chmod 660 " + plan.string()),
            std::string::npos)
      << Said(0);
  EXPECT_NE(Said(0).find((drafts / "notes.txt").string() + " is private to its owner"), std::string::npos) << Said(0);
  for (const fs::path& path : {plan, drafts / "notes.txt"}) {
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << path;
    EXPECT_EQ(brev::testsupport::LocalAccounts::Reads(users_[1], path), false) << path << " read by the colleague";
  }
  std::vector<std::string> left = NotTheGroups(shared);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{(drafts / "notes.txt").string(), plan.string()}));
}

// A colleague makes a folder of their own in the shared folder with a umask
// that shuts the group out of writing. It stops nobody's layout: each names
// it as passed over, and its owner's layout makes it the group's.
TEST_F(SharedDataFolder, AMembersFolderOutsideTheGroupsRulesIsPassedOverNotAStop) {
  const fs::path shared = dir_.path() / "shared", scans = shared / "images" / "scans";
  ASSERT_EQ(accounts_.MakeGroupFolder(shared), 0);
  ASSERT_EQ(Layout(0, shared, "--no-sample"), 0) << Said(0);
  ASSERT_EQ(AsUser(1, "umask 022 && mkdir '" + scans.string() + "' && echo page > '" + scans.string() + "/1.txt'"), 0);

  ASSERT_EQ(Layout(0, shared, "--no-sample"), 0) << Said(0);
  EXPECT_NE(Said(0).find("the layout passes it over"), std::string::npos) << Said(0);
  EXPECT_NE(Said(0).find(scans.string() + " (owner " + users_[1]), std::string::npos) << Said(0);
  ASSERT_EQ(Layout(1, shared, "--no-sample"), 0) << Said(1);
  EXPECT_EQ(NotTheGroups(shared), std::vector<std::string>{});
}

// A member of the group may put a link, or a hard link to another's file, in
// place of any name in the shared folder (it has no sticky bit). The layout
// changes the mode and group of no such file and writes through no link:
// here a member's folder holds a link where the installation settings go
// and links to the first user's private file.
TEST_F(SharedDataFolder, WhatAMemberPutsInTheFolderIsNeitherFollowedNorChanged) {
  const fs::path shared = dir_.path() / "shared";
  ASSERT_EQ(accounts_.MakeGroupFolder(shared), 0);
  const fs::path secret = Home(0) / "secret", planted = Home(0) / "planted";
  ASSERT_EQ(AsUser(0, "install -m 600 /dev/null ~/secret"), 0);
  ASSERT_EQ(AsUser(1, "mkdir -m 2770 '" + (shared / "data").string() + "' && ln -s '" + planted.string() + "' '" +
                          (shared / "data" / "install.ini").string() + "' && ln -s '" + secret.string() + "' '" +
                          (shared / "data" / "link").string() + "'"),
            0);
  // Where the kernel lets a member link another's file (the administrator
  // stands in for it here).
  ASSERT_EQ(AsAdministrator("ln '" + secret.string() + "' '" + (shared / "data" / "hard").string() + "'"), 0);

  EXPECT_NE(AsUser(0, "bash '" LAYOUT_SCRIPT "' ~/brevwin --build '" BUILD_DIR "' --no-sample --shared-data '" +
                          shared.string() + "' > ~/layout.log 2>&1"),
            0);
  EXPECT_NE(Said(0).find((shared / "data" / "install.ini").string() + " is there already"), std::string::npos)
      << Said(0);
  EXPECT_NE(Said(0).find((shared / "data" / "hard").string() + " has another name"), std::string::npos) << Said(0);
  EXPECT_FALSE(fs::exists(planted)) << "nothing is written through a link";
  struct stat st {};
  ASSERT_EQ(stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_NE(st.st_gid, accounts_.group_id()) << "the private file stays out of the group";
}

// The folders the layout uses in the shared folder are as open to a member
// as any name there: a colleague swaps the engine databases' folder MISC
// (which the installation reaches through its own link MISC) for a link to
// the victim's private folder, or puts a link to a folder of root's where
// the records folder data goes. The victim's next layout, and root's, stops
// at the link, naming it, and changes and writes nothing through it.
TEST_F(SharedDataFolder, ALinkAMemberPutsInPlaceOfAFolderItUsesStopsTheLayoutAndReachesNothing) {
  const auto layout = [&](int n, const fs::path& shared) {
    return AsUser(n, "bash '" LAYOUT_SCRIPT "' ~/brevwin --build '" BUILD_DIR "' --no-sample --shared-data '" +
                         shared.string() + "' > ~/layout.log 2>&1");
  };
  // Modes and groups of what lies in a folder, one line each.
  const auto modes = [](const fs::path& folder) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      struct stat st {};
      if (lstat(entry.path().c_str(), &st) == 0)
        lines.push_back(entry.path().string() + " " + std::to_string(st.st_mode & 07777) + " " +
                        std::to_string(st.st_gid));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const fs::path shared = dir_.path() / "shared", misc = shared / "MISC", victims = Home(0) / "private";
  ASSERT_EQ(accounts_.MakeGroupFolder(shared), 0);
  ASSERT_EQ(layout(0, shared), 0) << Said(0);
  ASSERT_TRUE(fs::is_symlink(Prefix(0) / "MISC"));
  ASSERT_EQ(AsUser(0, "mkdir -m 700 ~/private ~/private/bin && install -m 600 /dev/null ~/private/id_ed25519 && "
                      "install -m 644 /dev/null ~/private/.bashrc && install -m 755 /dev/null ~/private/bin/tool"),
            0);
  const std::vector<std::string> before = modes(victims);
  ASSERT_EQ(AsUser(1, "cd '" + shared.string() + "' && mv MISC .MISC.kept && ln -s '" + victims.string() + "' MISC"),
            0);
  EXPECT_NE(layout(0, shared), 0);
  EXPECT_NE(Said(0).find(misc.string() + " is a link, which the layout does not follow"), std::string::npos)
      << Said(0);
  EXPECT_EQ(modes(victims), before) << "nothing of the victim's is changed";

  // Root lays out into a shared folder where a member put a link to a
  // stand-in for /etc in place of data.
  const fs::path other = dir_.path() / "other", etc = dir_.path() / "etc";
  ASSERT_EQ(accounts_.MakeGroupFolder(other), 0);
  fs::create_directories(etc);
  WriteFileBytes(etc / "shadow", "root:*:19000::::::\n");
  fs::permissions(etc / "shadow", fs::perms(0640));
  const std::vector<std::string> etc_before = modes(etc);
  ASSERT_EQ(AsUser(1, "ln -s '" + etc.string() + "' '" + (other / "data").string() + "'"), 0);
  const fs::path home = dir_.path() / "root", log = dir_.path() / "root.log";
  fs::create_directories(home);
  EXPECT_NE(std::system(("env -u XDG_DATA_HOME HOME='" + home.string() + "' XDG_CONFIG_HOME='" +
                         (home / ".config").string() + "' bash '" LAYOUT_SCRIPT "' '" + (home / "brevwin").string() +
                         "' --build '" BUILD_DIR "' --no-sample --shared-data '" + other.string() + "' > '" +
                         log.string() + "' 2>&1")
                            .c_str()),
            0);
  EXPECT_NE(ReadFileBytes(log).find((other / "data").string() + " is a link, which the layout does not follow"),
            std::string::npos)
      << ReadFileBytes(log);
  EXPECT_FALSE(fs::exists(etc / "install.ini")) << "nothing is written in root's folder";
  EXPECT_EQ(modes(etc), etc_before);
}

// Who else may write a folder is one answer for the layout and the engine:
// a folder the group may write whose group holds its user alone (a private
// group of one, as useradd makes it, and a umask of 002 gives) lets no one
// else put anything in it. What the user keeps private in a folder there is
// the user's own to share, and brevsharedfiles gives it to the group.
TEST_F(SharedDataFolder, AFolderOfTheUsersOwnGroupOnTheWayIsTheirsAsTheEngineJudgesIt) {
  const fs::path work = Home(0) / "work", data = work / "data";
  ASSERT_EQ(AsUser(0, "mkdir -m 2770 ~/work && mkdir -m 700 ~/work/data && install -m 600 /dev/null "
                      "~/work/data/plan.txt"),
            0);
  ASSERT_EQ(AsUser(0, "'" BUILD_DIR "/bin/brevsharedfiles' modes '" + data.string() + "' " +
                          std::to_string(accounts_.group_id()) + " > ~/layout.log 2>&1"),
            0)
      << Said(0);
  EXPECT_EQ(Said(0).find("is private to its owner"), std::string::npos) << Said(0);
  EXPECT_EQ(NotTheGroups(data), std::vector<std::string>{});
  struct stat st {};
  ASSERT_EQ(stat((data / "plan.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
}

// A folder that is not the group's is refused before anything is laid out,
// with what the administrator does about it.
TEST_F(SharedDataFolder, AFolderThatIsNotTheGroupsIsRefusedWithWhatItNeeds) {
  struct Case {
    const char* what;
    std::string make;  // the administrator's command, given the folder
    std::string said;
  };
  const Case cases[] = {
      {"the administrator's own", "mkdir -p \"$1\"", "is not a folder its users' group shares (2770): an administrator makes it one"},
      {"of a group the user is not in", "mkdir -p \"$1\" && chgrp " + users_[1] + " \"$1\" && chmod 2770 \"$1\"",
       users_[0] + " is not in the group " + users_[1] + " of the shared data folder"},
      {"one the user may not make", "", "may not make the shared data folder"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path shared = dir_.path() / ("folder" + std::to_string(++n)) / "brevwin";
    if (c.make.empty())
      fs::create_directories(shared.parent_path());
    else
      ASSERT_EQ(AsAdministrator("sh -c '" + c.make + "' make '" + shared.string() + "'"), 0);
    EXPECT_NE(Layout(0, shared), 0);
    EXPECT_NE(Said(0).find(c.said), std::string::npos) << Said(0);
    EXPECT_NE(Said(0).find(shared.string()), std::string::npos) << Said(0);
    EXPECT_FALSE(fs::exists(Prefix(0))) << "nothing is laid out";
  }
}

TEST_F(InstallLayout, RefusesWithoutAPrefixAndKeepsAFolderWhereALinkWouldGo) {
  EXPECT_NE(std::system(("bash '" LAYOUT_SCRIPT "' > '" + (dir_.path() / "log").string() + "' 2>&1").c_str()), 0);
  fs::create_directories(program_ / "data");
  std::ofstream(program_ / "data" / "own") << "x";
  ASSERT_EQ(RunScript("--no-sample"), 0) << ReadFileBytes(dir_.path() / "log");
  EXPECT_FALSE(fs::is_symlink(program_ / "data"));
  EXPECT_TRUE(fs::exists(program_ / "data" / "own"));
  EXPECT_NE(ReadFileBytes(dir_.path() / "log").find("not a link"), std::string::npos);
  EXPECT_FALSE(fs::exists(data_ / "data")) << "--no-sample creates no data";
}

TEST_F(InstallLayout, TheLauncherStartsInItsProgramFolderOnAManagedVirtualDisplayWhenThereIsNone) {
  const std::string start = "env -u DISPLAY -u WAYLAND_DISPLAY bash '" START_SCRIPT "' '" + prefix_.string() + "'";
  const std::string log = (dir_.path() / "log").string();
  EXPECT_NE(std::system((start + " > '" + log + "' 2>&1").c_str()), 0);
  EXPECT_NE(ReadFileBytes(log).find("no launcher"), std::string::npos);

  // A stand-in launcher that reports where and how it runs.
  fs::create_directories(program_);
  std::ofstream(program_ / "dovrane") << "#!/bin/sh\n"
                                         "echo \"display=$DISPLAY cwd=$(pwd) args=$*\"\n"
                                         "xdpyinfo >/dev/null 2>&1 && echo reachable\n"
                                         "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' && echo managed\n"
                                         "echo \"cookie=$XAUTHORITY mode=$(stat -c %a \"$XAUTHORITY\")\"\n"
                                         "XAUTHORITY=/dev/null xdpyinfo >/dev/null 2>&1 || echo 'no cookie, refused'\n"
                                         "exit 3\n";
  fs::permissions(program_ / "dovrane", fs::perms::owner_all);
  const int status = std::system((start + " -U CLERK > '" + log + "' 2>&1").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 3) << "the launcher's exit status comes back";
  const std::string out = ReadFileBytes(log);
  EXPECT_NE(out.find("virtual display"), std::string::npos) << out;
  EXPECT_NE(out.find("cwd=" + program_.string() + " args=-U CLERK"), std::string::npos) << out;
  EXPECT_NE(out.find("reachable"), std::string::npos) << out;
  EXPECT_NE(out.find("managed"), std::string::npos) << "a window manager gives windows their title bars\n" << out;
  // Only the user's own clients reach the display: its cookie is in a file
  // only they may read, which goes with the display.
  EXPECT_NE(out.find("no cookie, refused"), std::string::npos) << out;
  EXPECT_NE(out.find(" mode=600"), std::string::npos) << out;
  const size_t cookie_at = out.find("cookie=");
  ASSERT_NE(cookie_at, std::string::npos) << out;
  const std::string cookie = out.substr(cookie_at + 7, out.find(" mode=", cookie_at) - cookie_at - 7);
  EXPECT_FALSE(cookie.empty()) << out;
  EXPECT_FALSE(fs::exists(cookie)) << out;
  const size_t at = out.find("display=:");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string number = out.substr(at + 9, out.find(' ', at) - at - 9);
  EXPECT_FALSE(fs::exists("/tmp/.X" + number + "-lock")) << "the virtual display ends with the launcher";
}

// Whether the process runs (one that ended and waits for its parent counts
// as ended).
bool Running(pid_t pid) {
  const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t state = stat.rfind(") ");
  return state != std::string::npos && stat.compare(state + 2, 1, "Z") != 0;
}

// The stand-in launcher's last line: "shown" once the viewer shows on the
// virtual display, waiting as long as a loaded machine may take (60 s once
// ran out at ctest's full load); the cases' limit holds that wait and the
// display's start.
constexpr char kSayWhenTheViewerShows[] =
    "timeout 240 xdotool search --sync --onlyvisible --class brevpdfview >/dev/null && echo shown\n";

// A PDF viewer the programs opened is still showing when the launcher ends:
// it is closed before the virtual display stops, not broken off by it with
// "The X11 connection broke" on the terminal. The caller's Qt programs run
// offscreen, as tests' do: the viewer shows on the virtual display all the
// same.
TEST_F(InstallLayout, AViewerLeftOpenIsClosedBeforeTheVirtualDisplayStops) {
  fs::create_directories(program_);
  std::ofstream(program_ / "dovrane") << "#!/bin/sh\n"
                                         "'" BUILD_DIR "/bin/brevpdfview' &\n"
                                         "echo \"viewer=$!\"\n"
                                      << kSayWhenTheViewerShows;
  fs::permissions(program_ / "dovrane", fs::perms::owner_all);
  const fs::path log = dir_.path() / "log";
  EXPECT_EQ(std::system(("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen bash '" START_SCRIPT "' '" +
                         prefix_.string() + "' > '" + log.string() + "' 2>&1")
                            .c_str()),
            0)
      << ReadFileBytes(log);
  const std::string out = ReadFileBytes(log);
  ASSERT_NE(out.find("\nshown\n"), std::string::npos) << out;
  const std::size_t at = out.find("viewer=");
  ASSERT_NE(at, std::string::npos) << out;
  const pid_t viewer = static_cast<pid_t>(std::stol(out.substr(at + 7)));
  EXPECT_FALSE(Running(viewer)) << "the viewer ends before the script does";
  // Had it been broken off, it would say so as it ends.
  EXPECT_TRUE(brev::testsupport::WaitUntil([&] { return !Running(viewer); }, std::chrono::seconds(30)));
  if (Running(viewer)) kill(viewer, SIGKILL);
  EXPECT_EQ(ReadFileBytes(log).find("X11 connection broke"), std::string::npos) << ReadFileBytes(log);
}

}  // namespace

namespace {

// The desktop's opener leaves the viewer it chose as the child of a shell
// that waits for it, in the process group the opener leads (the programs
// start it so). Ending the viewer alone, the run command's stop would have
// that shell report it on the caller's terminal ("Terminated"); the stop
// ends the group, and the terminal stays clean.
TEST_F(InstallLayout, AViewerTheOpenerStartedEndsWithoutAWordOnTheTerminal) {
  // The shell leads a process group of its own (setsid makes it a session's
  // leader too), as the opener does, and runs the viewer in the foreground.
  fs::create_directories(program_);
  WriteFileBytes(program_ / "dovrane", std::string(R"(#!/bin/sh
setsid sh -c "'$VIEWER'; exit \$?" &
echo "opener=$!"
)") + kSayWhenTheViewerShows);
  fs::permissions(program_ / "dovrane", fs::perms::owner_all);
  const fs::path terminal = dir_.path() / "terminal";
  const std::string run = "VIEWER='" BUILD_DIR "/bin/brevpdfview' env -u DISPLAY -u WAYLAND_DISPLAY bash '" START_SCRIPT
                          "' '" + prefix_.string() + "' > '" + terminal.string() + "' 2>&1";
  EXPECT_EQ(std::system(run.c_str()), 0);
  std::string said = ReadFileBytes(terminal);
  ASSERT_NE(said.find("\nshown\n"), std::string::npos) << said;
  const std::size_t at = said.find("opener=");
  ASSERT_NE(at, std::string::npos) << said;
  const pid_t opener = static_cast<pid_t>(std::stol(said.substr(at + 7)));
  // The shell would report as it ends, after the script.
  EXPECT_TRUE(brev::testsupport::WaitUntil([&] { return !Running(opener); }, std::chrono::seconds(30)));
  if (Running(opener)) kill(-opener, SIGKILL);
  said = ReadFileBytes(terminal);
  EXPECT_EQ(said.find("Terminated"), std::string::npos) << said;
  EXPECT_EQ(said.find("still on the virtual display"), std::string::npos) << said;
}

}  // namespace
