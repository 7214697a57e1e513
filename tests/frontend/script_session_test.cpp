// Test scripts run by the real engine: a quit inside a script, and a
// script whose command was the last line of standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "session_driver.h"
#include "startup_run.h"

namespace {

using session_test::Contains;
using session_test::EngineSession;
using session_test::StartsWith;
using startup_test::ScratchDir;
using startup_test::WriteFile;

// Each test writes a script into a scratch directory, starts an engine process and sends it the
// script command over the pipe, then compares the collected output lines. The sessions end in
// different ways: a quit inside the script, closed input, or a quit sent after the last histogram
// row. HasPrefix serves lines that end in a timing or in stars.
bool HasPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& l : lines) {
    if (StartsWith(l, prefix)) return true;
  }
  return false;
}

TEST(ScriptSessionTest, AQuitLineEndsTheScriptAfterItsStatistics) {
  ScratchDir dir;
  const std::string path = (dir / "q.txt").string();
  WriteFile(path, "perft 1\nquit\nperft 2\n");
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("script " + path);
  std::vector<std::string> rest;
  EXPECT_EQ(e.WaitForExit(&rest), 0);
  EXPECT_TRUE(Contains(rest, "1. 20 nodes, 1 generate."));
  EXPECT_TRUE(Contains(rest, "SCRIPT> quit"));
  EXPECT_TRUE(Contains(rest, "TEST SCRIPT execution complete.  Final statistics:"));
  // The second perft stands after the quit, so its result line would show that the script had read
  // on.
  EXPECT_FALSE(Contains(rest, "2. 400 nodes, 22 generates."));
}

TEST(ScriptSessionTest, AScriptStartedAtTheEndOfInputRunsToItsEnd) {
  ScratchDir dir;
  const std::string path = (dir / "s.txt").string();
  WriteFile(path, "perft 1\nperft 2; solution e4\nsolution\n");
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("script " + path);
  // The script holds no quit, so the engine has to finish it first and then exit on the closed
  // input.
  e.CloseInput();
  std::vector<std::string> rest;
  EXPECT_EQ(e.WaitForExit(&rest), 0);
  EXPECT_TRUE(Contains(rest, "2. 400 nodes, 22 generates."));
  EXPECT_TRUE(Contains(rest, "There is 1 solution move set:"));
  EXPECT_TRUE(Contains(rest, "    e4"));
  EXPECT_TRUE(HasPrefix(rest, "    script time         : "));
}

// A script from the first n problems of an EPD suite ("FEN bm moves; id
// "name";"): position, id, solution moves, then go.
std::string EpdToScript(const std::string& path, int n) {
  std::ifstream in(path);
  std::string script;
  for (std::string line; n > 0 && std::getline(in, line); n--) {
    const std::size_t uBm = line.find(" bm ");
    const std::size_t uSemi = line.find(';', uBm);
    const std::size_t uId = line.find("id \"");
    // A line lacking one of the three marks is skipped but still uses up one of the n, because
    // continue runs the n-- too.
    if (uBm == std::string::npos || uSemi == std::string::npos || uId == std::string::npos) continue;
    // EPD stops before the two move counters of a full FEN, so 0 and 1 are added.
    script += "setboard " + line.substr(0, uBm) + " 0 1\n";
    script += "id " + line.substr(uId + 4, line.find('"', uId + 4) - uId - 4) + "\n";
    // The 4 skips " bm "; two moves before the semicolon become two solution lines.
    std::istringstream moves(line.substr(uBm + 4, uSemi - uBm - 4));
    for (std::string mv; moves >> mv;) script += "solution " + mv + "\n";
    script += "go\n";
  }
  return script;
}

TEST(ScriptSessionTest, AScriptOfSuiteProblemsScoresEachAndEndsWithTheHistogram) {
  const std::string epd = std::string(VANTREL_DATA_DIR) + "/wac.epd";
  if (!std::filesystem::exists(epd)) GTEST_SKIP() << "no " << epd;
  ScratchDir dir;
  const std::string path = (dir / "wac.txt").string();
  WriteFile(path, "st 1\nnopost\n" + EpdToScript(epd, 4));
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("script " + path);
  // The script has no quit, so its last histogram row serves as the end mark.
  std::vector<std::string> lines =
      e.WaitFor([](const std::string& s) { return StartsWith(s, " 0.9 ..  1.0: "); }, 60000);
  ASSERT_TRUE(e.matched());
  int nSolved = 0, nMissed = 0;
  for (const std::string& l : lines) {
    nSolved += StartsWith(l, "Problem WAC.00") && l.find(" solved in ") != std::string::npos;
    nMissed += StartsWith(l, ">>>>> Problem WAC.00");
  }
  // A problem is reported in one form or the other, so the sum shows that all four were scored,
  // however many the engine solved.
  EXPECT_EQ(nSolved + nMissed, 4);
  EXPECT_TRUE(Contains(lines, "Current suite score: " + std::to_string(nSolved) + " correct of 4 problems."));
  EXPECT_TRUE(Contains(lines, "    correct solutions   : " + std::to_string(nSolved)));
  EXPECT_TRUE(Contains(lines, "    total problems      : 4"));
  // Buckets of an eighth of the second each, the last one open-ended.
  const char* const kRows[] = {" 0.0 ..  0.1: ", " 0.1 ..  0.2: ", " 0.2 ..  0.4: ", " 0.4 ..  0.5: ",
                               " 0.5 ..  0.6: ", " 0.6 ..  0.8: ", " 0.8 ..  0.9: ", " 0.9 ..  1.0: "};
  // With st 1 the edges are multiples of 0.125 shown with one decimal, so 0.25 appears as 0.2 and
  // 0.375 as 0.4.
  for (const char* sz : kRows) EXPECT_TRUE(HasPrefix(lines, sz)) << sz;
  e.Send("quit");
  EXPECT_EQ(e.WaitForExit(), 0);
}

}  // namespace
