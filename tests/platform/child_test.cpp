// Work in a forked child: only a child that returns non-zero counts as a
// success, however else it ends, and nothing it prints reaches the parent.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/child_process.h"
#include "platform/posix.h"

namespace {

// Fork gives the child its own copy of memory, so the write in SetsAGlobal is lost with the child
// and the parent still reads 0 here.
FLAG g_fSetByWork = 0;

FLAG ReturnsArgument(void* p) { return *static_cast<FLAG*>(p); }
FLAG Crashes(void*) {
  raise(SIGSEGV);
  return 1;
}
FLAG Aborts(void*) { std::abort(); }
// pause returns once a signal handler has run, so the loop keeps the child hanging until it is
// killed.
FLAG Hangs(void*) {
  for (;;) pause();
}
FLAG Prints(void*) {
  std::printf("out of the child\n");
  std::fflush(stdout);
  std::fprintf(stderr, "error of the child\n");
  return 1;
}
FLAG SetsAGlobal(void*) {
  g_fSetByWork = 1;
  return 1;
}

TEST(RunInChildProcess, OnlyAReturnedSuccessCounts) {
  FLAG fYes = 1, fNo = 0;
  const struct {
    const char* szName;
    CHILD_PROCESS_WORK pfnWork;
    void* pArgument;
    FLAG fExpected;
  } rgCases[] = {
      {"returns 1", ReturnsArgument, &fYes, 1},
      {"returns 0", ReturnsArgument, &fNo, 0},
      {"crashes", Crashes, nullptr, 0},
      {"aborts", Aborts, nullptr, 0},
      {"prints", Prints, nullptr, 1},
      {"sets a global", SetsAGlobal, nullptr, 1},
  };
  for (const auto& c : rgCases) {
    EXPECT_EQ(SystemRunInChildProcess(c.pfnWork, c.pArgument, 20000), c.fExpected) << c.szName;
  }
  EXPECT_EQ(g_fSetByWork, 0u) << "the work ran in the parent";
}

TEST(RunInChildProcess, AHangingChildIsKilledAtTheTimeOut) {
  const auto t0 = std::chrono::steady_clock::now();
  // Hangs never returns, so the call can only come back through its time-out; the bound of 15
  // seconds leaves room for a loaded machine.
  EXPECT_EQ(SystemRunInChildProcess(Hangs, nullptr, 200), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(15));
}

TEST(RunInChildProcess, TheChildsOutputGoesNowhere) {
  // The outer child plays the parent, with its output caught in files. Since stdout is then a
  // file, "parent before" can still sit in the stdio buffer at the inner fork; a copy of it
  // flushed into the same file would appear as a second line and fail the exact comparison.
  const CHILD_RESULT r = RunInChild([] {
    std::printf("parent before\n");
    SystemRunInChildProcess(Prints, nullptr, 20000);
    SystemRunInChildProcess(Crashes, nullptr, 20000);
    std::printf("parent after\n");
  });
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.sStdout, "parent before\nparent after\n");
  EXPECT_EQ(r.sStderr, "");
}

}  // namespace
