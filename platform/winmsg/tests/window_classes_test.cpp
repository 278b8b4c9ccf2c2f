/*
 * Exercises named window classes inside one process: registration, creation through a class,
 * reparenting, destruction and subclassing. NotingClass supplies a class procedure that records
 * what its windows are told, and the tests compare that record with what the winmsg calls answer.
 * The procedure points back to a NotingClass local to the test, so each test ends by unregistering
 * its class while that object still exists.
 */
#include "winmsg/window_classes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace brev::winmsg {
namespace {

struct Record {
  int32_t kind;
  const char* text;
};

// A class whose procedure notes what each of its windows was told.
struct NotingClass {
  std::vector<uint32_t> messages;
  std::vector<HWND> destroyed;
  int32_t created_kind = 0;
  // The answer to WM_CREATE: 0 lets the window be made, -1 refuses it.
  intptr_t create_answer = 0;

  bool Register(const char* name) {
    // The lambda keeps this object's address, so the object must stay in place for as long as the
    // class is registered.
    return RegisterClass({name, [this](const Message& m) -> intptr_t {
                            messages.push_back(m.msg);
                            if (m.msg == WM_CREATE) {
                              // Creation without a record arrives with lParam 0, which must not be
                              // dereferenced.
                              if (m.lParam != 0) created_kind = reinterpret_cast<const Record*>(m.lParam)->kind;
                              return create_answer;
                            }
                            if (m.msg == WM_DESTROY) destroyed.push_back(m.hwnd);
                            if (m.msg == 5000) return 7;
                            return DefWindowProc(m);
                          }});
  }
};

TEST(WindowClasses, AWindowOfAClassGetsItsCreationRecordAndIsToldWhenItGoes) {
  NotingClass noting;
  ASSERT_TRUE(noting.Register("Noting.Class"));
  // Class names are compared without regard to case, so this is a duplicate. It is refused and the
  // first procedure stays in force, as the 7 answered further down shows.
  EXPECT_FALSE(RegisterClass({"NOTING.CLASS", [](const Message&) -> intptr_t { return 0; }}));
  EXPECT_TRUE(IsClassRegistered("noting.class"));

  const HWND parent = RegisterWindow({"Holder", "", 0, nullptr, {}});
  ASSERT_NE(parent, 0);
  const Record record{2, "text"};
  const HWND child = CreateWindow("noting.class", "", parent, &record);
  ASSERT_NE(child, 0);
  EXPECT_EQ(noting.created_kind, 2);
  EXPECT_EQ(GetClassName(child), "Noting.Class");
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetParent(parent), 0);
  EXPECT_EQ(SendMessage(child, 5000, 0, 0), 7);

  const HWND other = RegisterWindow({"Other", "", 0, nullptr, {}});
  // SetParent answers the parent it replaces, and 0 when the window no longer exists.
  EXPECT_EQ(SetParent(child, other), parent);
  EXPECT_EQ(GetParent(child), other);

  EXPECT_TRUE(DestroyWindow(child));
  EXPECT_EQ(noting.destroyed, std::vector<HWND>{child});
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(GetParent(child), 0);
  EXPECT_EQ(SetParent(child, parent), 0);
  // A window registered without a class is not told.
  EXPECT_TRUE(DestroyWindow(other));
  EXPECT_EQ(noting.destroyed.size(), 1U);
  DestroyWindow(parent);
  EXPECT_TRUE(UnregisterClass("Noting.Class"));
  EXPECT_FALSE(UnregisterClass("Noting.Class"));
}

TEST(WindowClasses, ARefusedCreationOrAnUnknownClassMakesNoWindow) {
  NotingClass noting;
  noting.create_answer = -1;
  ASSERT_TRUE(noting.Register("Refusing.Class"));
  const std::vector<HWND> before = ChildWindows(0);
  EXPECT_EQ(CreateWindow("Refusing.Class", "", 0, nullptr), 0);
  // The whole list is compared, so this also shows that a refused window gets no WM_DESTROY.
  EXPECT_EQ(noting.messages, std::vector<uint32_t>{WM_CREATE});
  EXPECT_EQ(ChildWindows(0).size(), before.size());
  EXPECT_EQ(CreateWindow("No.Such.Class", "", 0, nullptr), 0);
  UnregisterClass("Refusing.Class");
}

TEST(WindowClasses, ASubclassSeesMessagesFirstAndPassesTheRestOn) {
  NotingClass noting;
  ASSERT_TRUE(noting.Register("Base.Class"));
  const HWND hwnd = CreateWindow("Base.Class", "", 0, nullptr);
  ASSERT_NE(hwnd, 0);
  std::vector<uint32_t> seen;
  WindowProc previous;
  // The lambda holds previous by reference because it is assigned only when SubclassWindow
  // returns; a copy would stay empty.
  previous = SubclassWindow(hwnd, [&](const Message& m) -> intptr_t {
    seen.push_back(m.msg);
    if (m.msg == 6000) return 9;
    return CallWindowProc(previous, m);
  });
  ASSERT_TRUE(previous);
  EXPECT_EQ(SendMessage(hwnd, 6000, 0, 0), 9);
  EXPECT_EQ(SendMessage(hwnd, 5000, 0, 0), 7);
  // 6000 stops in the subclass, while 5000 goes on to NotingClass, whose procedure answers 7.
  EXPECT_EQ(seen, (std::vector<uint32_t>{6000, 5000}));
  EXPECT_EQ(noting.messages.back(), 5000U);
  // Without a previous procedure the default handling answers.
  EXPECT_EQ(CallWindowProc(WindowProc(), Message{hwnd, 6001, 0, 0, {}}), 0);
  EXPECT_FALSE(SubclassWindow(0x7FFF0001, [](const Message&) -> intptr_t { return 0; }));
  DestroyWindow(hwnd);
  UnregisterClass("Base.Class");
}

}  // namespace
}  // namespace brev::winmsg
