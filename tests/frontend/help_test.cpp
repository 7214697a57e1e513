// help and dump: the command listing, one command's help, and what dump
// prints for each of its arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "board/chess.h"
#include "board/eval_types.h"
#include "engine_fixture.h"
#include "game/gamelist.h"

namespace {

using engine_test::EngineTest;
using engine_test::Lines;

using HelpTest = EngineTest;

// The command table's help texts, protocol group first, hidden rows left out.
const char* const kHelpListing =
    "xboard/WinBoard protocol support commands:\n"
    "------------------------------------------\n"
    "?            : Stop thinking and move immediately\n"
    ".            : Show engine's current best line when in analyze mode\n"
    "analyze      : Enter analyze mode\n"
    "black        : Sets black to move and computer to play white\n"
    "easy         : Disable pondering\n"
    "exit         : Leave analyze mode\n"
    "force        : Enter force mode, engine plays neither side\n"
    "go           : Sets engine to play side on move, begin thinking\n"
    "hard         : Enable pondering\n"
    "hint         : Ask the engine for a hint\n"
    "level        : Sets game time controls\n"
    "new          : Start a new game\n"
    "nopost       : Do not show thinking\n"
    "otim         : Inform the engine about opponent's clock\n"
    "playother    : Play the other side\n"
    "post         : Show thinking\n"
    "rating       : Inform the engine ratings\n"
    "remove       : Take back a full move\n"
    "result       : Inform the engine about a game result\n"
    "sd           : Set engine maximum search depth\n"
    "setboard     : Load a board position\n"
    "sn           : Set the engine max nodes per search limit\n"
    "st           : Set the engine search time\n"
    "time         : Tell the engine how its clock stands\n"
    "undo         : Take back a halfmove\n"
    "variant      : Tell the engine what variant the game is\n"
    "white        : Sets white to move, engine plays black\n"
    "\n"
    "Internal engine commands:\n"
    "-------------------------\n"
    "avoid        : Set a move to avoid (up to three)\n"
    "bench        : Run a benchmark search and show its speed\n"
    "book         : Manage the opening book\n"
    "computer     : Informs the engine that it is playing another computer\n"
    "dump         : Dumps a structure, position, moves, or pgn\n"
    "draw         : Offer the engine a draw\n"
    "eval         : Run a static eval\n"
    "evaldna      : Read or write the DNA from the eval code.\n"
    "help         : Show a list of commands available\n"
    "id           : Set a problem id name\n"
    "name         : Tell the engine your name\n"
    "perft        : Run a perft test on the move generator code.\n"
    "quit         : Exit the engine\n"
    "rated        : Inform the engine that this is a rated game\n"
    "script       : Run a script\n"
    "set          : View or change an engine variable\n"
    "solution     : Set a solution move (up to three)\n"
    "test         : Run an internal debugging command\n"
    "unrated      : Tell the engine that the game is unrated\n"
    "version      : Display current version number and build options\n";

// The whole output is compared as one string, so a command that is added, renamed, reordered or
// newly hidden, or a change to its help text, needs the same change in kHelpListing.
TEST_F(HelpTest, ListsBothGroupsWithoutHiddenCommands) { EXPECT_EQ(Run("help"), kHelpListing); }

// Names are matched whole and without regard to case: "SET" finds set, while "lev" does not find
// level.
TEST_F(HelpTest, OneCommandByNameButNeverAHiddenOne) {
  EXPECT_EQ(Run("help level"), "level        : Sets game time controls\n");
  EXPECT_EQ(Run("help SET"), "set          : View or change an engine variable\n");
  // A name that finds nothing gives empty output, not an error. psqt shows that this holds for a
  // real command too: LearnTest runs it, yet help keeps quiet about it.
  for (const char* sz : {"help ping", "help psqt", "help xboard", "help nosuch", "help lev"}) {
    SCOPED_TRACE(sz);
    EXPECT_EQ(Run(sz), "");
  }
}

TEST_F(HelpTest, DumpArguments) {
  EXPECT_EQ(Run("dump"), "Error (missing argument)\n");
  // An unknown argument prints nothing, unlike a missing one, which gives the error line above.
  EXPECT_EQ(Run("dump nothing"), "");
  // rfind with position 0 can match only at the very start, so this is a prefix test; what dump
  // prints after the FEN fields is left open.
  EXPECT_EQ(Run("dump BOARD").rfind("FEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0), 0u);
  EXPECT_EQ(Run("dump evaldna").rfind("EvalDNA: ", 0), 0u);
  // Run cuts this at the semicolon and plays two moves, which the pgn dump below needs in the game
  // list. Their own output is dropped.
  Run("e4; e5");
  const std::string sPgn = Run("dump Pgn");
  // No result has been set for this game, so both the tag and the end of the move text show "*".
  EXPECT_NE(sPgn.find("[Result \"*\"]\n"), std::string::npos) << sPgn;
  EXPECT_NE(sPgn.find(" 1. e4 e5 *"), std::string::npos) << sPgn;
}

// Rows come from the game list, two plies to a row. Three plies therefore give one full row and
// one with white's move only.
TEST_F(HelpTest, DumpMovesPrintsTwoColumnsNumberedByWhitesMoves) {
  Run("e4; e5; Nf3");
  // White's move is followed by a tab even when black has not replied, so row 2 ends in "Nf3", a
  // tab and the newline.
  EXPECT_EQ(Run("dump moves"),
            "\twhite\tblack\n\t-----\t-----\n"
            " 1.\te4\te5\n"
            " 2.\tNf3\t\n");
  // A game that starts with black to move begins its first row with
  // black's move and no number; each colour counts its own moves from 1.
  ASSERT_TRUE(ResetGameFromFen("4k3/4p3/8/8/8/8/4P3/4K3 b - - 0 1"));
  // Black's e5 is the first ply and stands alone; white's e4 is the second ply but white's first
  // move, so it gets number 1.
  Run("e5; e4");
  EXPECT_EQ(Run("dump moves"),
            "\twhite\tblack\n\t-----\t-----\n"
            "e5\n"
            " 1.\te4\t\n");
}

// Each record row has the text, a leader up to column 40 and the number from column 41. After the
// 20 record rows come a rule and the hash table size, 22 lines in all.
TEST_F(HelpTest, DumpSizesAlignsTheNumbersAfterADotLeader) {
  const std::vector<std::string> lines = Lines(Run("dump sizes"));
  // The order matters: entry i is compared with output line i. A record added to the dump must be
  // added here at the same place, and the counts 20 and 22 and the indexes below must follow.
  const char* const kRecords[] = {
      "PAWN_HASH_ENTRY", "HASH_ENTRY", "MOVE", "ATTACK_BITV", "SQUARE", "POSITION", "MOVE_STACK",
      "PLY_INFO", "COUNTERS", "SEARCHER_THREAD_CONTEXT", "GAME_OPTIONS", "MOVE_TIMER",
      "PIECE_DATA", "VECTOR_DELTA", "GAME_PLAYER", "GAME_HEADER", "GAME_MOVE", "GAME_DATA",
      "SEE_LIST", "BOOK_ENTRY"};
  // A fatal check, because the code below indexes up to lines[21].
  ASSERT_EQ(lines.size(), 22u);
  char szFirst[64];
  std::snprintf(szFirst, sizeof(szFirst), "sizeof(PAWN_HASH_ENTRY). . . . . . . . . %zu bytes",
                sizeof(PAWN_HASH_ENTRY));
  EXPECT_EQ(lines[0], szFirst);
  for (std::size_t i = 0; i < 20; i++) {
    SCOPED_TRACE(kRecords[i]);
    const std::string sText = std::string("sizeof(") + kRecords[i] + ")";
    const std::string& s = lines[i];
    // Columns up to 41 are read below, so a shorter row must stop the test here.
    ASSERT_GT(s.size(), 41u);
    EXPECT_EQ(s.substr(0, sText.size()), sText);
    // Dots stand on odd columns whatever the length of the name, so they line up from row to row.
    // sizeof(PAWN_HASH_ENTRY) has 23 characters and its first dot follows at once in column 23;
    // sizeof(PLY_INFO) has 16, so column 16 is blank and the first dot is in column 17.
    for (std::size_t c = sText.size(); c < 41; c++) EXPECT_EQ(s[c], (c & 1) ? '.' : ' ') << c;
    // The number is left-aligned: its first digit is in column 41, with no padding before it.
    EXPECT_NE(s[41], ' ');
    EXPECT_EQ(s.substr(s.size() - 6), " bytes");
  }
  EXPECT_EQ(lines[7], "sizeof(PLY_INFO) . . . . . . . . . . . . " + std::to_string(sizeof(PLY_INFO)) + " bytes");
  EXPECT_EQ(lines[20], std::string(49, '-'));
  // This depends on the table size the engine starts with, as the fixture passes no option but the
  // log name: 1048576 bytes is 1024 * 1024, shown as 1 Mb.
  EXPECT_EQ(lines[21], "Current main hash table size . . . . . . 1048576 bytes (~1 Mb)");
}

}  // namespace
