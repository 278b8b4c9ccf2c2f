// The bad-input round: rules files, messages and store files cut short or
// with flipped bits, and stores handing out overlong texts. Each case runs
// in a child process that indexes and opens every document it finds; it
// must end normally within a minute.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>

#include "source_round_fixture.h"
#include "testsupport/wait.h"

namespace brev::engine {
namespace {
namespace fs = std::filesystem;

class BadInputRoundTest : public testing::SourceRoundFixture {
 protected:
  std::string Read(const std::string& relative) {
    std::ifstream in(root_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Cut(const std::string& relative) {
    const std::string bytes = Read(relative);
    std::ofstream(root_ / relative, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
  }
  void Flip(const std::string& relative, unsigned seed) {
    std::string bytes = Read(relative);
    std::mt19937 random(seed);
    for (int i = 0; i < 1 + static_cast<int>(bytes.size() / 64) && !bytes.empty(); ++i)
      bytes[random() % bytes.size()] ^= static_cast<char>(1u << (random() % 8));
    std::ofstream(root_ / relative, std::ios::binary | std::ios::trunc) << bytes;
  }

  // Indexes, then opens and reads every catalogued document.
  void Index_And_Read_Everything() {
    Command("CREATE");
    Open_Database_Worker("D:\\IDX", false);
    if (Aborted()) return;
    for (const auto& [number, name] : Catalogue()) Whole_Text(name);
  }

  // 0 when the child ended normally with 0 within a minute: a child that
  // hangs never ends, and one that merely waits for the processor on a
  // loaded machine (a second of work took more than five there) is no hang.
  int Run_In_Child(const std::function<void()>& arrange) {
    const pid_t child = fork();
    if (child == 0) {
      arrange();
      Index_And_Read_Everything();
      _exit(0);
    }
    int status = 0;
    if (!testsupport::WaitUntil([&] { return waitpid(child, &status, WNOHANG) != 0; }, std::chrono::seconds(60),
                                std::chrono::milliseconds(20))) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

TEST_F(BadInputRoundTest, DamagedRulesMessagesAndStoresNeverCrashOrHang) {
  const std::string message = "MAIL/cur/1700000002.M2P2.host:2,S";
  const std::string long_text(20000, 'x');
  const struct {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"rules files cut", [&] { for (const char* f : {"IDX/TARQ.MAL", "IDX/TARQ.NOT", "IDX/TARQ.ACT", "IDX/TARQ.DMS"}) Cut(f); }},
      {"rules files flipped", [&] { for (const char* f : {"IDX/TARQ.MAL", "IDX/TARQ.NOT", "IDX/TARQ.ACT", "IDX/TARQ.DMS"}) Flip(f, 7); }},
      {"bad rules values",
       [&] {
         Write("IDX/TARQ.NOT", "[NotesRule0]\r\nNSFfilescount=99999999\r\nNSFfile0=D:\\NOTES\\A.NSF\r\nNSFfile5=\\\\..\\..\r\n"
                               "[NotesRule1]\r\nNSFfilescount=-4\r\n");
         Write("IDX/TARQ.ACT", "[D:\\ACT\\C.ADB]\r\nFields=4 x -1 99999999999 26 26 26\r\nPW=\"\x01\x02\"\r\n");
         Write("IDX/TARQ.MAL", "STORE = D:\\MAIL\r\nSTORE Box = \r\nSTORE Box = D:\\MAIL\r\nSTORE Box = D:\\MAIL\r\n");
       }},
      {"message cut", [&] { Cut(message); }},
      {"message flipped", [&] { Flip(message, 11); }},
      {"message with overlong names",
       [&] {
         Write(message, "Subject: " + long_text + "\r\nContent-Type: multipart/mixed; boundary=\"M\"\r\n\r\n--M\r\n"
                        "Content-Disposition: attachment; filename=\"" + long_text + ".txt\"\r\n\r\nbody\r\n--M--\r\n");
       }},
      {"store files cut", [&] { Cut("NOTES/A.NSF"); Cut("ACT/C.ADB"); }},
      {"store files flipped", [&] { Flip("NOTES/A.NSF", 3); Flip("ACT/C.ADB", 5); }},
      {"stores with overlong texts",
       [&] {
         const std::string big = "'" + long_text + "'";
         testing::Run_Sql(root_ / "NOTES" / "A.NSF",
                          ("INSERT INTO fields VALUES (1, 'Subject', " + big + "); UPDATE notes SET unid = " + big +
                           "; INSERT INTO notes VALUES (2, 'U2', 0, " + big + ")").c_str());
         Write("IDX/TARQ.NOT", "[Options]\r\nWithUNIDs=1\r\n[NotesRule0]\r\nDocTitle=Subject\r\nNSFfilescount=1\r\n"
                               "NSFfile0=D:\\NOTES\\A.NSF\r\n");
         testing::Run_Sql(root_ / "ACT" / "C.ADB",
                          ("UPDATE fields SET label = " + big + "; UPDATE contact_values SET value = " + big +
                           "; INSERT INTO contact_values VALUES ('K1', 26, 1, " + big + "); INSERT INTO history VALUES "
                           "('K1', 1, " + big + ", 'x', " + big + ", " + big + ")").c_str());
         testing::Run_Sql(root_ / "ACT" / "C.ADB", ("INSERT INTO contacts VALUES (" + big + ")").c_str());
       }},
  };
  for (const auto& c : cases) {
    Write_Sources();
    EXPECT_EQ(Run_In_Child(c.arrange), 0) << c.what;
  }
}

}  // namespace
}  // namespace brev::engine
