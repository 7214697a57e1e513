// The engine with helper threads, driven through pipes: quit at varying
// moments, also in the middle of a search or an analysis, ends with status
// 0 after every helper has said it is ending.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "session_driver.h"

namespace {

using session_test::EngineSession;

struct QUIT_CASE {
  const char* szName;
  std::vector<std::string> lines;  // sent before the quit
  bool fSearching;                 // a thinking line comes before the quit
};

const QUIT_CASE g_QuitCases[] = {
    {"WhileIdle", {}, false},
    {"AfterAMove", {"xboard", "new", "e2e4"}, false},
    {"DuringASearch", {"new", "sd 30", "go"}, true},
    {"DuringAnAnalysis", {"analyze"}, true},
};

// A thinking line: depth, score, time, nodes and the variation.
bool IsThinkingLine(const std::string& s) {
  std::size_t u = s.find_first_not_of(' ');
  return u != std::string::npos && std::isdigit(static_cast<unsigned char>(s[u])) &&
         s.find("  ", u) != std::string::npos;
}

TEST(ParallelSessionTest, QuitEndsEveryHelperAndExitsWithZero) {
  constexpr int kRuns = 12;
  for (const QUIT_CASE& c : g_QuitCases) {
    for (int iRun = 0; iRun < kRuns; iRun++) {
      SCOPED_TRACE(std::string(c.szName) + ", run " + std::to_string(iRun));
      EngineSession e({"--cpus", "4", "--logfile", "-"});
      ASSERT_TRUE(e.Started());
      for (const std::string& s : c.lines) e.Send(s);
      if (c.fSearching) {
        e.WaitFor(IsThinkingLine);
        ASSERT_TRUE(e.matched());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(iRun * 7 % 50));
      e.Send("quit");
      std::vector<std::string> rest;
      EXPECT_EQ(e.WaitForExit(&rest), 0);
      int iEnded = 0;
      for (const std::string& s : rest) iEnded += s == "HELPER THREAD: thread terminating.";
      EXPECT_EQ(iEnded, 3);
    }
  }
}

}  // namespace
