/*
 * Checks the text, the order and the ending of a panic report. Panic ends the process, so it runs
 * in forked children that first install their hooks, and the parent compares what they left on
 * standard error and in the log. The report is a heading with the code and four values, the
 * location, the banner hook's text, a dashed separator and an extra that depends on the code. The
 * last tests make panics collide, from inside a hook and from two threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "platform/posix.h"

namespace {

const std::string kSeparator = std::string(64, '-') + "\n";

void BannerHook() { TraceError("BANNER\n"); }
// Both hooks print through TraceError, so their text lands on standard error and in the log, in
// sequence with the report around it.
void DumpHook(std::uintptr_t uPosition, std::uintptr_t uMove) {
  TraceError("DUMP %lx %lx\n", static_cast<unsigned long>(uPosition), static_cast<unsigned long>(uMove));
}

TEST(PanicTest, Code11ReportsFileNameAndEndsWithMinusOne) {
  TempDirectory dir;
  std::string sLog = dir / "test.log";
  // The child is a fork: these texts have the same addresses there.
  static const char kWhat[] = "Bad DNA file";
  static const char kFile[] = "missing.dna";
  static const char kMode[] = "read";
  CHILD_RESULT r = RunInChild([&] {
    g_pLogFile = std::fopen(sLog.c_str(), "wb+");
    SystemSetPanicHooks(&BannerHook, &DumpHook);
    // Code 11 appears as 0xb in the heading. The heading shows the strings as pointer values; the
    // second one, the file name, is printed again as text after the separator.
    Panic(11, kWhat, kFile, kMode, 0, "main", 42);
  });
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.iStatus, 255);
  char szFirst[256];
  std::snprintf(szFirst, sizeof(szFirst), "Vantrel PANIC 0xb (%p, %p, %p, (nil))\nLocation: main at line 42\n\n",
                static_cast<const void*>(kWhat), static_cast<const void*>(kFile), static_cast<const void*>(kMode));
  EXPECT_EQ(r.sStderr, std::string(szFirst) + "BANNER\n" + kSeparator + "missing.dna\n");
  // The process ends inside Panic, so equality also shows that the log was flushed before the end.
  EXPECT_EQ(ReadWholeFile(sLog), r.sStderr) << "the log must hold the whole report";
}

// fHooks installs both hooks or neither.
struct PanicCase {
  ULONG uCode;
  bool fHooks;
  const char* szExtra;  // what follows the separator
};

// With hooks installed, codes 1 and 6 get a dump while 2 and 4 get just the banner. The distinct
// values 0x1234 and 0x5678 show that the dump hook receives the first two panic values in that
// order.
TEST(PanicTest, ExtrasDependOnCodeAndHooks) {
  const PanicCase kCases[] = {
      {1, true, "DUMP 1234 5678\n"},
      {6, true, "DUMP 1234 5678\n"},
      {2, true, ""},
      {4, true, ""},
      {1, false, ""},  // no dump hook: nothing to dump with
      {3, false, ""},
  };
  for (const PanicCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "code " << c.uCode << (c.fHooks ? " with hooks" : ""));
    CHILD_RESULT r = RunInChild([&] {
      // The hooks are set in the child's copy of memory, so no case inherits them from the one
      // before.
      SystemSetPanicHooks(c.fHooks ? &BannerHook : nullptr, c.fHooks ? &DumpHook : nullptr);
      Panic(c.uCode, 0x1234, 0x5678, 0, 0, "board", 7);
    });
    ASSERT_TRUE(r.fExited);
    EXPECT_EQ(r.iStatus, 255);
    char szFirst[128];
    std::snprintf(szFirst, sizeof(szFirst),
                  "Vantrel PANIC 0x%x (0x1234, 0x5678, (nil), (nil))\nLocation: board at line 7\n\n", c.uCode);
    EXPECT_EQ(r.sStderr, std::string(szFirst) + (c.fHooks ? "BANNER\n" : "") + kSeparator + c.szExtra);
  }
}

// A hook that panics again must not restart the report for ever.
void PanickingBanner() { Panic(9, 0, 0, 0, 0, "main", 2); }

TEST(PanicTest, PanicInsideAPanicEndsAtOnce) {
  CHILD_RESULT r = RunInChild([] {
    SystemSetPanicHooks(&PanickingBanner, nullptr);
    Panic(4, 0, 0, 0, 0, "eval", 1);
  }, 10);
  ASSERT_FALSE(r.fTimedOut);
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.iStatus, 255);
  // The outer panic prints its heading before it calls the hook, so one heading is expected. The
  // inner code 9 must end the process without adding a second.
  EXPECT_EQ(CountOccurrences(r.sStderr, "Vantrel PANIC"), 1) << r.sStderr;
}

// Two threads that fail at the same moment give one whole report.
TEST(PanicTest, TwoThreadsGiveOneReport) {
  // A race may not show in a single run, so it is tried five times with a new process each time.
  for (int iRound = 0; iRound < 5; iRound++) {
    CHILD_RESULT r = RunInChild([] {
      SystemSetPanicHooks(&BannerHook, nullptr);
      std::atomic<int> iReady{0};
      std::atomic<bool> fGo{false};
      // Each thread reports that it is running and then spins until fGo. Without this gate the
      // first thread could finish its panic before the second had even started.
      auto fnPanic = [&](ULONG uCode) {
        iReady++;
        while (!fGo.load()) {
        }
        // The code doubles as the line number. Either thread may win, so the checks below count
        // the parts of the report and do not ask which code it shows.
        Panic(uCode, 0, 0, 0, 0, "split", uCode);
      };
      std::thread a(fnPanic, 4u);
      std::thread b(fnPanic, 5u);
      while (iReady.load() < 2) {
      }
      fGo = true;
      a.join();  // never returns: the panic ends the process
      b.join();
    }, 10);
    ASSERT_FALSE(r.fTimedOut);
    ASSERT_TRUE(r.fExited);
    EXPECT_EQ(r.iStatus, 255);
    EXPECT_EQ(CountOccurrences(r.sStderr, "Vantrel PANIC"), 1) << r.sStderr;
    EXPECT_EQ(CountOccurrences(r.sStderr, "BANNER\n"), 1) << r.sStderr;
    EXPECT_EQ(CountOccurrences(r.sStderr, kSeparator), 1) << r.sStderr;
  }
}

}  // namespace
