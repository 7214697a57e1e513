// Test scripts run by the real engine: a quit inside a script, and a
// script whose command was the last line of standard input.
#include <gtest/gtest.h>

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
  EXPECT_FALSE(Contains(rest, "2. 400 nodes, 22 generates."));
}

TEST(ScriptSessionTest, AScriptStartedAtTheEndOfInputRunsToItsEnd) {
  ScratchDir dir;
  const std::string path = (dir / "s.txt").string();
  WriteFile(path, "perft 1\nperft 2; solution e4\nsolution\n");
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("script " + path);
  e.CloseInput();
  std::vector<std::string> rest;
  EXPECT_EQ(e.WaitForExit(&rest), 0);
  EXPECT_TRUE(Contains(rest, "2. 400 nodes, 22 generates."));
  EXPECT_TRUE(Contains(rest, "There is 1 solution move set:"));
  EXPECT_TRUE(Contains(rest, "    e4"));
  EXPECT_TRUE(HasPrefix(rest, "    script time         : "));
}

}  // namespace
