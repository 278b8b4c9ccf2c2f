// Running out of memory inside the record re-check: whichever allocation
// fails, index_check answers -1 and never a match or a miss.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "index_fixture.h"

namespace {
std::atomic<long> g_allocations_left{-1};  // -1: no limit
std::atomic<bool> g_refused{false};         // an allocation was refused
}

void* operator new(size_t size) {
  long left = g_allocations_left.load();
  while (left >= 0) {
    if (left == 0) {
      g_refused = true;
      throw std::bad_alloc();
    }
    if (g_allocations_left.compare_exchange_weak(left, left - 1)) break;
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The allocator above takes its memory from malloc.
void operator delete(void* p) noexcept { std::free(p); }  // NOLINT
void operator delete(void* p, size_t) noexcept { std::free(p); }

class OutOfMemory : public IndexTest {};

TEST_F(OutOfMemory, RecheckReportsMinusOneWhereverAllocationFails) {
  build({{1, 1, "City council minutes, 1.5 pages"}});
  index_option(0, 0, 0, 0);
  // Codes with a point make the re-check read the words one by one, the way
  // with the most allocations; the other record holds the words only inside
  // longer ones, so that it is read too.
  const std::string record = "\x02" "City council minutes, 1.5 pages";
  const std::string other = "\x02" "Councillors' degases notes, 2.5 pages";
  // "or" takes a failed left operand for true, and "not" turns a failed right
  // operand into a miss: a failure must become neither.
  struct Program {
    const char* name;
    const char* first;
    const char* second;
    short (*join)();
  };
  for (const Program& program : {Program{"gases OR council", "gases", "council", index_or},
                                 Program{"council NOT gases", "council", "gases", index_not}}) {
    index_start(10);
    ASSERT_EQ(search(program.first, 1), 0);
    ASSERT_EQ(search(program.second, 1), 0);
    ASSERT_EQ(program.join(), 0);
    std::string text = record;
    ASSERT_EQ(index_check(text.data()), 1) << program.name;
    text = other;
    ASSERT_EQ(index_check(text.data()), 0) << program.name;

    int failures = 0;
    for (long limit = 0; limit < 200; ++limit) {
      for (const std::string& source : {record, other}) {
        text = source;
        g_refused = false;
        g_allocations_left = limit;
        const short rc = index_check(text.data());
        g_allocations_left = -1;
        const bool ran_out = g_refused;
        if (ran_out) {
          ++failures;
          EXPECT_EQ(rc, -1) << program.name << ", limit " << limit;
        } else {
          EXPECT_EQ(rc, source == record ? 1 : 0) << program.name << ", limit " << limit;
        }
      }
    }
    EXPECT_GT(failures, 4) << "the limits reach several allocations of the re-check";
  }
}
