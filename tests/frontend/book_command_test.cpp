// The book command through the real engine: its usage texts, the matching
// of sub-commands, tournament mode, the import's checks and a build and
// listing from a PGN file.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <random>

#include "board/board_tables.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "board/options.h"
#include "book/book.h"
#include "book/file_state.h"
#include "frontend/cmd_book.h"
#include "game/gamelist.h"
#include "platform/child_process.h"
#include "platform/special_files.h"
#include "session_driver.h"

namespace {

using session_test::Contains;
using session_test::EngineSession;

// The lines a command printed before the pong of the next ping.
std::vector<std::string> Answer(EngineSession& e, const std::string& sCommand) {
  e.Send(sCommand);
  std::vector<std::string> v = e.Sync();
  // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value. On
  // a timeout the caller still gets the lines read so far.
  EXPECT_TRUE(e.matched()) << sCommand;
  // Sync hands back the pong as its last line, so it is dropped here. The guard matters because
  // pop_back on an empty vector is undefined.
  if (!v.empty()) v.pop_back();
  return v;
}

TEST(BookCommandTest, UsageTextsAndSubcommandMatching) {
  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("xboard");
  // Whatever xboard prints is consumed here. Otherwise it would land in the first Answer and break
  // the exact comparisons below.
  e.Sync();

  const std::vector<std::string> vUsage = Answer(e, "book");
  EXPECT_EQ(vUsage, (std::vector<std::string>{
                        "Available opening book commands:", "",
                        "    book name          : set opening book file",
                        "    book import        : import PGN or EDT data to book file",
                        "    book dump learning : show book learning",
                        "    book dump moves    : show book moves in current position",
                        "    book edit          : edit book moves in current position",
                        "    book tourn         : view / toggle tournament mode",
                        "    book openings      : read opening line names PGN file",
                        "    book hackhack      : read PGN files looking for mate", ""}));

  // The rows share one engine and depend on their order. Tournament mode starts FALSE, the
  // upper-case command sets it TRUE, "yes" only gets the usage text, and "tournXYZ" therefore
  // still reports TRUE before "F" sets it back. That row also shows that letters after the first
  // five do not spoil the match. An empty list means that the command prints nothing.
  struct { const char* szCommand; std::vector<std::string> vLines; } rgCases[] = {
      {"book edit", {}},
      {"book tou", {}},  // shorter than the five letters that tournamentmode needs
      {"book tourn", {"Tournament mode is currently FALSE."}},
      {"BOOK TOURNAMENTMODE True", {"Tournament mode set to TRUE."}},
      {"book tourn yes", {"Usage: book tournamentmode [<true | false>]"}},
      {"book tournXYZ", {"Tournament mode is currently TRUE."}},
      {"book tourn F", {"Tournament mode set to FALSE."}},
      {"book name", {"Usage: book name <required-filename>"}},
      {"book dump", {"Available book dump commands:", "    book dump learning : show book learning",
                     "    book dump moves    : show book moves in currentposition", ""}},
      {"book hackhack", {"Usage: book hackhack <required-filename>"}},
      {"book openings", {"Usage: book openings <required-filename>"}},
      {"book openings nothere.pgn", {"Error (file doesn't exist): nothere.pgn"}},
      {"book import", {"Usage: book import <required-filename>"}},
      {"book import nothere.pgn", {"Error (file doesn't exist): nothere.pgn"}},
      {"book dump learn", {"Learned data on 0 openings:", ""}},
  };
  for (const auto& c : rgCases) EXPECT_EQ(Answer(e, c.szCommand), c.vLines) << c.szCommand;
}

TEST(BookCommandTest, ImportChecksTheFileThenBuildsAndLists) {
  TempDirectory dir;
  // The upper-case extension is deliberate: the import further down has to accept it as a PGN
  // file.
  const std::string sPgn = dir / "games.PGN";
  const std::string sText = dir / "games.txt";
  const std::string sNoDot = dir / "games";
  const std::string sBook = dir / "my.bin";
  {
    // The inner block closes the stream, so the games are on disk before the engine opens the
    // file.
    std::ofstream f(sPgn);
    for (int i = 0; i < 3; i++) f << "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n";
    f << "[Result \"0-1\"]\n\n1. d4 d5 2. c4 0-1\n\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n\n";
  }
  // Both files must exist, or the import would answer that the file doesn't exist instead of
  // reaching the file type check. Each temporary stream is closed at the end of its statement.
  std::ofstream(sText) << "x";
  std::ofstream(sNoDot) << "x";

  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("xboard");
  e.Sync();
  EXPECT_EQ(Answer(e, "book import " + sText), std::vector<std::string>{"Error (unknown filetype): " + sText});
  EXPECT_EQ(Answer(e, "book import " + sNoDot), std::vector<std::string>{"Error (unknown filetype): " + sNoDot});
  // The name has to be set before the import, because the import builds whichever book is
  // currently named. Here that keeps the new book inside the temporary directory.
  EXPECT_EQ(Answer(e, "book name " + sBook), std::vector<std::string>{"Opening book name set to \"" + sBook + "\""});

  std::vector<std::string> v = Answer(e, "book import " + sPgn);
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.front(), "The opening book " + sBook + " does not exists, creating new book");
  EXPECT_NE(v.back().find("Book successfully built."), std::string::npos) << v.back();

  // The dump lists moves of the current position, so the game is put back to the start position
  // first.
  Answer(e, "new");
  v = Answer(e, "book dump moves");
  ASSERT_EQ(v.size(), 5u);
  // The counts are wins, draws and losses for the side that makes the move. The two 0-1 games
  // opened with d4 give White -2 and no weight, while the three 1-0 games give e4 all of the total
  // weight of 3, hence 100 percent.
  EXPECT_EQ(v[1], "00. d4   [+0 =0 -2] \"(null)\" @ 0.000");
  EXPECT_EQ(v[2], "01. e4   [+3 =0 -0] \"(null)\" @ 100.000");
  EXPECT_EQ(v[3], " Total weight was 3.");

  // Importing the same file again adds to the stored counts instead of replacing them or skipping
  // known games: e4 goes from 3 wins to 3 + 3 = 6.
  v = Answer(e, "book import " + sPgn);
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.front(), "The opening book " + sBook + " already exists, importing new lines");
  Answer(e, "new");
  v = Answer(e, "book dump moves");
  ASSERT_EQ(v.size(), 5u);
  EXPECT_EQ(v[2], "01. e4   [+6 =0 -0] \"(null)\" @ 100.000");

}

// The engine goes on after each refused import, ends with status 0, and
// every file is as it was: bytes, kind, link and mode.
TEST(BookCommandTest, ImportNeverOverwritesOrWaitsForAFileThatIsNoBook) {
  TempDirectory dir;
  const std::string sGames = dir / "games.pgn";
  {
    std::ofstream f(sGames);
    for (int i = 0; i < 3; i++) f << "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n";
  }
  const std::string sLink = dir / "link.pgn";
  // The link gives the games file a second name. Together with the "./games.pgn" spelling in the
  // cases below, it means that comparing path strings is not enough to see that book and PGN are
  // one file.
  ASSERT_EQ(symlink(sGames.c_str(), sLink.c_str()), 0);
  const std::string sNotes = dir / "notes.txt";
  std::ofstream(sNotes) << "my notes\n";
  const std::string sDamaged = dir / "damaged.bin";
  // 71 is prime, so the size cannot be a whole number of entries. The 9 bytes of notes.txt fail
  // the same check by being shorter than one entry.
  std::ofstream(sDamaged, std::ios::binary) << std::string(71, 'x');
  const std::string sFifoPgn = dir / "ff.pgn";
  const std::string sFifoBook = dir / "f.bin";
  // A plain blocking open of a FIFO waits until the other end is opened, and nobody opens it here.
  // An import that did so would hang, and the ping in Answer would get no pong.
  ASSERT_TRUE(special_files::MakeFifo(sFifoPgn));
  ASSERT_TRUE(special_files::MakeFifo(sFifoBook));
  // This file is not created here. If the failed import left it behind, it would show up as an
  // extra entry in the final comparison.
  const std::string sNew = dir / "new.bin";

  const std::string sRefuse = " is not a valid book, refusing to change it: ";
  const std::string sSize = "Size of book is not a multiple of entry size.";
  const struct {
    std::string sBook;
    std::string sPgn;
    std::vector<std::string> vLines;
  } rgCases[] = {
      {sGames, sGames,
       {"The opening book " + sGames + " already exists, importing new lines",
        "LearnPgnOpenings: The book file " + sGames + " is the PGN file " + sGames + ", refusing to build it."}},
      {sLink, dir / "./games.pgn",
       {"The opening book " + sLink + " already exists, importing new lines",
        "LearnPgnOpenings: The book file " + sLink + " is the PGN file " + (dir / "./games.pgn") +
            ", refusing to build it."}},
      {sNotes, sGames,
       {"The opening book " + sNotes + " already exists, importing new lines",
        "LearnPgnOpenings: The book file " + sNotes + sRefuse + sSize}},
      {sDamaged, sGames,
       {"The opening book " + sDamaged + " already exists, importing new lines",
        "LearnPgnOpenings: The book file " + sDamaged + sRefuse + sSize}},
      {sFifoBook, sGames,
       {"The opening book " + sFifoBook + " already exists, importing new lines",
        "LearnPgnOpenings: The book file " + sFifoBook + " is not a regular file, refusing to change it."}},
      {sNew, sFifoPgn,
       {"The opening book " + sNew + " does not exists, creating new book",
        "LearnPgnOpenings: error reading file " + sFifoPgn + "."}},
  };
  // The snapshot is taken once all files exist and before the engine starts. It holds the
  // directory's entry names as well as each state, so added or removed files count as changes too.
  std::vector<std::pair<std::string, file_state::FILE_STATE>> vBefore;
  for (const std::string& s : file_state::Entries(dir.Path())) vBefore.push_back({s, file_state::StateOf(dir / s)});

  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("xboard");
  e.Sync();
  for (const auto& c : rgCases) {
    // The reply is not compared, but Answer still reads it, so that the next answer holds the
    // import's lines alone.
    Answer(e, "book name " + c.sBook);
    EXPECT_EQ(Answer(e, "book import " + c.sPgn), c.vLines) << c.sBook;
  }
  e.Send("quit");
  // The second snapshot waits for the engine's exit, so that it also covers anything written while
  // shutting down.
  EXPECT_EQ(e.WaitForExit(), 0);
  std::vector<std::pair<std::string, file_state::FILE_STATE>> vAfter;
  for (const std::string& s : file_state::Entries(dir.Path())) vAfter.push_back({s, file_state::StateOf(dir / s)});
  EXPECT_EQ(vAfter, vBefore);
}

// A quit while a large PGN file is read ends the engine at once (the
// reading takes seconds), and the book is not touched.
TEST(BookCommandTest, QuitStopsALongImportAndTheBookStaysAsItWas) {
  TempDirectory dir;
  const std::string sPgn = dir / "big.pgn";
  {
    std::ofstream f(sPgn);
    for (int i = 0; i < 20000; i++) {
      f << "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 "
           "8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 1-0\n\n";
    }
  }
  const std::string sBook = dir / "book.bin";
  // Two whole entries in ascending order of sig, with the other fields zeroed by the braces, make
  // a book whose size passes the entry size check that refuses damaged files.
  BOOK_ENTRY rgOld[2]{};
  rgOld[0].sig = 5;
  rgOld[1].sig = 6;
  rgOld[1].uWins = 3;
  std::ofstream(sBook, std::ios::binary) << std::string(reinterpret_cast<const char*>(rgOld), sizeof(rgOld));
  const file_state::FILE_STATE sBefore = file_state::StateOf(sBook);

  EngineSession e({"--logfile", "-", "--book", sBook});
  ASSERT_TRUE(e.Started());
  e.Send("xboard");
  // Send is used instead of Answer, which would block until the import had finished and leave
  // nothing for the quit to interrupt.
  e.Send("book import " + sPgn);
  // Waiting for the stage line makes sure that the quit arrives after the import has begun.
  e.WaitForLine("Stage 1: reading and parsing PGN");
  ASSERT_TRUE(e.matched());
  e.Send("quit");
  std::vector<std::string> vRest;
  EXPECT_EQ(e.WaitForExit(&vRest), 0);
  // A success line would mean that the import ran to its end before the quit took effect, and the
  // test would then prove nothing about stopping it.
  for (const std::string& s : vRest) EXPECT_EQ(s.find("Book successfully built."), std::string::npos) << s;
  EXPECT_EQ(file_state::StateOf(sBook), sBefore);
  // The exact list also shows that no temporary file of the interrupted import stays in the
  // directory.
  EXPECT_EQ(file_state::Entries(dir.Path()), (std::vector<std::string>{"big.pgn", "book.bin"}));
}

using session_test::IsMoveLine;

TEST(BookCommandTest, EnginePlaysItsBookMoveAndAnnouncesIt) {
  TempDirectory dir;
  const std::string sPgn = dir / "games.pgn";
  {
    std::ofstream f(sPgn);
    for (int i = 0; i < 3; i++) f << "[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n";
  }
  EngineSession e({"--logfile", "-", "--book", dir / "b.bin"});
  ASSERT_TRUE(e.Started());
  e.Send("xboard");
  e.Send("book import " + sPgn);
  e.Send("new");
  e.Send("sd 2");
  // One Sync covers the five commands above: its pong comes after their output, so the lines
  // collected after "go" belong to the move.
  e.Sync();
  e.Send("go");
  const std::vector<std::string> v = e.WaitFor(IsMoveLine);
  ASSERT_TRUE(e.matched());
  EXPECT_EQ(v.back(), "move e2e4");
  // A search could also choose e2e4, so the move alone does not prove that the book was used. The
  // announcement with the counts from the three imported games does.
  EXPECT_TRUE(Contains(v, "tellothers book move e4 [+3 =0 -0]"));
}

// The start position's key, as the engine computes it.
UINT64 StartKey() {
  // The key is computed in the test's own process, so the board tables are prepared here before
  // the position is set up. The damaged book test calls FenToPosition itself later, after its
  // calls of this function.
  board_test::EnsureBoardTables();
  POSITION sPos{};
  EXPECT_TRUE(FenToPosition(&sPos, START_FEN));
  return PositionKey(&sPos);
}

TEST(BookCommandTest, DamagedBooksStillLetTheEnginePlayLegalMoves) {
  TempDirectory dir;
  // The fixed seed yields the same bytes in every run, so a failure can be repeated.
  std::mt19937 rng(5);
  std::vector<BOOK_ENTRY> vForeign;
  for (int i = 0; i < 32; i++) {
    BOOK_ENTRY b{};
    // Every entry carries the start position's key, so a lookup at the first move meets these
    // entries with their random moves.
    b.sig = StartKey();
    b.mv.uMove = static_cast<ULONG>(rng());
    // With all 32 bits set, the wins of just two entries already add up to more than 32 bits can
    // hold.
    b.uWins = 0xFFFFFFFFu;
    b.uDraws = static_cast<ULONG>(rng());
    b.uLosses = 1;
    b.bvFlags = static_cast<ULONG>(rng()) & BOOK_FLAG_PLAY_NOW;
    vForeign.push_back(b);
  }
  std::sort(vForeign.begin(), vForeign.end(), BookEntryLess);
  // The book is written as the plain memory image of the entries. Cutting 20 bytes off it for
  // truncated.bin leaves the last entry incomplete.
  const std::string sForeign(reinterpret_cast<const char*>(vForeign.data()), vForeign.size() * sizeof(BOOK_ENTRY));
  std::string sGarbage;
  for (int i = 0; i < 36 * 200; i++) sGarbage.push_back(static_cast<char>(rng()));
  const struct { const char* szName; std::string sBytes; } rgBooks[] = {
      {"foreign.bin", sForeign},
      {"truncated.bin", sForeign.substr(0, sForeign.size() - 20)},
      {"garbage.bin", sGarbage},
  };

  EngineSession e({"--logfile", "-"});
  ASSERT_TRUE(e.Started());
  e.Send("xboard");
  for (const auto& b : rgBooks) {
    std::ofstream(dir / b.szName, std::ios::binary) << b.sBytes;
    // One engine plays all three books in turn, so each round starts a new game before it names
    // the next book.
    e.Send("new");
    e.Send("sd 2");
    e.Send("book name " + (dir / b.szName));
    e.Sync();
    e.Send("go");
    const std::vector<std::string> v = e.WaitFor(IsMoveLine);
    ASSERT_TRUE(e.matched()) << b.szName << testing::PrintToString(v);
    // The engine's move is one of the twenty legal first moves.
    const std::string sMove = v.back().substr(5);
    POSITION sPos{};
    ASSERT_TRUE(FenToPosition(&sPos, START_FEN));
    EXPECT_NE(CoordinateToMove(sMove.c_str(), &sPos).uMove, 0u) << b.szName << ": " << sMove;
    // This reply is legal after any first move of White, so it can be sent without looking at the
    // engine's choice. It makes the engine move once more with the damaged book still set.
    e.Send("e7e5");
    e.WaitFor(IsMoveLine);
    EXPECT_TRUE(e.matched()) << b.szName << ": no second move";
    // Force mode keeps the engine from playing on by itself while the next book is written and
    // named.
    e.Send("force");
    e.Sync();
    EXPECT_TRUE(e.matched()) << b.szName;
  }
}

}  // namespace

namespace {

// In process, past the input line limit: a book name keeps 255 characters.
TEST(BookCommandTest, LongBookNameKeepsItsFirst255Characters) {
  std::string sName(300, 'n');
  // The argument vector takes non-const char pointers, so the words are held in writable arrays
  // instead of string literals.
  char szBook[] = "book";
  char szSub[] = "name";
  char* argv[] = {szBook, szSub, sName.data(), nullptr};
  testing::internal::CaptureStdout();
  BookCommand(nullptr, 3, argv, nullptr);
  const std::string sOut = testing::internal::GetCapturedStdout();
  // The stored name is cut to 255 characters, while the message below still prints all 300 that
  // were passed.
  EXPECT_EQ(std::string(g_Options.BookFileName), sName.substr(0, 255));
  EXPECT_EQ(sOut, "Opening book name set to \"" + sName + "\"\n");
}

}  // namespace
