// The real engine binary driven through pipes: the xboard handshake, moves,
// positions, takebacks and the three ways a run ends (quit, end of input,
// batch mode).
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session_driver.h"

namespace {

using session_test::Contains;
using session_test::EngineSession;
using session_test::StartsWith;

bool IsMoveLine(const std::string& s) { return StartsWith(s, "move "); }

std::string FenBoardSideCastle(const std::string& sLine) {
  // "Current board FEN is: <board> <side> <castling> ..."
  std::string s = sLine.substr(std::string("Current board FEN is: ").size());
  std::size_t u = s.find(' ');
  u = s.find(' ', u + 1);
  u = s.find(' ', u + 1);
  return s.substr(0, u);
}

std::string CurrentFen(EngineSession& e) {
  e.Send("setboard");
  auto lines = e.WaitFor([](const std::string& s) { return StartsWith(s, "Current board FEN is: "); });
  return e.matched() ? FenBoardSideCastle(lines.back()) : "<no answer>";
}

TEST(SessionTest, AGuiSessionFromHandshakeToQuit) {
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());

  e.Send("xboard");
  e.Send("protover 2");
  auto lines = e.WaitFor([](const std::string& s) { return StartsWith(s, "feature "); });
  ASSERT_TRUE(e.matched());
  EXPECT_EQ(lines.back(),
            "feature sigint=0 sigterm=0 myname=\"vantrel 1.00\" ping=1 setboard=1 playother=1 "
            "colors=0 time=1 analyze=1 pause=1 reuse=1 done=1");

  e.Send("ping 7");
  e.WaitForLine("pong 7");
  EXPECT_TRUE(e.matched());

  // New game: the engine plays black and answers each white move (to a
  // shallow depth: without a clock the search has no time limit).
  e.Send("new");
  e.Send("sd 2");
  lines = e.Sync();
  EXPECT_FALSE(Contains(lines, "_white(move 1)_"));  // no prompt in xboard mode
  const std::regex coordinateMove("move [a-h][1-8][a-h][1-8][qrbn]?");
  e.Send("e2e4");
  lines = e.WaitFor(IsMoveLine);
  ASSERT_TRUE(e.matched());
  EXPECT_TRUE(std::regex_match(lines.back(), coordinateMove)) << lines.back();
  e.Send("Nf3");  // SAN
  lines = e.WaitFor(IsMoveLine);
  ASSERT_TRUE(e.matched());
  EXPECT_TRUE(std::regex_match(lines.back(), coordinateMove)) << lines.back();

  // Refused input: a blocked rook, a pawn that already moved, and a word.
  for (const char* szBad : {"a1a5", "e2e4", "e9e4", "hello"}) {
    e.Send(szBad);
    lines = e.Sync();
    EXPECT_TRUE(Contains(lines, std::string("Unknown/illegal move/command: \"") + szBad + "\""))
        << szBad;
    for (const std::string& s : lines) EXPECT_FALSE(IsMoveLine(s)) << szBad;
  }

  // Positions: a good FEN in force mode, a bad one that changes nothing.
  e.Send("force");
  e.Send("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(CurrentFen(e), "4k3/8/8/8/8/8/4P3/4K3 w -");
  e.Send("setboard 8/8/8 x");
  lines = e.WaitFor([](const std::string& s) { return StartsWith(s, "Error"); });
  ASSERT_TRUE(e.matched());
  EXPECT_EQ(lines.back(), "Error (malformed FEN): 8/8/8 x");
  EXPECT_EQ(CurrentFen(e), "4k3/8/8/8/8/8/4P3/4K3 w -");

  // In force mode moves are recorded and not answered.
  e.Send("e4");
  e.Send("Kd7");
  e.Send("e2e4");  // no longer possible
  lines = e.Sync();
  for (const std::string& s : lines) EXPECT_FALSE(IsMoveLine(s));
  EXPECT_TRUE(Contains(lines, "Unknown/illegal move/command: \"e2e4\""));
  EXPECT_EQ(CurrentFen(e), "8/3k4/8/8/4P3/8/8/4K3 w -");

  // Takebacks.
  e.Send("undo");
  EXPECT_EQ(CurrentFen(e), "4k3/8/8/8/4P3/8/8/4K3 b -");
  e.Send("remove");  // only one half-move left: it goes, then the error
  lines = e.Sync();
  EXPECT_TRUE(Contains(lines, "Error (unable to takeback move)"));
  EXPECT_EQ(CurrentFen(e), "4k3/8/8/8/8/8/4P3/4K3 w -");
  e.Send("undo");
  lines = e.Sync();
  EXPECT_TRUE(Contains(lines, "Error (can't undo): undo"));

  // go hands the engine the side to move.
  e.Send("go");
  lines = e.WaitFor(IsMoveLine);
  EXPECT_TRUE(e.matched());

  e.Send("quit");
  EXPECT_EQ(e.WaitForExit(), 0);
}

TEST(SessionTest, EndOfInputRunsTheQueuedLinesAndEndsWithStatusZero) {
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("perft 3");
  e.CloseInput();
  std::vector<std::string> rest;
  EXPECT_EQ(e.WaitForExit(&rest), 0);
  EXPECT_TRUE(Contains(rest, "1. 20 nodes, 1 generate."));
  EXPECT_TRUE(Contains(rest, "2. 400 nodes, 22 generates."));
  EXPECT_TRUE(Contains(rest, "3. 8902 nodes, 443 generates."));
}

TEST(SessionTest, EndOfInputWhileTheEngineIsToMoveStillGetsItsMove) {
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("xboard");
  e.Send("new");
  e.Send("sd 2");
  e.Send("e2e4");
  e.CloseInput();
  std::vector<std::string> rest;
  EXPECT_EQ(e.WaitForExit(&rest), 0);
  int nMoves = 0;
  for (const std::string& s : rest) nMoves += IsMoveLine(s) ? 1 : 0;
  EXPECT_EQ(nMoves, 1);
}

TEST(SessionTest, BatchModeRunsTheCommandThenExitsWith255) {
  EngineSession e({"--batch", "--logfile", "-", "--command", "perft 2"});
  ASSERT_TRUE(e.Started());
  std::vector<std::string> rest;
  EXPECT_EQ(e.WaitForExit(&rest), 255);
  EXPECT_TRUE(Contains(rest, "1. 20 nodes, 1 generate."));
  EXPECT_TRUE(Contains(rest, "2. 400 nodes, 22 generates."));
  EXPECT_TRUE(Contains(rest, "Exhausted input in batch mode, exiting..."));
}

}  // namespace
