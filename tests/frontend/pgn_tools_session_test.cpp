// The commands that read a named file of games or commands (psqt, book
// hackhack, book import, bestmove, script) in the real engine: they read
// regular files only, they stop for a quit, and the game in progress, the
// play mode and the limits are the same after them as before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/special_files.h"
#include "session_driver.h"
#include "startup_run.h"

namespace {

using session_test::EngineSession;
using session_test::IsMoveLine;
using session_test::StartsWith;
using startup_test::ScratchDir;
using startup_test::WriteFile;

const char* const kFoolsMate = "[White \"a\"]\n[Black \"b\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n";
// Ends after white's 21st move, with black to move: bestmove searches the
// position before that move (for three seconds).
const char* const kWhite21 =
    "[Event \"t\"]\n[White \"c\"]\n[Black \"d\"]\n[Result \"*\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6\n"
    "8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 11. c4 c6 12. cxb5 axb5 13. Nc3 Bb7 14. Bg5 b4\n"
    "15. Nb1 h6 16. Bh4 c5 17. dxe5 Nxe4 18. Bxe7 Qxe7 19. exd6 Qf6 20. Nbd2 Nxd6\n"
    "21. Nc4 *\n\n";

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The lines a command (or, without one, everything sent before) printed
// before the pong of a ping sent after it.  A progress text ends in a
// carriage return, so the pong may share its line.
std::vector<std::string> Answer(EngineSession& e, const std::string& sCommand = "", int timeoutMs = 10000) {
  static int s_nPing = 0;
  const std::string sPong = "pong " + std::to_string(++s_nPing);
  if (!sCommand.empty()) e.Send(sCommand);
  e.Send("ping " + std::to_string(s_nPing));
  std::vector<std::string> v = e.WaitFor([&](const std::string& s) { return EndsWith(s, sPong); }, timeoutMs);
  EXPECT_TRUE(e.matched()) << sCommand;
  if (e.matched()) v.pop_back();
  return v;
}

size_t CountStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  size_t n = 0;
  for (const std::string& l : lines) n += StartsWith(l, prefix) ? 1 : 0;
  return n;
}

// What a path is, without following it: the kind, the device, the size
// and, for a link, its target.
std::string Describe(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "missing";
  std::string s = std::to_string(st.st_mode & S_IFMT) + " " + std::to_string(st.st_rdev) + " " +
                  std::to_string(st.st_size);
  if (S_ISLNK(st.st_mode)) s += " -> " + std::filesystem::read_symlink(path).string();
  return s;
}

// A FIFO without a writer would block the open for ever and a zero device
// never ends; a directory is no file of games either.  Each is refused with
// the command's own line (a script says nothing), the engine goes on and
// ends at the end of its input.
TEST(PgnToolsSession, OnlyRegularFilesAreRead) {
  ScratchDir dir;
  std::vector<std::string> paths;
  ASSERT_TRUE(special_files::MakeEndlessAndBlockingSources(dir.path().string(), &paths));
  const std::string sLink = (dir / "link.pgn").string();
  ASSERT_EQ(symlink(paths.back().c_str(), sLink.c_str()), 0);  // to the FIFO
  paths.push_back(sLink);
  const std::string sSubdir = (dir / "games.pgn").string();
  std::filesystem::create_directory(sSubdir);
  paths.push_back(sSubdir);
  std::vector<std::string> before;
  for (const std::string& p : paths) before.push_back(Describe(p));

  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  Answer(e, "xboard");
  for (const std::string& p : paths) {
    SCOPED_TRACE(p);
    const struct {
      std::string sCommand;
      std::vector<std::string> vLines;
    } rgCases[] = {
        {"psqt " + p, {"LearnPsqtFromPgn: error reading file \"" + p + "\"."}},
        {"bestmove " + p, {"BestmoveCommand: error reading file \"" + p + "\"."}},
        {"book hackhack " + p, {"FindTerminalPositions: error reading file " + p + "."}},
        {"script " + p, {}},
    };
    for (const auto& c : rgCases) EXPECT_EQ(Answer(e, c.sCommand, 5000), c.vLines) << c.sCommand;
  }
  // A script of a device that never ends would still be running here.
  e.Send("script " + paths.front());
  e.CloseInput();
  EXPECT_EQ(e.WaitForExit(nullptr, 5000), 0);

  for (size_t i = 0; i < paths.size(); i++) EXPECT_EQ(Describe(paths[i]), before[i]) << paths[i];
}

// A quit stops psqt and the terminal-position tool between two games.
TEST(PgnToolsSession, AQuitStopsTheGameReadersBetweenGames) {
  ScratchDir dir;
  constexpr int kGames = 3000;
  std::string sMates;
  for (int i = 0; i < kGames; i++) sMates += kFoolsMate;
  std::string sGames = "[Event \"bad\"]\n\n1. e4 e5 2. Ke3 *\n\n";
  for (int i = 0; i < 3 * kGames; i++) sGames += kWhite21;
  const std::string sMatesPath = (dir / "mates.pgn").string();
  const std::string sGamesPath = (dir / "games.pgn").string();
  WriteFile(sMatesPath, sMates);
  WriteFile(sGamesPath, sGames);

  {
    EngineSession e({"--logfile", "-"});
    ASSERT_TRUE(e.Started());
    e.Send("book hackhack " + sMatesPath);
    std::vector<std::string> lines =
        e.WaitFor([](const std::string& s) { return StartsWith(s, "King safeties: "); });
    ASSERT_TRUE(e.matched());
    e.Send("quit");
    std::vector<std::string> rest;
    EXPECT_EQ(e.WaitForExit(&rest, 20000), 0);
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_LT(CountStarting(lines, "King safeties: "), static_cast<size_t>(kGames));
  }
  {
    // psqt prints nothing but its progress until it ends; the reader's
    // complaint about the first game shows that it has started.
    EngineSession e({"--logfile", "-"});
    ASSERT_TRUE(e.Started());
    e.Send("psqt " + sGamesPath);
    e.WaitFor([](const std::string& s) { return s.find("Can't play move \"Ke3\"") != std::string::npos; });
    ASSERT_TRUE(e.matched());
    e.Send("quit");
    std::vector<std::string> rest;
    EXPECT_EQ(e.WaitForExit(&rest, 20000), 0);
    std::string sAll;
    for (const std::string& l : rest) sAll += l + "\n";
    // The table of the games read so far, not of the whole file.
    EXPECT_NE(sAll.find("ULONG g_PSQT[12][128] = {\n"), std::string::npos);
    EXPECT_EQ(sAll.find("(100.00% done)\r"), std::string::npos);
  }
}

// The game as the engine shows it: the PGN without its date and time, the
// position, the depth limit and the clock mode.
std::vector<std::string> ShownGame(EngineSession& e) {
  std::vector<std::string> v;
  for (const char* sz : {"dump pgn", "setboard", "sd", "st"}) {
    for (const std::string& l : Answer(e, sz)) {
      if (!StartsWith(l, "[Date ") && !StartsWith(l, "[Time ")) v.push_back(l);
    }
  }
  return v;
}

// Each tool loads game after game into the game record (bestmove also sets
// its own depth limit); afterwards the user's game, players, result, mode
// and limits are back, and the engine, which plays black here, neither
// moves in the last game read nor searches without its depth limit.
TEST(PgnToolsSession, TheToolsLeaveTheGameAndTheLimitsAsTheyFoundThem) {
  ScratchDir dir;
  const std::string sPgn = (dir / "games.pgn").string();
  WriteFile(sPgn, std::string(kFoolsMate) + kWhite21);
  for (const std::string sTool : {"book import ", "psqt ", "book hackhack ", "bestmove "}) {
    SCOPED_TRACE(sTool);
    EngineSession e({"--logfile", "-"});
    ASSERT_TRUE(e.Started());
    for (const char* sz : {"xboard", "new", "easy", "name Opp", "sd 3"}) Answer(e, sz);
    e.Send("e4");
    e.WaitFor(IsMoveLine);
    ASSERT_TRUE(e.matched());
    Answer(e);  // the search statistics
    const std::vector<std::string> vBefore = ShownGame(e);
    ASSERT_GE(vBefore.size(), 8u);
    EXPECT_EQ(vBefore[2], "[White \"Opp\"]");

    e.Send(sTool + sPgn);
    std::vector<std::string> vTool;
    if (sTool == "bestmove ") {
      // A ping would be answered by the running search: wait for its end.
      vTool = e.WaitFor([](const std::string& s) { return s.find("solution ") != std::string::npos; }, 30000);
      ASSERT_TRUE(e.matched());
    }
    const std::vector<std::string> vRest = Answer(e);
    vTool.insert(vTool.end(), vRest.begin(), vRest.end());
    EXPECT_EQ(std::count_if(vTool.begin(), vTool.end(), IsMoveLine), 0);
    EXPECT_EQ(ShownGame(e), vBefore);

    // The engine moves for white now, within its depth limit.
    e.Send("go");
    e.WaitFor(IsMoveLine, 10000);
    EXPECT_TRUE(e.matched());
    e.Send("quit");
    EXPECT_EQ(e.WaitForExit(), 0);
  }
}

}  // namespace
