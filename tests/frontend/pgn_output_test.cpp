// The result command prints the game as PGN unless the engine is in force
// mode.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session_driver.h"

namespace {

using session_test::Contains;
using session_test::EngineSession;

// Runs one engine session through two games: in force mode the result command must print no PGN
// header, and in a new game where the engine has answered e4 it must print one.
TEST(PgnOutputTest, ResultPrintsTheGameOnlyOutsideForceMode) {
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("xboard");
  e.Send("new");
  e.Send("force");
  e.Send("e2e4");
  // Takes in all output so far, so the next Sync returns only what result printed.
  e.Sync();
  e.Send("result 1-0");
  EXPECT_FALSE(Contains(e.Sync(), "[Event \"Computer Chess Game\"]"));

  e.Send("new");
  e.Send("e2e4");
  e.WaitFor(session_test::IsMoveLine);
  e.Send("result 0-1 {resigns}");
  const std::vector<std::string> v = e.Sync();
  EXPECT_TRUE(Contains(v, "[Event \"Computer Chess Game\"]"));
  EXPECT_TRUE(Contains(v, "[White \"(null)\"]"));
  EXPECT_TRUE(Contains(v, "[Black \"vantrel\"]"));
  EXPECT_TRUE(Contains(v, "[Result \"0-1\"]"));
  bool fMoves = false;
  for (const std::string& s : v) fMoves = fMoves || s.rfind(" 1. e4 ", 0) == 0;
  EXPECT_TRUE(fMoves);
}

}  // namespace
