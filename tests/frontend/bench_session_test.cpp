// bench and bestmove in the real engine: their output, and that a quit
// ends them between searches.
#include <gtest/gtest.h>

#include <chrono>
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

// 21 moves a side: the positions before white's and black's 21st move are
// searched.
const char* const kGame21 =
    "[Event \"t\"]\n[White \"a\"]\n[Black \"b\"]\n[Result \"*\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6\n"
    "8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 11. c4 c6 12. cxb5 axb5 13. Nc3 Bb7 14. Bg5 b4\n"
    "15. Nb1 h6 16. Bh4 c5 17. dxe5 Nxe4 18. Bxe7 Qxe7 19. exd6 Qf6 20. Nbd2 Nxd6\n"
    "21. Nc4 Nxc4 *\n\n";
const char* const kShortGame = "[Event \"s\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n\n";

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> v;
  for (const std::string& l : lines) {
    // The progress line ends in a carriage return, not a newline: it may
    // stand in front of the next line.
    const std::size_t u = l.find(prefix);
    if (u != std::string::npos && (u == 0 || l[u - 1] == '\r')) v.push_back(l.substr(u));
  }
  return v;
}

// Sends a ping and waits for its pong, which may follow the progress line
// on the same line.
std::vector<std::string> SyncAfterProgress(EngineSession& e, int n) {
  const std::string pong = "pong " + std::to_string(n);
  e.Send("ping " + std::to_string(n));
  return e.WaitFor([&](const std::string& s) {
    return s.size() >= pong.size() && s.compare(s.size() - pong.size(), pong.size(), pong) == 0;
  });
}

class BestmoveThreads : public ::testing::TestWithParam<int> {};

TEST_P(BestmoveThreads, TurnsTheMiddleGameIntoScriptLines) {
  ScratchDir dir;
  const std::string path = (dir / "g.pgn").string();
  WriteFile(path, std::string(kShortGame) + kGame21);
  EngineSession e({"--logfile", "-", "--cpus", std::to_string(GetParam())});
  ASSERT_TRUE(e.Started());
  e.Send("bestmove " + path);
  // Anything sent now would reach the running searches; wait for the end.
  int nSolutions = 0;
  std::vector<std::string> lines = e.WaitFor(
      [&](const std::string& s) { return s.find("solution ") != std::string::npos && ++nSolutions == 2; },
      60000);
  ASSERT_TRUE(e.matched());
  e.Send("set SearchDepthLimit");
  const std::vector<std::string> after =
      e.WaitFor([](const std::string& s) { return s.find("SearchDepthLimit ") != std::string::npos; });
  ASSERT_TRUE(e.matched());
  EXPECT_NE(after.back().find("SearchDepthLimit             => 63"), std::string::npos);
  lines.insert(lines.end(), after.begin(), after.end());
  const std::vector<std::string> boards = Starting(lines, "setboard ");
  const std::vector<std::string> played = Starting(lines, "gmmove ");
  const std::vector<std::string> chosen = Starting(lines, "solution ");
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[0], "setboard r4rk1/1b1n1pp1/3n1q1p/2p5/1p6/1B3N1P/PP1N1PP1/R2QR1K1 w - - 0 0");
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0], "gmmove Nc4");
  EXPECT_EQ(played[1], "gmmove Nxc4");
  ASSERT_EQ(chosen.size(), 2u);
  // Every search has a move, also when the timer cut its last pass short.
  for (const std::string& c : chosen) EXPECT_NE(c, "solution (null)");
  e.Send("quit");
  EXPECT_EQ(e.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(OneAndTwo, BestmoveThreads, ::testing::Values(1, 2));

TEST(BestmoveSession, ArgumentsFilesAndShortGames) {
  ScratchDir dir;
  const std::string path = (dir / "s.pgn").string();
  WriteFile(path, kShortGame);
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("bestmove");
  std::vector<std::string> lines = SyncAfterProgress(e, 1);
  EXPECT_TRUE(Contains(lines, "Error (missing filename)"));
  e.Send("bestmove " + (dir / "none.pgn").string());
  lines = SyncAfterProgress(e, 2);
  EXPECT_TRUE(Contains(lines, "BestmoveCommand: file \"" + (dir / "none.pgn").string() + "\" doesn't exist."));
  e.Send("bestmove " + path);
  lines = SyncAfterProgress(e, 3);
  EXPECT_TRUE(Starting(lines, "setboard ").empty());
  bool fProgress = false;
  for (const std::string& l : lines) fProgress = fProgress || l.find("% done)\r") != std::string::npos;
  EXPECT_TRUE(fProgress);
  e.Send("quit");
  EXPECT_EQ(e.WaitForExit(), 0);
}

TEST(BestmoveSession, AQuitEndsItAtTheNextClockCheck) {
  ScratchDir dir;
  const std::string path = (dir / "g.pgn").string();
  std::string games;
  for (int i = 0; i < 5; i++) games += kGame21;
  WriteFile(path, games);
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("bestmove " + path);
  e.WaitFor([](const std::string& s) { return s.find("setboard ") != std::string::npos; }, 30000);
  ASSERT_TRUE(e.matched());
  const auto start = std::chrono::steady_clock::now();
  e.Send("quit");
  EXPECT_EQ(e.WaitForExit(nullptr, 10000), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST(BenchSession, AQuitStopsItAfterTheCurrentPositionWithItsTotals) {
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("bench");
  e.WaitFor([](const std::string& s) { return StartsWith(s, "FEN: 3r1k2/4npp1/"); });
  ASSERT_TRUE(e.matched());
  e.Send("quit");
  std::vector<std::string> rest;
  EXPECT_EQ(e.WaitForExit(&rest, 20000), 0);
  EXPECT_FALSE(Starting(rest, "Searched ").empty());
  EXPECT_FALSE(Starting(rest, "BENCHMARK>> ").empty());
  // The search of the first position is stopped at once, so at most the
  // second one (when the first had ended before the quit came) is set up.
  for (const std::string& s : rest) EXPECT_EQ(s.find("FEN: 4b3/p3kp2/"), std::string::npos) << s;
}

// The node count of bench with one searcher thread: the same in every run,
// and changed by any change to move generation, ordering, evaluation or
// search.  A change that means to alter the search updates it.
constexpr unsigned long long kBenchSignature = 39843522ull;

TEST(BenchSession, OneThreadSearchesTheSignatureNodeCount) {
  if (!VANTREL_LONG_TESTS) GTEST_SKIP() << "a long test (VANTREL_LONG_TESTS)";
  EngineSession e({"--logfile", "-", "--cpus", "1"});
  ASSERT_TRUE(e.Started());
  e.Send("bench");
  const std::vector<std::string> lines =
      e.WaitFor([](const std::string& s) { return StartsWith(s, "BENCHMARK>> "); }, 900000);
  ASSERT_TRUE(e.matched());
  ASSERT_GE(lines.size(), 2u);
  const std::string& sTotal = lines[lines.size() - 2];
  EXPECT_EQ(sTotal.rfind("Searched " + std::to_string(kBenchSignature) + " nodes in ", 0), 0u) << sTotal;
  e.Send("quit");
  EXPECT_EQ(e.WaitForExit(), 0);
}

}  // namespace
