// Test scripts in-process: the script runner, its nesting limit, the
// problem moves of solution and avoid, and the closing statistics.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/options.h"
#include "engine_fixture.h"
#include "frontend/cmd_script.h"
#include "game/gamelist.h"
#include "root/testsuite.h"
#include "startup_run.h"

namespace {

using engine_test::EngineTest;
using engine_test::Lines;
using startup_test::ScratchDir;

// Commands go through Run, which returns the printed text, so a script's echo, errors and
// statistics are compared as strings. Write puts script files into the fixture's scratch
// directory, and a script may name another one there. The problem moves and g_ScriptStats outlive
// a single test, which is why SetUp clears both before each one; the last test fills the counters
// by hand and calls PrintScriptStatistics directly.
class ScriptTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ClearTestProblem();
    g_ScriptStats = SCRIPT_STATS{};
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // script command opens it; binary mode keeps each newline as written.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  ScratchDir dir_;
};

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST_F(ScriptTest, UsageAndMissingFile) {
  EXPECT_EQ(Run("script"), "Error (Usage: script <filename>): script\n");
  const std::string path = (dir_ / "none.txt").string();
  EXPECT_EQ(Run("script " + path), "Error (file doesn't exist): " + path + "\n");
}

TEST_F(ScriptTest, EveryLineIsEchoedAndEveryPieceRunsBeforeTheNextLine) {
  const std::string path = Write("a.txt", "e4; e5 ;Nf3\n# a comment\n\ndump moves\n");
  const std::string out = Run("script " + path);
  EXPECT_TRUE(Has(out, "SCRIPT> e4; e5 ;Nf3\n\n"
                       "SCRIPT> # a comment\n\n"
                       "SCRIPT> \n\n"
                       "SCRIPT> dump moves\n\n"
                       "\twhite\tblack\n\t-----\t-----\n 1.\te4\te5\n 2.\tNf3\t\n"))
      << out;
  // No problem was scored: every average is 0 and no histogram follows.
  EXPECT_TRUE(Has(out, "\nTEST SCRIPT execution complete.  Final statistics:\n"
                       "--------------------------------------------------\n"
                       "    correct solutions   : 0\n"
                       "    incorrect solutions : 0\n"
                       "    total problems      : 0\n"
                       "    total nodecount     : 0\n"
                       "    avg. search speed   :    0.0 nps\n"
                       "    avg. solution time  : 0.0 sec\n"
                       "    avg. search depth   :  0.0 ply\n"
                       "    script time         : "))
      << out;
  // The two dots stand in every histogram row, so their absence shows that no row was printed.
  EXPECT_FALSE(Has(out, " .. ")) << out;
  EXPECT_EQ(NumberOfPendingInputEvents(), 0u);
}

TEST_F(ScriptTest, AScriptStartsWithAnEmptyProblemAndEmptyStatistics) {
  // Leaves a move, an id and a count behind, which the script has to clear: its own listing
  // commands must come back empty.
  Run("solution e4; id old");
  g_ScriptStats.uCorrect = 9;
  const std::string path = Write("b.txt", "solution\nid\n");
  const std::string out = Run("script " + path);
  EXPECT_TRUE(Has(out, "There is 0 solution move set:\n")) << out;
  EXPECT_TRUE(Has(out, "The current position's id is: \"\"\n")) << out;
  EXPECT_TRUE(Has(out, "    correct solutions   : 0\n")) << out;
}

TEST_F(ScriptTest, AScriptThatRunsItselfOrNestsTooDeepIsRefused) {
  const std::string self = (dir_ / "self.txt").string();
  Write("self.txt", "script " + self + "\n");
  const std::string out = Run("script " + self);
  EXPECT_TRUE(Has(out, "Error (script is already running): " + self + "\n")) << out;

  // s0 runs s1 runs s2 ...: the fifth level is refused, the four above it
  // each finish with their statistics.
  for (int i = 0; i < 6; i++) {
    Write("s" + std::to_string(i) + ".txt",
          "script " + (dir_ / ("s" + std::to_string(i + 1) + ".txt")).string() + "\n");
  }
  // s0 to s3 fill the four levels and s4 is refused, so s5 is written but not reached.
  const std::string chain = Run("script " + (dir_ / "s0.txt").string());
  EXPECT_TRUE(Has(chain, "Error (scripts nested too deeply): " + (dir_ / "s4.txt").string() + "\n"))
      << chain;
  std::size_t n = 0;
  // The p++ moves one past each hit, so the same match is not found again.
  for (std::size_t p = 0; (p = chain.find("TEST SCRIPT execution complete.", p)) != std::string::npos; p++) n++;
  EXPECT_EQ(n, static_cast<std::size_t>(MAX_SCRIPT_NESTING));
}

TEST_F(ScriptTest, SolutionAndAvoidListTheirMovesInSanAndKeepFour) {
  EXPECT_EQ(Run("solution"), "There is 0 solution move set:\n");
  EXPECT_EQ(Run("solution Nf3; solution e2e4"), "");
  EXPECT_EQ(Run("solution"), "There are 2 solution moves set:\n    Nf3\n    e4\n");
  // Ke2 is well formed, but the pawn still stands on e2 because solution records moves without
  // playing them.
  EXPECT_EQ(Run("solution Ke2"), "Error (bad move): Ke2\n");
  EXPECT_EQ(Run("solution hello"), "Error (bad move): hello\n");
  // Nf3 and e4 already hold two of the four places, so d4 and c4 fill the rest and a3 is dropped
  // without an error.
  EXPECT_EQ(Run("solution d4; solution c4; solution a3"), "");  // the fifth is dropped
  EXPECT_EQ(Run("solution"), "There are 4 solution moves set:\n    Nf3\n    e4\n    d4\n    c4\n");
  EXPECT_EQ(Run("avoid a4"), "");
  EXPECT_EQ(Run("avoid"), "There is 1 avoid move set:\n    a4\n");
  EXPECT_TRUE(TestProblemLoaded());
}

TEST_F(ScriptTest, StatisticsAndHistogram) {
  g_Options.SearchTimeLimit = 10;  // buckets of 1.25 s
  g_ScriptStats.uCorrect = 3;
  g_ScriptStats.uIncorrect = 1;
  g_ScriptStats.uTotal = 4;
  g_ScriptStats.uTotalNodes = 5000000;
  g_ScriptStats.uDepthSum = 30;
  // The averages use different divisors: 4.5 s over the 3 correct gives 1.5, while the depth sum
  // of 30 over all 4 problems gives 7.5.
  g_ScriptStats.dSolveTimeSum = 4.5;
  // The fullest bucket gets 50 stars and the others scale to it: 2 solved gives 50, 1 solved gives
  // 25.
  g_ScriptStats.uHistogram[0] = 2;
  g_ScriptStats.uHistogram[3] = 1;
  ::testing::internal::CaptureStdout();
  PrintScriptStatistics(2.0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\nTEST SCRIPT execution complete.  Final statistics:\n"
            "--------------------------------------------------\n"
            "    correct solutions   : 3\n"
            "    incorrect solutions : 1\n"
            "    total problems      : 4\n"
            "    total nodecount     : 5000000\n"
            "    avg. search speed   : 2500000.0 nps\n"
            "    avg. solution time  : 1.5 sec\n"
            "    avg. search depth   :  7.5 ply\n"
            "    script time         :    2.0 sec\n\n"
            " 0.0 ..  1.2: **************************************************\n"
            " 1.2 ..  2.5: \n"
            " 2.5 ..  3.8: \n"
            " 3.8 ..  5.0: *************************\n"
            " 5.0 ..  6.2: \n"
            " 6.2 ..  7.5: \n"
            " 7.5 ..  8.8: \n"
            " 8.8 .. 10.0: \n");

  // Without a time limit every bucket edge is 0; with nothing solved no
  // row has stars, and a zero run time gives a speed of 0.
  g_Options.SearchTimeLimit = 0;
  g_ScriptStats = SCRIPT_STATS{};
  // A total above 0 is enough for the histogram to appear, even with nothing solved; with a total
  // of 0 it is left out.
  g_ScriptStats.uTotal = 2;
  g_ScriptStats.uIncorrect = 2;
  g_ScriptStats.uTotalNodes = 100;
  ::testing::internal::CaptureStdout();
  PrintScriptStatistics(0.0);
  const std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStdout());
  // Twelve lines come before the rows, counting the blank ones at the start and before the
  // histogram, so the eight rows are entries 12 to 19.
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[7], "    avg. search speed   :    0.0 nps");
  EXPECT_EQ(lines[8], "    avg. solution time  : 0.0 sec");
  for (std::size_t i = 12; i < 20; i++) EXPECT_EQ(lines[i], " 0.0 ..  0.0: ");
}

}  // namespace
