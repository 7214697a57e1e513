// The dispatcher and the commands, in process: each input line goes through
// the input queue and ParseUserInput exactly as the main loop hands it over,
// and the printed answer is compared.
#include <atomic>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/data.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "frontend/cmd_protocol.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "board/options.h"
#include "engine_fixture.h"
#include "frontend/startup.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "root/think.h"

namespace {

using engine_test::Lines;

// Sends command lines to the dispatcher and checks the captured output together with the global
// state that the commands change: the root position, the game record, the options and the move
// timer's flags. Run hands a line over as the idle main loop does, while RunSearching does so as
// if a search were in progress, after which Queued shows whether the line was consumed or left
// waiting. Many tests take the position as a FEN string before and after a command to prove that
// it changed or did not. All this state is global, so tests that loop over independent cases call
// SetUp again for each one.
std::string Fen() {
  char* sz = PositionToFen(&g_RootPosition);
  std::string s = sz ? sz : "<null>";
  SystemFreeMemoryIfSet(sz);
  return s;
}

// sLine is szBefore, a number (leading blanks allowed) with exactly
// uDecimals digits after its point (none and no point for 0), then szAfter.
bool MatchesWithNumber(const std::string& sLine, const std::string& szBefore,
                       const std::string& szAfter, std::size_t uDecimals) {
  // Must come first: it keeps the text before and after from overlapping in a short line, and the
  // unsigned subtraction below from wrapping.
  if (sLine.size() < szBefore.size() + szAfter.size()) return false;
  if (sLine.compare(0, szBefore.size(), szBefore) != 0) return false;
  if (sLine.compare(sLine.size() - szAfter.size(), szAfter.size(), szAfter) != 0) return false;
  std::string sNumber = sLine.substr(szBefore.size(), sLine.size() - szBefore.size() - szAfter.size());
  // When there is nothing but blanks, find_first_not_of returns npos and the erase empties the
  // string, which the digit check then refuses.
  sNumber.erase(0, sNumber.find_first_not_of(' '));
  const std::size_t uPoint = sNumber.find('.');
  // With no decimals wanted, the whole text counts as the integer part, so a point in it fails as
  // a non-digit. With two wanted, "12.34" is split into "12" and "34".
  const std::string sInt = uDecimals == 0 ? sNumber : sNumber.substr(0, uPoint);
  const std::string sFrac = uDecimals == 0 || uPoint == std::string::npos ? "" : sNumber.substr(uPoint + 1);
  auto fDigits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (uDecimals == 0) return fDigits(sInt);
  // A second point would end up in sFrac and fail the digit check; "12.3" fails on the length when
  // two decimals are wanted.
  return uPoint != std::string::npos && fDigits(sInt) && fDigits(sFrac) && sFrac.size() == uDecimals;
}

// bvFlags is a plain ULONG, so the atomic access is made here through a reference to it.
ULONG Flags() { return std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).load(); }

class CommandTest : public engine_test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_Options.StatusLine = 1;
    g_Options.PonderingNow = 0;
    // Clears the predicted move, so that one left by an earlier test cannot turn an ordinary move
    // into a ponder hit.
    g_Options.MoveToPonder.uMove = 0;
    SetComputerPlayer();
  }
  // The same line as the clock check hands it over during a search.
  static std::string RunSearching(const std::string& line) {
    // ParseUserInput takes its line from the queue, so the line has to be there before the call.
    QueueInputLine(line.c_str());
    ::testing::internal::CaptureStdout();
    // TRUE tells the dispatcher that a search is running. It may then act on the line, or ask the
    // search to stop and leave the line queued.
    ParseUserInput(TRUE);
    return ::testing::internal::GetCapturedStdout();
  }
  static std::string Queued() {
    // Peeking leaves the line in the queue for a later ParseUserInput; the string returned here is
    // the caller's to free.
    char* sz = PeekNextInputLine();
    std::string s = sz ? sz : "<empty>";
    SystemFreeMemoryIfSet(sz);
    return s;
  }
};

TEST_F(CommandTest, PerftPrintsTheLeafAndGenerateCountsOfEachDepth) {
  std::vector<std::string> lines = Lines(Run("perft 4"));
  // Four depth lines, then the totals and the speed.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "1. 20 nodes, 1 generate.");
  // The generate counts add up over the depths. Depth 2 alone needs 1 + 20 = 21, and with the 1 of
  // depth 1 that makes 22; depth 3 adds 1 + 20 + 400 to give 443.
  EXPECT_EQ(lines[1], "2. 400 nodes, 22 generates.");
  EXPECT_EQ(lines[2], "3. 8902 nodes, 443 generates.");
  EXPECT_EQ(lines[3], "4. 197281 nodes, 9766 generates.");
  // The total counts leaves and generates together: 20 + 400 + 8902 + 197281 = 206603, plus 9766
  // makes 216369. The time differs from run to run, so only its form is checked.
  EXPECT_TRUE(MatchesWithNumber(lines[4], "216369 total nodes, 9766 total generates in ",
                                " seconds.", 2))
      << lines[4];
  EXPECT_TRUE(MatchesWithNumber(lines[5], "That's approx ", " moves/sec", 0)) << lines[5];

  // Depth 0 searches nothing, so only the two closing lines remain.
  lines = Lines(Run("perft 0"));
  ASSERT_EQ(lines.size(), 2u);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(lines[0].rfind("0 total nodes, 0 total generates in", 0), 0u) << lines[0];
  // One leaf (a single legal move) and no leaf (stalemate): the singular word.
  ASSERT_TRUE(ResetGameFromFen("7k/8/8/8/8/8/6q1/7K w - - 0 1"));
  EXPECT_EQ(Lines(Run("perft 1"))[0], "1. 1 node, 1 generate.");
  ASSERT_TRUE(ResetGameFromFen("7k/8/8/8/8/8/5q2/7K w - - 0 1"));
  EXPECT_EQ(Lines(Run("perft 1"))[0], "1. 0 node, 1 generate.");
}

struct Reply {
  const char* szLine;
  const char* szOutput;
};

TEST_F(CommandTest, CommandsAnswerWithTheirExactLines) {
  // "NEW" shows that commands are recognised in capitals too, and the "//" row that blanks may
  // stand before a comment.
  const Reply replies[] = {
      {"ping 7", "pong 7\n"},
      {"ping", ""},
      {"protover 2",
       "feature sigint=0 sigterm=0 myname=\"vantrel 1.00\" ping=1 setboard=1 playother=1 "
       "colors=0 time=1 analyze=1 pause=0 reuse=1 done=1\n"},
      {"result", "Argc was 1\nUsage: result <result> [optional comment]\n"},
      {"rating 1900", "Error (bad usage): rating\n"},
      {"hint", "Error (not implemented): hint\n"},
      {"variant suicide", "Error (not implemented): variant\ntellics abort\n"},
      {"set nosuch", "Error (invalid variable): nosuch\n"},
      {"perft", "Usage: perft <required_depth>\n"},
      {"perft 5000", "Error: invalid depth.\n"},
      {"perft 100", "Error: invalid depth.\n"},
      {"perft 65", "Error: invalid depth.\n"},  // deeper than a context holds
      {"perft -1", "Error: invalid depth.\n"},
      {"test", "Error (missing argument)\n"},
      {"test see", "Usage: test see <required-move>\n"},
      {"test see exd5", "Error (invalid move): 'exd5'\n"},
      {"test draw", "drawcount = 0\n"},
      {"test nothing", ""},
      {"undo", "Error (can't undo): undo\n"},
      {"computer", "tellics +alias whisper kib\n"},
      {"NEW", "tellics -alias whisp*\n"},
      {"e2e5", "Unknown/illegal move/command: \"e2e5\"\n"},
      {"# a comment", ""},
      {"   // another", ""},
      {"post", ""},
  };
  for (const Reply& r : replies) {
    SCOPED_TRACE(r.szLine);
    // Lines such as NEW and post change the game or the options, so each row needs a fresh start.
    SetUp();
    EXPECT_EQ(Run(r.szLine), r.szOutput);
  }
}

TEST_F(CommandTest, EvalPrintsTheStaticScoreOfTheGamePositionForTheSideToMove) {
  EXPECT_EQ(Run("eval"), "Static eval: +0.00\n");
  ASSERT_TRUE(ResetGameFromFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"));
  // The score is from the mover's view: the same extra white pawn is +2.25 with White to move and
  // -2.25 below with Black to move.
  EXPECT_EQ(Run("eval"), "Static eval: +2.25\n");
  ASSERT_TRUE(ResetGameFromFen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"));
  EXPECT_EQ(Run("eval"), "Static eval: -2.25\n");
}

TEST_F(CommandTest, InputThatIsNoMoveCommandOrFenLeavesTheGameAlone) {
  // Moves away from the start position first, so that a line which wrongly restarted the game
  // would show in the FEN.
  ASSERT_TRUE(Run("e2e4").empty());
  const std::string sFen = Fen();
  for (const char* sz : {"hello", "/x", "e9e4", "kq", "setbord 8/8/8/8/8/8/8/8 w - - 0 1"}) {
    SCOPED_TRACE(sz);
    const std::string sOut = Run(sz);
    const std::string sWant = std::string("Unknown/illegal move/command: \"") + sz + "\"\n";
    // Has to stop the test: with a shorter output the subtraction below would wrap and substr
    // would throw.
    ASSERT_GE(sOut.size(), sWant.size());
    EXPECT_EQ(sOut.substr(sOut.size() - sWant.size()), sWant);  // FEN parser notes may precede it
    EXPECT_EQ(Fen(), sFen);
  }
}

TEST_F(CommandTest, ABareFenLineStartsANewGameWithoutChangingThePlayMode) {
  // A mode other than force, since the setboard command does switch to force and the bare FEN must
  // not.
  g_Options.ePlayMode = MODE_PLAY_BLACK;
  Run("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
  EXPECT_EQ(g_RootPosition.uToMove, static_cast<ULONG>(BLACK));
  EXPECT_EQ(g_uGameToMove, static_cast<ULONG>(BLACK));
  EXPECT_EQ(g_Options.ePlayMode, MODE_PLAY_BLACK);
  ASSERT_NE(g_GameData.sHeader.szInitialFen, nullptr);
}

TEST_F(CommandTest, MovesInBothNotationsArePlayedIntoTheGame) {
  EXPECT_EQ(Run("e2e4"), "");
  EXPECT_EQ(Run("e5"), "");
  EXPECT_EQ(Run("Nf3"), "");
  EXPECT_EQ(Run("b8c6"), "");
  // The index counts half-moves from 0, so 3 is Black's second move. It was typed as b8c6 but is
  // stored in SAN.
  ASSERT_NE(GetNthGameMove(3), nullptr);
  EXPECT_STREQ(GetNthGameMove(3)->szSan, "Nc6");
  // The number is that of the move White is about to make: two are played, so it is 3.
  EXPECT_EQ(g_MoveNumber[WHITE], 3u);
}

TEST_F(CommandTest, TokensAreCutAtBlanksOutsideQuotesAndBracesAndStopAt32) {
  std::string sLine;
  for (int i = 0; i < 40; i++) sLine += "w" + std::to_string(i) + " ";
  // The tokenizer takes a writable buffer, so the text is copied and given its terminating zero.
  std::vector<char> buf(sLine.begin(), sLine.end());
  buf.push_back('\0');
  char* argv[MAX_ARGS + 1] = {};
  // Forty words go in, and the words after the 32nd are dropped without an error.
  EXPECT_EQ(TokenizeInputLine(buf.data(), argv), 32u);
  EXPECT_STREQ(argv[31], "w31");

  // The quotes and braces hold a group together and remain part of the token.
  char szGroups[] = "setboard \"a b\" {c d} e";
  ASSERT_EQ(TokenizeInputLine(szGroups, argv), 4u);
  EXPECT_STREQ(argv[0], "setboard");
  EXPECT_STREQ(argv[1], "\"a b\"");
  EXPECT_STREQ(argv[2], "{c d}");
  EXPECT_STREQ(argv[3], "e");
}

TEST_F(CommandTest, ColourCommandsSetThePlayModeAndMoveTheEnginesRecord) {
  // "go" gives the engine the side to move and "playother" the other side. "black" and "white"
  // name the side that gets the move, and the engine takes the opposite colour: "black" from the
  // start position leaves Black to move and the engine playing White.
  struct Case {
    const char* szFen;
    const char* szCommand;
    ULONG eMode;
    ULONG uToMoveAfter;
  } cases[] = {
      {START_FEN, "go", MODE_PLAY_WHITE, WHITE},
      {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", "go", MODE_PLAY_BLACK, BLACK},
      {START_FEN, "playother", MODE_PLAY_BLACK, WHITE},
      {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", "playother", MODE_PLAY_WHITE, BLACK},
      {START_FEN, "force", MODE_FORCE, WHITE},
      {START_FEN, "black", MODE_PLAY_WHITE, BLACK},
      {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", "white", MODE_PLAY_BLACK, WHITE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.szCommand) + " in " + c.szFen);
    SetUp();
    g_Options.ePlayMode = MODE_PLAY_WHITE;  // start from another colour
    ASSERT_TRUE(ResetGameFromFen(c.szFen));
    SetComputerPlayer();
    Run(c.szCommand);
    EXPECT_EQ(g_Options.ePlayMode, c.eMode);
    EXPECT_EQ(g_RootPosition.uToMove, c.uToMoveAfter);
    // Computes the signature from scratch. A command that changes the side to move without
    // updating the stored signature fails here.
    EXPECT_EQ(g_RootPosition.sigNonPawn, ComputeNonPawnSignature(&g_RootPosition));
    const char* szMine = g_GameData.sHeader.rgPlayer[GetMyColor()].szName;
    ASSERT_NE(szMine, nullptr);
    EXPECT_STREQ(szMine, "vantrel");
  }
}

// A side that attacks the other king never gets the move: the colour
// command answers one error line and changes nothing.
TEST_F(CommandTest, ColourCommandsRefuseToLetASideCaptureTheKing) {
  // In the first case Black is in check from h5, so "white" would let White take the king. In the
  // second the black rook on f1 checks the white king, so "black" would do the same for Black.
  struct Case {
    const char* szSetUp;  // lines run first, ';' between them
    const char* szCommand;
  } cases[] = {
      {"e2e4;f7f5;Qh5", "white"},  // black in check, black to move
      {"setboard rn2k3/pppb1p2/5qpb/1P1P4/3p1P2/N7/P3P2P/1R1QKr1R w Kq - 0 19", "black"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szCommand);
    SetUp();
    // Cuts the set-up at each ';'. After the last piece find returns npos, the rest becomes empty
    // and the loop ends.
    for (std::string sRest = c.szSetUp; !sRest.empty();) {
      const std::size_t u = sRest.find(';');
      EXPECT_EQ(Run(sRest.substr(0, u)), "");
      sRest = u == std::string::npos ? "" : sRest.substr(u + 1);
    }
    const std::string sFen = Fen();
    const ULONG eMode = g_Options.ePlayMode;
    // Keeps the pointer and not the text; the comparison after the command therefore also notices
    // a name that was freed and written anew.
    const char* szWhite = g_GameData.sHeader.rgPlayer[WHITE].szName;
    EXPECT_EQ(Run(c.szCommand),
              std::string("Error (illegal position, the other king is in check): ") + c.szCommand +
                  "\n");
    EXPECT_EQ(Fen(), sFen);
    EXPECT_EQ(g_Options.ePlayMode, eMode);
    EXPECT_EQ(g_GameData.sHeader.rgPlayer[WHITE].szName, szWhite);
  }
  // The king capture that the refused command would have allowed is no move.
  SetUp();
  for (const char* sz : {"e2e4", "f7f5", "Qh5", "white"}) Run(sz);
  // Black is still to move after the refusal, so the white queen's capture cannot be found among
  // the legal moves.
  EXPECT_EQ(Run("Qxe8"), "Unknown/illegal move/command: \"Qxe8\"\n");
}

// Handing the move over where it is safe: the game goes on from there and
// takes back across the change.
TEST_F(CommandTest, AMoveAndATakebackAfterAColourChange) {
  const std::string sStart = Fen();
  Run("e2e4");
  const std::string sAfterE4 = Fen();
  EXPECT_EQ(Run("white"), "");
  const std::string sWhiteAgain = Fen();
  // Only the side to move was handed over, yet that is enough to make the FEN differ.
  EXPECT_NE(sWhiteAgain, sAfterE4);
  EXPECT_EQ(Run("d2d4"), "");
  EXPECT_EQ(g_RootPosition.uToMove, static_cast<ULONG>(BLACK));
  EXPECT_EQ(Run("undo"), "");
  EXPECT_EQ(Fen(), sWhiteAgain);
  // Two takebacks undo two moves. The change of colour is no entry of its own in the move list,
  // and the second undo goes straight back to the position before e2e4.
  EXPECT_EQ(Run("undo"), "");
  EXPECT_EQ(Fen(), sStart);
}

TEST_F(CommandTest, HandingTheMoveOverDropsTheEnPassantSquare) {
  // Black has just played e7e5 and the white pawn on d5 can take en passant on e6, so the square
  // is a real one.
  const char* szFen = "rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3";
  ASSERT_TRUE(ResetGameFromFen(szFen));
  // Checks the premise: had the FEN reader dropped the square, the test below would prove nothing.
  ASSERT_NE(g_RootPosition.cEpSquare, static_cast<COOR>(ILLEGAL_COORD));
  Run("white");  // white already moves: the square stays valid
  EXPECT_NE(g_RootPosition.cEpSquare, static_cast<COOR>(ILLEGAL_COORD));
  Run("black");
  EXPECT_EQ(g_RootPosition.uToMove, static_cast<ULONG>(BLACK));
  // The right to take on e6 was White's. Once Black has the move it is void and must leave both
  // the position and its signature.
  EXPECT_EQ(g_RootPosition.cEpSquare, static_cast<COOR>(ILLEGAL_COORD));
  EXPECT_EQ(g_RootPosition.sigNonPawn, ComputeNonPawnSignature(&g_RootPosition));
}

TEST_F(CommandTest, AnalyzeRemembersTheModeBeforeTheFirstAnalyze) {
  g_Options.ePlayMode = MODE_PLAY_WHITE;
  Run("analyze");
  // The second analyze must not store MODE_ANALYZE as the mode to return to, or exit would never
  // leave the analysis.
  Run("analyze");
  EXPECT_EQ(g_Options.ePlayMode, MODE_ANALYZE);
  std::strcpy(g_Options.szBestLine, "1. e4 e5");
  EXPECT_EQ(Run("."), "1. e4 e5\n");
  Run("exit");
  EXPECT_EQ(g_Options.ePlayMode, MODE_PLAY_WHITE);
  // The best line is still in its buffer here; "." prints it only while analyzing.
  EXPECT_EQ(Run("."), "");
  // The buffer is global, so it is emptied for the tests that follow.
  g_Options.szBestLine[0] = '\0';
}

// An analysis goes on in the new game or position, as after a move; exit
// then returns to the mode from before analyze.
TEST_F(CommandTest, InAnalyzeModeNewAndSetboardOnlyChangeThePosition) {
  g_Options.ePlayMode = MODE_PLAY_WHITE;
  Run("analyze");
  // Outside an analysis this same command would switch to force mode.
  Run("setboard 4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
  EXPECT_EQ(g_Options.ePlayMode, MODE_ANALYZE);
  // The first 28 characters end just before the two move counters, which are left out of the
  // comparison.
  EXPECT_EQ(Fen().substr(0, 28), "4k3/8/8/8/8/8/4P3/4K3 b - - ");
  g_Options.SearchDepthLimit = 4;
  // One input line with two commands: a legal king move in the position just set up, then a new
  // game.
  Run("e8d7; new");
  EXPECT_EQ(g_Options.ePlayMode, MODE_ANALYZE);
  EXPECT_EQ(Fen().substr(0, 8), "rnbqkbnr");
  // The limit of 4 set above is gone, so "new" resets the depth even when the mode stays.
  EXPECT_EQ(g_Options.SearchDepthLimit, 63u);
  Run("exit");
  EXPECT_EQ(g_Options.ePlayMode, MODE_PLAY_WHITE);
}

TEST_F(CommandTest, NewRestartsTheGameWithTheEngineAsBlack) {
  Run("e2e4");
  g_Options.SearchDepthLimit = 4;
  Run("new");
  EXPECT_EQ(g_Options.SearchDepthLimit, 63u);
  EXPECT_EQ(g_Options.ePlayMode, MODE_PLAY_BLACK);
  // The list is circular, and an empty one has a head that points to itself.
  EXPECT_EQ(g_GameData.sMoveList.Flink, &g_GameData.sMoveList);
  EXPECT_EQ(g_GameData.sHeader.szInitialFen, nullptr);
  ASSERT_NE(g_GameData.sHeader.rgPlayer[BLACK].szName, nullptr);
  EXPECT_STREQ(g_GameData.sHeader.rgPlayer[BLACK].szName, "vantrel");
}

TEST_F(CommandTest, SetboardLoadsAFenWithItsBlanksOrShowsTheCurrentOne) {
  g_Options.ePlayMode = MODE_PLAY_BLACK;
  // The extra blanks before the FEN and the newline after it are dropped, while the blanks between
  // its fields are kept, as the stored text below shows.
  EXPECT_EQ(Run("setboard   4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\n"), "");
  EXPECT_EQ(g_Options.ePlayMode, MODE_FORCE);
  ASSERT_NE(g_GameData.sHeader.szInitialFen, nullptr);
  EXPECT_STREQ(g_GameData.sHeader.szInitialFen, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
  EXPECT_EQ(Run("setboard"), "Current board FEN is: " + Fen() + "\n");
  const std::string sOut = Run("setboard 4k3/8/8 zz");
  // Only the last line is compared, as the FEN reader may print notes of its own before it. The
  // game set up before stays in place.
  EXPECT_EQ(Lines(sOut).back(), "Error (malformed FEN): 4k3/8/8 zz");
  EXPECT_STREQ(g_GameData.sHeader.szInitialFen, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
}

TEST_F(CommandTest, RemoveTakesBackWhatItCanThenReports) {
  Run("e2e4");
  // The command takes back two half-moves. Here there is only one: it is undone all the same, and
  // then the error is printed.
  EXPECT_EQ(Run("remove"), "Error (unable to takeback move)\n");
  EXPECT_EQ(g_GameData.sMoveList.Flink, &g_GameData.sMoveList);
  Run("e2e4");
  Run("e7e5");
  Run("g1f3");
  EXPECT_EQ(Run("remove"), "");
  EXPECT_EQ(g_MoveNumber[WHITE], 2u);
  // Of three half-moves only e2e4 is left, so it is Black's turn again.
  EXPECT_EQ(g_uGameToMove, static_cast<ULONG>(BLACK));
}

TEST_F(CommandTest, ResultStoresTheResultAndLeavesPlayForForceMode) {
  // The modes before the command differ on purpose: whatever the result and the mode, the game
  // must end up in force mode, where the engine's colour is Black.
  struct Case {
    const char* szLine;
    ULONG eModeBefore;
    INT eResult;
  } cases[] = {
      {"result 1-0 {White mates}", MODE_PLAY_WHITE, RESULT_WHITE_WINS},
      {"result 0-1", MODE_FORCE, RESULT_BLACK_WINS},
      {"result 1/2-1/2 {agreed}", MODE_PLAY_BLACK, RESULT_DRAW},
      {"result =", MODE_FORCE, RESULT_DRAW},
      {"result *", MODE_PLAY_BLACK, RESULT_UNKNOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szLine);
    SetUp();
    g_Options.ePlayMode = c.eModeBefore;
    Run(c.szLine);
    EXPECT_EQ(GetGameResult().eResult, c.eResult);
    EXPECT_EQ(g_Options.ePlayMode, MODE_FORCE);
    EXPECT_EQ(GetMyColor(), static_cast<ULONG>(BLACK));
  }
}

TEST_F(CommandTest, IdKeepsTheNonBlankCharactersOfTheRestOfTheLine) {
  Run("id WAC 001");
  EXPECT_STREQ(g_szProblemId, "WAC001");
  EXPECT_EQ(Run("id"), "The current position's id is: \"WAC001\"\n");
  Run("id x");
  // A shorter id replaces the longer one completely, with no old characters behind it.
  EXPECT_STREQ(g_szProblemId, "x");
  Run("id " + std::string(300, 'z'));
  // Longer text is cut at 255 characters instead of being refused.
  EXPECT_EQ(std::strlen(g_szProblemId), 255u);
}

TEST_F(CommandTest, NamesRatingsAndXboardMode) {
  Run("rating 1900 1800");
  EXPECT_EQ(g_GameData.sHeader.rgPlayer[BLACK].uRating, 1900u);  // force mode: the engine is black
  EXPECT_EQ(g_GameData.sHeader.rgPlayer[WHITE].uRating, 1800u);
  // Numbers out of range saturate instead of wrapping.
  Run("rating 4294967297 -5");
  // 4294967297 is 2^32 + 1, which would wrap to 1. It stops at the largest value, and -5 stops at
  // 0.
  EXPECT_EQ(g_GameData.sHeader.rgPlayer[BLACK].uRating, 4294967295u);
  EXPECT_EQ(g_GameData.sHeader.rgPlayer[WHITE].uRating, 0u);
  Run("name bob");
  // The name goes to the opponent's record, which is White's while the engine is Black.
  EXPECT_STREQ(g_GameData.sHeader.rgPlayer[WHITE].szName, "bob");
  EXPECT_EQ(Run("name"), "\n\n");
  EXPECT_EQ(g_Options.Xboard, 1u);
}

TEST_F(CommandTest, ThePromptNamesTheSideToMoveAndItsMoveNumber) {
  ::testing::internal::CaptureStdout();
  ShowStatusPrompt();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "_white(move 1)_\n");
  Run("e2e4");
  g_Options.PonderingNow = 1;
  // The reply can be read only in the position after e2e4, so that move has to be made first.
  g_Options.MoveToPonder = SanToMove("e5", &g_RootPosition);
  ::testing::internal::CaptureStdout();
  ShowStatusPrompt();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "_[pondering e5] black(move 1)_\n");
  // Either setting alone silences the prompt: the first round has xboard mode with the status line
  // on, the second has the status line off without xboard mode.
  for (int i = 0; i < 2; i++) {
    g_Options.Xboard = i == 0;
    g_Options.StatusLine = i == 1 ? 0 : 1;
    ::testing::internal::CaptureStdout();
    ShowStatusPrompt();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  }
}

TEST_F(CommandTest, TestGenerateListsOnlyEvasionsInCheck) {
  EXPECT_EQ(Lines(Run("test generate")).back(), "20 legal move(s).");
  ASSERT_TRUE(ResetGameFromFen("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1"));
  // The king can take the undefended rook on e2 or step to d1 or f1; d2 and f2 are covered by the
  // rook.
  EXPECT_EQ(Lines(Run("test generate")).back(), "3 legal move(s).");
}

TEST_F(CommandTest, TestDrawCountsTheGamePositionBackToTheLastPawnMove) {
  // The position after 1. e4 comes back twice; the pawn move's own
  // position counts too.
  for (const char* sz : {"e2e4", "g8f6", "g1f3", "f6g8", "f3g1", "g8f6", "g1f3", "f6g8", "f3g1"}) {
    ASSERT_EQ(Run(sz), "") << sz;
  }
  // The position stands on the board after half-moves 1, 5 and 9.
  EXPECT_EQ(Run("test draw"), "drawcount = 3\n");
}

TEST_F(CommandTest, TestSeeValuesALegalCapture) {
  ASSERT_TRUE(ResetGameFromFen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1"));
  // Nothing defends the pawn on d5, so the capture wins it outright and the value is that of one
  // pawn.
  EXPECT_EQ(Run("test see exd5"), "SEE says that the value of move 'exd5' is 100\n");
}

// The dispatcher as the clock check calls it while a search runs.
TEST_F(CommandTest, DuringASearchOnlyCommandsThatMayRunDoSoAndTheRestWaits) {
  // Switched off first, so that the 1 checked below can only come from the command.
  g_Options.PostLines = 0;
  EXPECT_EQ(RunSearching("post"), "");
  EXPECT_EQ(g_Options.PostLines, 1u);
  EXPECT_EQ(Queued(), "<empty>");
  EXPECT_EQ(Flags() & TIMER_STOP_SEARCHING, 0u);

  EXPECT_EQ(RunSearching("# note"), "");
  EXPECT_EQ(Queued(), "<empty>");

  // "new" would replace the game under the running search, so it only raises the stop flag and
  // keeps its place in the queue.
  EXPECT_EQ(RunSearching("new"), "COMPLEX INPUT --> stop searching now\n");
  EXPECT_NE(Flags() & TIMER_STOP_SEARCHING, 0u);
  EXPECT_EQ(Queued(), "new");  // run by the main loop after the search
  // Had "new" been carried out already, the mode would be MODE_PLAY_BLACK.
  EXPECT_EQ(g_Options.ePlayMode, MODE_FORCE);
  while (char* sz = DequeueInputLine()) SystemFreeMemory(sz);

  // Lowers the stop flag again, so that the next line meets a search that nobody has stopped yet.
  std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
  const std::string sFenLine = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
  EXPECT_EQ(RunSearching(sFenLine), "COMPLEX INPUT --> stop searching now\n");
  EXPECT_EQ(Queued(), sFenLine);
  EXPECT_EQ(Fen().substr(0, 8), "rnbqkbnr");  // not set up during the search
}

TEST_F(CommandTest, DuringPonderingThePredictedMoveConvertsTheSearch) {
  g_Options.PonderingNow = 1;
  g_Options.MoveToPonder = SanToMove("e4", &g_RootPosition);
  // The prediction was given as e4 and the move arrives as e2e4; they match because the moves are
  // compared and not their text.
  EXPECT_EQ(RunSearching("e2e4"), "PREDICTED MOVE PLAYED --> converting to search\n");
  EXPECT_EQ(g_Options.PonderingNow, 0u);
  EXPECT_EQ(g_Options.fPonderHit, 1u);
  EXPECT_EQ(g_Options.ThinkingNow, 1u);
  EXPECT_EQ(Queued(), "<empty>");
  EXPECT_EQ(Flags() & TIMER_STOP_SEARCHING, 0u);
  // The line is consumed but the move is not yet in the game record: the dispatcher only sets the
  // flags here and leaves making the move to later code.
  EXPECT_EQ(g_GameData.sMoveList.Flink, &g_GameData.sMoveList);  // not made here
  g_Options.ThinkingNow = 0;
  g_Options.fPonderHit = 0;

  // MoveToPonder is still e4 from above, so d4 is the wrong guess.
  g_Options.PonderingNow = 1;
  EXPECT_EQ(RunSearching("d4"), "NONPREDICTED MOVE PLAYED --> stop pondering now\n");
  EXPECT_NE(Flags() & TIMER_STOP_SEARCHING, 0u);
  EXPECT_EQ(Queued(), "d4");
  // Afterwards the main loop reads it again and makes it once, silently.
  g_Options.PonderingNow = 0;
  ::testing::internal::CaptureStdout();
  // Nothing new is queued here. The d4 that stayed behind is read now, with FALSE because no
  // search runs any more.
  ParseUserInput(FALSE);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ASSERT_NE(GetNthGameMove(0), nullptr);
  EXPECT_STREQ(GetNthGameMove(0)->szSan, "d4");

  // The queen on d8 is shut in by the pawn on e7. A line that is neither a move nor a command is
  // answered at once and does not stay queued.
  EXPECT_EQ(RunSearching("Qh4"), "Unknown/illegal move/command: \"Qh4\"\n");  // blocked
  EXPECT_EQ(Queued(), "<empty>");
}

TEST_F(CommandTest, TheRememberedPredictionIsNoPonderHitWhenNoPonderSearchRuns) {
  // Thinking (or analysing) with a stale MoveToPonder: the move stops the
  // search and waits, it does not convert anything.
  g_Options.PonderingNow = 0;
  // The move sent next equals this prediction, so PonderingNow being 0 is the only thing that
  // keeps it from counting as a hit.
  g_Options.MoveToPonder = SanToMove("e4", &g_RootPosition);
  EXPECT_EQ(RunSearching("e2e4"), "NONPREDICTED MOVE PLAYED --> stop pondering now\n");
  EXPECT_EQ(g_Options.fPonderHit, 0u);
  EXPECT_NE(Flags() & TIMER_STOP_SEARCHING, 0u);
  // The move waits in the queue to be made once the search has stopped.
  EXPECT_EQ(Queued(), "e2e4");
}

}  // namespace
