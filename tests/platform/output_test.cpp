/*
 * Checks where the three printers send their text, when the log reaches the disk and how the
 * process exit flushes and reports its status. The bodies run in forked children, which set
 * g_pLogFile for themselves, so the parent's log pointer stays as it was. The parent then compares
 * the captured standard output and error with the log file, which it reads by path after the child
 * has ended.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/child_process.h"
#include "platform/posix.h"

namespace {

enum class Printer { kTrace, kTraceError, kLogPrintf };

// The text goes through "%s" so that a test string is data and never a format.
void Print(Printer printer, const char* szText) {
  switch (printer) {
    case Printer::kTrace: Trace("%s", szText); break;
    case Printer::kTraceError: TraceError("%s", szText); break;
    case Printer::kLogPrintf: LogPrintf("%s", szText); break;
  }
}

// One row states where a printer's text must appear. The log file is a target of all three, so it
// has no column of its own.
struct PrinterCase {
  const char* szName;
  Printer printer;
  bool fStdout;
  bool fStderr;
  bool fLogFlushed;  // on disk right after the call, before any exit
};

const PrinterCase kPrinters[] = {
    {"Trace", Printer::kTrace, true, false, false},
    {"TraceError", Printer::kTraceError, false, true, true},
    {"LogPrintf", Printer::kLogPrintf, false, false, true},
};

// Each printer reaches its targets, and those that flush the log have put
// the text on disk before the process ends.
TEST(PrinterTest, TargetsAndLogFlushing) {
  for (const PrinterCase& c : kPrinters) {
    SCOPED_TRACE(c.szName);
    TempDirectory dir;
    std::string sLog = dir / "test.log";
    std::string sSnapshot = dir / "snapshot";
    CHILD_RESULT r = RunInChild([&] {
      g_pLogFile = std::fopen(sLog.c_str(), "wb+");
      // A distinct status keeps a failed set-up apart from the expected exit status of 0.
      if (!g_pLogFile) _exit(125);
      Print(c.printer, "line one\n");
      // What the log holds on disk now, read through a second stream.
      std::filesystem::copy_file(sLog, sSnapshot);
      // The snapshot has to be taken before this call, because the exit flushes the log and would
      // hide a printer that had left its text in the buffer.
      SystemExitProcess(0);
    });
    ASSERT_TRUE(r.fExited);
    EXPECT_EQ(r.iStatus, 0);
    EXPECT_EQ(r.sStdout, c.fStdout ? "line one\n" : "");
    EXPECT_EQ(r.sStderr, c.fStderr ? "line one\n" : "");
    EXPECT_EQ(ReadWholeFile(sLog), "line one\n") << "exit did not flush the log";
    // For Trace nothing is asked of the snapshot: its text may or may not be on disk before the
    // exit.
    if (c.fLogFlushed) {
      EXPECT_EQ(ReadWholeFile(sSnapshot), "line one\n");
    }
  }
}

TEST(PrinterTest, WithoutLogOnlyTheConsoleIsWritten) {
  for (const PrinterCase& c : kPrinters) {
    SCOPED_TRACE(c.szName);
    // The body returns without an exit call, so RunInChild flushes the standard streams and ends
    // the child.
    CHILD_RESULT r = RunInChild([&] {
      g_pLogFile = nullptr;
      Print(c.printer, "no log\n");
    });
    ASSERT_TRUE(r.fExited);
    EXPECT_EQ(r.sStdout, c.fStdout ? "no log\n" : "");
    EXPECT_EQ(r.sStderr, c.fStderr ? "no log\n" : "");
  }
}

TEST(PrinterTest, LongTextIsCutTo8191Characters) {
  // The text is 1809 characters over the limit. With a single repeated letter, the comparison
  // comes down to the length that was kept.
  const std::string sLong(10000, 'x');
  for (const PrinterCase& c : kPrinters) {
    SCOPED_TRACE(c.szName);
    TempDirectory dir;
    std::string sLog = dir / "test.log";
    CHILD_RESULT r = RunInChild([&] {
      g_pLogFile = std::fopen(sLog.c_str(), "wb+");
      if (!g_pLogFile) _exit(125);
      Print(c.printer, sLong.c_str());
      SystemExitProcess(0);
    });
    ASSERT_TRUE(r.fExited);
    EXPECT_EQ(ReadWholeFile(sLog), sLong.substr(0, 8191));
    if (c.fStdout) {
      EXPECT_EQ(r.sStdout, sLong.substr(0, 8191));
    }
    if (c.fStderr) {
      EXPECT_EQ(r.sStderr, sLong.substr(0, 8191));
    }
  }
}

// An echoed user line may hold '%': it must not be formatted a second time.
TEST(PrinterTest, PercentInFormattedTextIsPrintedUnchanged) {
  // Formatted again, the "%s" and "%d" would read arguments that were not passed and "%n" would
  // write through one.
  CHILD_RESULT r = RunInChild([] {
    Trace("echo: %s\n", "100% sure %s %d %n");
    TraceError("%d%%\n", 50);
  });
  ASSERT_TRUE(r.fExited);
  EXPECT_EQ(r.sStdout, "echo: 100% sure %s %d %n\n");
  EXPECT_EQ(r.sStderr, "50%\n");
}

TEST(ExitTest, FlushesAndEndsWithTheStatus) {
  const struct {
    int iStatus;
    int iExpected;
  } kCases[] = {{0, 0}, {3, 3}, {-1, 255}};
  // The parent sees only the low eight bits of an exit status, so -1 arrives as 255.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.iStatus);
    TempDirectory dir;
    std::string sLog = dir / "test.log";
    CHILD_RESULT r = RunInChild([&] {
      g_pLogFile = std::fopen(sLog.c_str(), "wb+");
      if (!g_pLogFile) _exit(125);
      // Full buffering holds back the 15 bytes of "logged\nbuffered", far below 4096, unless
      // something flushes them. Otherwise the last piece could reach the file without the exit's
      // help.
      std::setvbuf(stdout, nullptr, _IOFBF, 4096);
      Trace("logged\n");
      std::fputs("buffered", stdout);  // not flushed by anyone but the exit
      SystemExitProcess(c.iStatus);
    });
    ASSERT_TRUE(r.fExited);
    EXPECT_EQ(r.iStatus, c.iExpected);
    EXPECT_EQ(r.sStdout, "logged\nbuffered");
    EXPECT_EQ(ReadWholeFile(sLog), "logged\n");
  }
}

}  // namespace
