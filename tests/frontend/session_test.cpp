// The real engine binary driven through pipes: the xboard handshake, moves,
// positions, takebacks and the three ways a run ends (quit, end of input,
// batch mode).
#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "session_driver.h"

namespace {

using session_test::Contains;
using session_test::EngineSession;
using session_test::StartsWith;

using session_test::IsMoveLine;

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
            "colors=0 time=1 analyze=1 pause=0 reuse=1 done=1");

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

// At the end of the input a search without any limit of its own stops and
// plays its move; one with a limit still runs to that limit.
TEST(SessionTest, EndOfInputStopsOnlyASearchWithoutALimit) {
  const struct {
    const char* szLimit;  // sent before the search, "" for none
    const char* szStop;   // the line that ends it
  } cases[] = {
      {"", "END OF INPUT --> stop searching now"},
      {"sd 4", "DEPTH LIMIT --> stop searching now"},
      {"sn 20000", "NODE COUNT LIMIT (limit 20000, searched "},
      {"st 1", "TIMER ("},  // soft or hard
      {"level 0 1 0", "TIMER ("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szLimit);
    EngineSession e({"--logfile", "-"});
    ASSERT_TRUE(e.Started());
    e.Send("xboard");
    if (c.szLimit[0] != '\0') e.Send(c.szLimit);
    e.Send("setboard r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    e.Send("go");
    e.CloseInput();
    std::vector<std::string> lines = e.WaitFor(IsMoveLine, 10000);
    ASSERT_TRUE(e.matched());
    // The last stop line before the move tells what ended the search.
    std::string sStop = "<none>";
    for (const std::string& s : lines) {
      if (s.find(" --> stop searching now") != std::string::npos) sStop = s;
    }
    EXPECT_NE(sStop.find(c.szStop), std::string::npos) << sStop;
    EXPECT_EQ(e.WaitForExit(nullptr, 5000), 0);
  }
}

// Pondering and analysing wait for input to end; once the input has ended
// they must stop so that the engine ends too, not search for ever.
TEST(SessionTest, EndOfInputEndsASearchThatWaitsForInput) {
  const std::vector<std::vector<std::string>> cases = {
      {"xboard", "new", "st 1", "hard", "e2e4"},  // the engine moves, then ponders
      {"xboard", "new", "analyze"},
      {"xboard", "new", "force", "e2e4", "analyze", "e7e5"},
  };
  for (const std::vector<std::string>& lines : cases) {
    SCOPED_TRACE(lines.back());
    EngineSession e({"--logfile", "-"});
    ASSERT_TRUE(e.Started());
    for (const std::string& s : lines) e.Send(s);
    e.Sync();
    e.CloseInput();
    EXPECT_EQ(e.WaitForExit(nullptr, 5000), 0);
  }
}

bool HasPanic(const std::vector<std::string>& lines) {
  for (const std::string& s : lines) {
    if (s.find("PANIC") != std::string::npos) return true;
  }
  return false;
}

// Colour commands that would let a side capture the king are refused; the
// engine goes on and ends normally.
TEST(SessionTest, RefusedColourChangesLeaveAPlayableGame) {
  struct Case {
    const char* szLine;
    const char* szRefused;
  } cases[] = {
      {"force; e4; f5; Qh5; white; Qxe8", "white"},
      {"setboard rn2k3/pppb1p2/5qpb/1P1P4/3p1P2/N7/P3P2P/1R1QKr1R w Kq - 0 19; black; go",
       "black"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szLine);
    EngineSession e({"--logfile", "-"});
    ASSERT_TRUE(e.Started());
    e.Send("xboard");
    e.Send(c.szLine);
    std::vector<std::string> lines = e.Sync();
    EXPECT_TRUE(Contains(lines, std::string("Error (illegal position, the other king is in check): ") +
                                    c.szRefused));
    // The engine, if it moved, moved the king out of check (Kxf1 or Ke2 ...).
    for (const std::string& s : lines) {
      if (IsMoveLine(s)) {
        EXPECT_EQ(s.substr(0, 7), "move e1") << s;
      }
    }
    e.Send("undo");
    e.Send("test generate");
    e.Send("quit");
    std::vector<std::string> rest;
    EXPECT_EQ(e.WaitForExit(&rest), 0);
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_FALSE(HasPanic(lines));
  }
}

// A line longer than one read of the input is still one command: its tail
// never runs on its own.
TEST(SessionTest, ALongLineIsOneCommand) {
  std::string sTemplate = (std::filesystem::temp_directory_path() / "vantrel-long-XXXXXX").string();
  ASSERT_NE(mkdtemp(sTemplate.data()), nullptr);
  const std::filesystem::path dir = sTemplate;
  const std::filesystem::path file = dir / (std::string(240, 'x') + ".dna");

  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("force");
  e.Send("name " + std::string(250, 'a') + " e4");
  e.Send("evaldna write " + file.string());
  std::vector<std::string> lines = e.Sync();
  EXPECT_TRUE(Contains(lines, "DNA file written.")) << lines.size();
  for (const std::string& s : lines) EXPECT_FALSE(StartsWith(s, "Unknown/illegal")) << s;
  EXPECT_EQ(CurrentFen(e), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) written.push_back(entry.path());
  EXPECT_EQ(written, std::vector<std::string>{file.string()});

  // Over the limit: one error line, and nothing of the line runs.
  e.Send("e4 " + std::string(70000, ' '));
  lines = e.Sync();
  EXPECT_TRUE(Contains(lines, "Error (input line too long): more than 65536 characters, ignored"));
  EXPECT_EQ(CurrentFen(e), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq");
  e.Send("quit");
  EXPECT_EQ(e.WaitForExit(), 0);
  std::filesystem::remove_all(dir);
}

// A perft far too deep to finish ends at quit like any long command.
TEST(SessionTest, QuitStopsARunningPerft) {
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("setboard 7k/8/6KQ/8/8/8/8/8 b - - 0 1; perft 64");
  // Depth 3 is done in no time: the count is running once it shows.
  e.WaitFor([](const std::string& s) { return StartsWith(s, "3. "); });
  ASSERT_TRUE(e.matched());
  e.Send("quit");
  EXPECT_EQ(e.WaitForExit(nullptr, 5000), 0);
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

// After its move the engine ponders, and an analysis or a search without a
// limit has no end of its own: with the batch commands run out, each must
// stop and the engine end.
TEST(SessionTest, BatchModeEndsAfterASearchThatWaitsForInput) {
  for (const char* szCommand : {"st 1; go", "analyze", "go"}) {
    SCOPED_TRACE(szCommand);
    EngineSession e({"--batch", "--logfile", "-", "--command", szCommand});
    ASSERT_TRUE(e.Started());
    std::vector<std::string> rest;
    EXPECT_EQ(e.WaitForExit(&rest, 8000), 255);
    EXPECT_TRUE(Contains(rest, "Exhausted input in batch mode, exiting..."));
  }
}

}  // namespace
