/*
 * Checks named shared mappings and named events from the outside: through second handles opened by
 * name, through the files in the session folder, from a second thread and from a forked process.
 * Each test uses object names of its own, so no test depends on what another one left behind.
 */
#include "winmsg/named_objects.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "ipcstore/session.h"
#include "testsupport/wait.h"

namespace brev::winmsg {
namespace {

using Clock = std::chrono::steady_clock;

// Gives the path of the file behind an object, so that tests can look at it or change it: kind 'm'
// and name "LOOSE" give "m.LOOSE" in the session folder.
std::string ObjectFile(char kind, const std::string& name) {
  return ipcstore::SessionFolder() + "/" + kind + "." + name;
}

TEST(SharedMappingTest, OpenersShareTheMakersBytesAndTheNameGoesWithTheMaker) {
  auto made = SharedMapping::Create("TEST.MAPPING", 131072);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->size(), 131072u);
  struct stat st;
  ASSERT_EQ(stat(ObjectFile('m', "TEST.MAPPING").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  auto opened = SharedMapping::Open("TEST.MAPPING");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->size(), 131072u);
  // Ten bytes written through the maker's view must show in the opener's view with no further
  // call, which a private copy would not pass.
  std::memcpy(made->data(), "SHOWHITS|x", 10);
  EXPECT_EQ(std::string(opened->data(), 10), "SHOWHITS|x");

  made.reset();
  EXPECT_EQ(SharedMapping::Open("TEST.MAPPING"), nullptr);
  EXPECT_EQ(std::string(opened->data(), 8), "SHOWHITS");  // an opener keeps its view
}

TEST(SharedMappingTest, RefusesBadNamesMissingObjectsAndFilesOpenToOthers) {
  // Covers the empty name, a path separator, the parent folder, a space, a name of 101 characters
  // and a byte outside ASCII.
  for (const std::string& name : {std::string(), std::string("a/b"), std::string(".."), std::string("x y"),
                                  std::string(101, 'n'), std::string("caf\xe9")}) {
    EXPECT_EQ(SharedMapping::Create(name, 16), nullptr) << name;
  }
  EXPECT_EQ(SharedMapping::Open("NOBODY.MADE.THIS"), nullptr);
  EXPECT_EQ(SharedMapping::Create("ZERO", 0), nullptr);

  auto made = SharedMapping::Create("LOOSE", 16);
  ASSERT_NE(made, nullptr);
  // 0644 lets group and others read the file, unlike the 0600 that Create gives; Open must refuse
  // it although the name and size are still right.
  ASSERT_EQ(chmod(ObjectFile('m', "LOOSE").c_str(), 0644), 0);
  EXPECT_EQ(SharedMapping::Open("LOOSE"), nullptr);

  std::filesystem::create_symlink(ObjectFile('m', "LOOSE"), ObjectFile('m', "LINKED"));
  EXPECT_EQ(SharedMapping::Open("LINKED"), nullptr);
  std::filesystem::remove(ObjectFile('m', "LINKED"));
}

TEST(NamedEventTest, PulseReleasesOnlyHandlesMarkedBeforeIt) {
  auto event = NamedEvent::Create("TEST.PULSE", false);
  ASSERT_NE(event, nullptr);
  event->Pulse();  // nobody was there
  // This handle is opened after the first pulse, so that pulse does not count for it and the wait
  // runs out.
  auto late = NamedEvent::Open("TEST.PULSE");
  ASSERT_NE(late, nullptr);
  EXPECT_FALSE(late->Wait(30));

  // Opened before the work, pulsed before the wait begins: the wait still ends.
  auto early = NamedEvent::Open("TEST.PULSE");
  event->Pulse();
  EXPECT_TRUE(early->Wait(0));
  EXPECT_FALSE(early->Wait(20));  // a pulse is taken once, and leaves the event not signalled
  // Both pulses are counted, including the first, which released nobody.
  EXPECT_EQ(event->PulseCount(), 2u);
}

TEST(NamedEventTest, SetStaysUntilResetAndTimeOutsKeepTheirTime) {
  auto event = NamedEvent::Create("TEST.SET", true);
  ASSERT_NE(event, nullptr);
  auto opened = NamedEvent::Open("TEST.SET");
  EXPECT_TRUE(opened->Wait(0));
  // The second wait shows that a set event is not used up by a successful wait, unlike a pulse.
  EXPECT_TRUE(opened->Wait(0));
  event->Reset();
  auto start = Clock::now();
  EXPECT_FALSE(opened->Wait(80));
  auto waited = Clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(80));
  // The lower bound catches a wait that ends early; the upper one is wide so that a busy machine
  // does not fail the test.
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
}

TEST(NamedEventTest, APulseFromAnotherThreadEndsAServedWait) {
  auto event = NamedEvent::Create("TEST.THREAD", false);
  ASSERT_NE(event, nullptr);
  // Atomic because the waiting thread adds to it while the pulser thread reads it.
  std::atomic<int> served = 0;
  // The pulse comes once the wait has been served a few times (at once and
  // then every 10 ms or so).
  std::thread pulser([&served] {
    testsupport::WaitUntil([&served] { return served >= 3; }, std::chrono::seconds(5), std::chrono::milliseconds(1));
    NamedEvent::Open("TEST.THREAD")->Pulse();
  });
  bool came = event->Wait(5000, [&] { ++served; });
  pulser.join();
  EXPECT_TRUE(came);
  EXPECT_GE(served, 3);
}

TEST(NamedEventTest, AnotherProcessSharesTheAreaAndPulsesTheEvent) {
  auto area = SharedMapping::Create("TEST.CROSS.AREA", 4096);
  auto event = NamedEvent::Create("TEST.CROSS.EVENT", false);
  ASSERT_NE(area, nullptr);
  ASSERT_NE(event, nullptr);
  // Both objects exist before the fork, so the child can open them by name at once. The parent's
  // event handle is also older than the pulse, so the pulse counts even if it comes before the
  // wait.
  pid_t child = fork();
  if (child == 0) {
    auto peer_area = SharedMapping::Open("TEST.CROSS.AREA");
    auto peer_event = NamedEvent::Open("TEST.CROSS.EVENT");
    if (peer_area == nullptr || peer_event == nullptr) _exit(1);
    std::memcpy(peer_area->data(), "SUCCESS", 7);
    testsupport::PaceOnPurpose(std::chrono::milliseconds(50));
    peer_event->Pulse();
    peer_area.release();  // the child leaves without tearing down the parent's objects
    peer_event.release();
    // _exit skips destructors and exit handlers, so the child's inherited copies of the parent's
    // objects and the test framework's state are left alone.
    _exit(0);
  }
  ASSERT_GT(child, 0);
  EXPECT_TRUE(WaitServingMessages(*event, 5000));
  int status = 0;
  waitpid(child, &status, 0);
  // The raw status is 0 only for a normal exit with code 0; the child's _exit(1) would show here
  // as 256.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(area->data(), 7), "SUCCESS");
}

}  // namespace
}  // namespace brev::winmsg
