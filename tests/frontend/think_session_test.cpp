// The engine thinking under xboard through pipes: clocks and limits, moving
// at once, commands during a search, posting, analysis, and results.
#include <chrono>
#include <regex>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session_driver.h"

namespace {

using session_test::Contains;
using session_test::EngineSession;
using session_test::StartsWith;

using session_test::IsMoveLine;

// depth, score, centiseconds, nodes, then the variation (or FL --).
const std::regex kThinkingLine(R"( ?\d+ +-?\d+ +\d+ \d+ +\S.*)");
bool IsThinkingLine(const std::string& s) { return std::regex_match(s, kThinkingLine); }

int Count(const std::vector<std::string>& lines, bool (*pred)(const std::string&)) {
  int n = 0;
  for (const std::string& s : lines) n += pred(s) ? 1 : 0;
  return n;
}

bool HasLineStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& s : lines) {
    if (StartsWith(s, prefix)) return true;
  }
  return false;
}

// Milliseconds since t0.
long Since(std::chrono::steady_clock::time_point t0) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
}

class ThinkSession : public ::testing::Test {
 protected:
  ThinkSession() : e({"--logfile", "-"}) {}
  void SetUp() override {
    ASSERT_TRUE(e.Started());
    e.Send("xboard");
    e.Send("protover 2");
    e.WaitFor([](const std::string& s) { return StartsWith(s, "feature "); });
    ASSERT_TRUE(e.matched());
  }
  void TearDown() override {
    e.Send("quit");
    EXPECT_EQ(e.WaitForExit(), 0);
  }
  EngineSession e;
};

TEST_F(ThinkSession, AGameUnderTheClockGetsLegalMovesInTime) {
  e.Send("new");
  e.Send("level 40 1 0");
  e.Send("post");
  e.Sync();
  const std::regex coordinateMove("move [a-h][1-8][a-h][1-8][qrbn]?");
  for (const char* szMove : {"e2e4", "d2d4"}) {
    SCOPED_TRACE(szMove);
    e.Send("time 6000");
    e.Send("otim 6000");
    const auto t0 = std::chrono::steady_clock::now();
    e.Send(szMove);
    auto lines = e.WaitFor(IsMoveLine, 30000);
    ASSERT_TRUE(e.matched());
    EXPECT_TRUE(std::regex_match(lines.back(), coordinateMove)) << lines.back();
    // 60 s for 40 moves: at move 1 a soft limit of 1.425 s and a hard one
    // of 4.425 s; at move 2 a little more.  The clock is looked at every
    // 32,768 nodes, which a slow build needs a while for.
    EXPECT_LT(Since(t0), 8000);
    if (szMove[0] == 'e') {
      // The limits are absolute time stamps: the difference printed may lose
      // the last millisecond.
      EXPECT_TRUE(HasLineStartingWith(lines, "SetMoveTimer: Soft time limit 00:01.42"));
      EXPECT_TRUE(HasLineStartingWith(lines, "SetMoveTimer: Hard time limit 00:04.42"));
    }
    EXPECT_GT(Count(lines, IsThinkingLine), 0);
  }
}

TEST_F(ThinkSession, FixedTimeAndDepthLimitTheSearch) {
  e.Send("new");
  e.Send("st 1");
  e.Sync();
  auto t0 = std::chrono::steady_clock::now();
  e.Send("e2e4");
  auto lines = e.WaitFor(IsMoveLine, 10000);
  ASSERT_TRUE(e.matched());
  EXPECT_GE(Since(t0), 900);
  EXPECT_LT(Since(t0), 4000);

  e.Send("force");
  e.Send("new");
  e.Send("sd 3");
  e.Send("post");
  e.Sync();
  e.Send("e2e4");
  lines = e.WaitFor(IsMoveLine, 30000);
  ASSERT_TRUE(e.matched());
  EXPECT_TRUE(Contains(lines, "DEPTH LIMIT --> stop searching now"));
  for (const std::string& s : lines) {
    if (IsThinkingLine(s)) {
      EXPECT_LE(std::stoi(s), 3) << s;
    }
  }
}

// A depth limit given while the engine thinks (no clock: nothing else would
// end the search) ends the search once the running iteration is done.
TEST_F(ThinkSession, ADepthLimitGivenDuringTheSearchEndsIt) {
  for (const char* szLimit : {"sd 3", "set SearchDepthLimit 3"}) {
    SCOPED_TRACE(szLimit);
    e.Send("force");
    e.Send("new");
    e.Send("post");
    e.Send("e2e4");
    e.WaitFor(IsThinkingLine, 10000);
    ASSERT_TRUE(e.matched());
    e.Send(szLimit);
    auto lines = e.WaitFor(IsMoveLine, 30000);
    ASSERT_TRUE(e.matched());
    EXPECT_TRUE(Contains(lines, "DEPTH LIMIT --> stop searching now"));
  }
}

TEST_F(ThinkSession, MoveNowPingDuringASearchAndPosting) {
  e.Send("new");
  e.Send("post");
  e.Send("e2e4");  // no clock: the search runs until told
  e.WaitFor(IsThinkingLine, 10000);
  ASSERT_TRUE(e.matched());
  // ping and nopost run at once; the search goes on.
  e.Send("nopost");
  auto lines = e.Sync();
  EXPECT_EQ(Count(lines, IsMoveLine), 0);
  lines = e.WaitFor(IsMoveLine, 1500);
  EXPECT_FALSE(e.matched());
  EXPECT_EQ(Count(lines, IsThinkingLine), 0);
  const auto t0 = std::chrono::steady_clock::now();
  e.Send("?");
  lines = e.WaitFor(IsMoveLine, 5000);
  ASSERT_TRUE(e.matched());
  EXPECT_LT(Since(t0), 2000);
  EXPECT_TRUE(Contains(lines, "MOVE NOW COMMAND --> stop searching now"));

  // "?" at once, before any move was chosen: still a legal move.
  e.Send("force");
  e.Send("new");
  e.Send("e2e4");
  e.Send("go");
  e.Send("?");
  lines = e.WaitFor(IsMoveLine, 5000);
  ASSERT_TRUE(e.matched());
}

TEST_F(ThinkSession, ForceStopsTheSearchAndGoAndPlayotherHandOverTheSide) {
  e.Send("new");
  e.Send("e2e4");
  e.Send("force");  // may not run during a search: stops it first
  auto lines = e.WaitFor(IsMoveLine, 5000);
  ASSERT_TRUE(e.matched());
  lines = e.Sync();
  EXPECT_EQ(Count(lines, IsMoveLine), 0);
  e.Send("sd 2");
  e.Send("d2d4");  // force mode: recorded, not answered
  lines = e.Sync();
  EXPECT_EQ(Count(lines, IsMoveLine), 0);
  e.Send("go");  // black to move: the engine plays black
  lines = e.WaitFor(IsMoveLine, 10000);
  ASSERT_TRUE(e.matched());
  e.Send("force");
  e.Send("playother");  // white to move: the engine plays black, waits
  lines = e.Sync();
  EXPECT_EQ(Count(lines, IsMoveLine), 0);
  e.Send("g1f3");
  lines = e.WaitFor(IsMoveLine, 10000);
  ASSERT_TRUE(e.matched());
}

// The second move of the variation in the statistics line after a move
// ("tellothers d7, +0.12, 1.0s, ... PV=d5 exd5 Qxd5"), or "".
std::string PredictedReply(const std::vector<std::string>& lines) {
  for (const std::string& s : lines) {
    const std::size_t u = s.find("PV=");
    if (!StartsWith(s, "tellothers ") || u == std::string::npos) continue;
    std::istringstream in(s.substr(u + 3));
    std::string sFirst, sSecond;
    in >> sFirst >> sSecond;
    return sSecond;
  }
  return "";
}

TEST_F(ThinkSession, PonderingOnThePredictedMoveAndOnAnother) {
  e.Send("new");
  e.Send("hard");
  e.Send("level 0 1 0");
  for (bool fPredicted : {true, false}) {
    SCOPED_TRACE(fPredicted ? "predicted" : "another move");
    e.Send("time 6000");
    e.Send("otim 6000");
    e.Send(fPredicted ? "e2e4" : "d2d4");
    auto lines = e.WaitFor([](const std::string& s) { return StartsWith(s, "tellothers "); }, 10000);
    ASSERT_TRUE(e.matched());
    const std::string sPredicted = PredictedReply(lines);
    ASSERT_FALSE(sPredicted.empty()) << lines.back();
    // Give the engine time to start pondering.
    e.Sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    e.Send("time 5900");
    e.Send("otim 5900");
    const std::string sReply = fPredicted ? sPredicted : (sPredicted == "a3" ? "h3" : "a3");
    e.Send(sReply);
    lines = e.WaitFor(IsMoveLine, 10000);
    ASSERT_TRUE(e.matched()) << sReply;
    if (fPredicted) {
      EXPECT_TRUE(Contains(lines, "PREDICTED MOVE PLAYED --> converting to search"));
      // The limits now count the time spent pondering.
      bool fAlready = false;
      for (const std::string& s : lines) fAlready |= StartsWith(s, "SetMoveTimer: Already searched ");
      EXPECT_TRUE(fAlready);
    } else {
      EXPECT_TRUE(Contains(lines, "NONPREDICTED MOVE PLAYED --> stop pondering now"));
      for (const std::string& s : lines) EXPECT_FALSE(StartsWith(s, "Unknown/illegal")) << s;
    }
    e.Send("force");
    e.Send("new");
    e.Send("level 0 1 0");
    e.Sync();
  }
}

TEST_F(ThinkSession, AnalysisPostsLinesForEachPositionUntilExit) {
  e.Send("new");
  e.Send("force");
  e.Send("post");
  e.Send("analyze");
  auto lines = e.WaitFor(IsThinkingLine, 10000);
  ASSERT_TRUE(e.matched());
  e.Send("e2e4");  // the analysis starts again for the new position
  lines = e.WaitFor(IsThinkingLine, 10000);
  ASSERT_TRUE(e.matched());
  e.Send("undo");
  lines = e.WaitFor(IsThinkingLine, 10000);
  ASSERT_TRUE(e.matched());
  // A new position or game is analysed in turn (the rook mates at once).
  e.Send("setboard 8/8/8/8/8/8/k7/2K4R w - - 0 1");
  lines = e.WaitForLine("FORCED MATE --> stop searching now", 10000);
  ASSERT_TRUE(e.matched());
  e.Send("new");
  lines = e.WaitFor(IsThinkingLine, 10000);
  ASSERT_TRUE(e.matched());
  e.Send("exit");
  lines = e.Sync();
  EXPECT_EQ(Count(lines, IsMoveLine), 0);
  // Back in force mode: nothing searches any more.
  lines = e.WaitFor(IsThinkingLine, 1000);
  EXPECT_FALSE(e.matched());
}

// After a ponder hit and the engine's reply the engine ponders on, the
// prompt naming the next predicted move.
TEST(PonderSession, AfterAPonderHitTheEnginePondersTheNextMove) {
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("new");
  e.Send("hard");
  e.Send("st 1");
  e.Send("e4");
  // "_[pondering Nc3] white(move 2)_": the predicted move.
  const std::regex ponderPrompt(R"(_\[pondering (\S+)\] white\(move (\d+)\)_)");
  auto IsPrompt = [](const std::string& s) { return StartsWith(s, "_"); };
  std::smatch m;
  std::string sPredicted;
  for (int nMove = 2; nMove <= 3; nMove++) {
    SCOPED_TRACE(nMove);
    auto lines = e.WaitFor(IsMoveLine, 10000);
    ASSERT_TRUE(e.matched());
    lines = e.WaitFor(IsPrompt, 10000);
    ASSERT_TRUE(e.matched());
    ASSERT_TRUE(std::regex_match(lines.back(), m, ponderPrompt)) << lines.back();
    EXPECT_EQ(m[2], std::to_string(nMove));
    sPredicted = m[1];
    e.Send(sPredicted);
    lines = e.WaitForLine("PREDICTED MOVE PLAYED --> converting to search", 10000);
    ASSERT_TRUE(e.matched()) << sPredicted;
  }
  e.Send("quit");
  EXPECT_EQ(e.WaitForExit(), 0);
}

TEST_F(ThinkSession, TheEnginesMatingMoveIsAnnouncedBeforeTheNextGame) {
  e.Send("setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  e.Send("sd 3");
  e.Send("go");
  auto lines = e.WaitForLine("1-0 {white checkmated black}", 10000);
  ASSERT_TRUE(e.matched());
  EXPECT_TRUE(Contains(lines, "move a1a8"));
  lines = e.Sync();  // the game as PGN
  EXPECT_TRUE(Contains(lines, "[Result \"1-0\"]"));
  // Force mode: a new game starts clean.
  e.Send("new");
  e.Send("sd 2");
  e.Send("e2e4");
  lines = e.WaitFor(IsMoveLine, 10000);
  ASSERT_TRUE(e.matched());
  for (const std::string& s : lines) EXPECT_NE(s.find("{"), 0u) << s;
}

TEST_F(ThinkSession, ALineQueuedDuringTheMatingSearchRunsAfterTheResult) {
  e.Send("setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
  // All at once: "new" waits in the queue while the engine finds the mate.
  e.Send("go\nnew\nsd 2\ne2e4");
  auto lines = e.WaitFor(IsMoveLine, 10000);
  ASSERT_TRUE(e.matched());
  EXPECT_EQ(lines.back(), "move a1a8");
  lines = e.WaitFor(IsMoveLine, 10000);
  ASSERT_TRUE(e.matched()) << "the new game must not be left in force mode";
  EXPECT_TRUE(Contains(lines, "1-0 {white checkmated black}"));
}

TEST_F(ThinkSession, MateStalemateMaterialAndFiftyMovesEndTheGame) {
  struct {
    const char* szFen;
    const char* szMove;
    const char* szResult;
  } cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1a8", "1-0 {white checkmated black}"},
      {"7k/5Q2/8/6K1/8/8/8/8 w - - 0 1", "g5g6", "1/2-1/2 {white stalemated black}"},
      {"7k/8/8/8/8/8/1p6/K1B5 w - - 0 1", "a1b2", "1/2-1/2 {insufficient material}"},
      // The engine's own quiet reply makes the hundredth ply.
      {"k7/8/8/8/8/8/8/1R5K w - - 98 80", "h1g1", "1/2-1/2 {fifty moves without progress}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szFen);
    e.Send("force");
    e.Send(std::string("setboard ") + c.szFen);
    e.Send("playother");  // the engine plays black
    e.Send("sd 2");
    e.Send(c.szMove);
    e.WaitForLine(c.szResult, 10000);
    EXPECT_TRUE(e.matched());
  }
}

}  // namespace
