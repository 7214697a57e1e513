// The game record: new games, players, official moves, takebacks, the
// repetition walks and the move pool.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/data.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "board/options.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "game_fixture.h"

namespace {

// The conventional FEN of the initial position (digits for empty ranks).
constexpr const char* kConventionalStart =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Copies the text and frees the engine's buffer at once, so callers can compare results without
// owning memory. A failed conversion gives "<null>", which shows up as a mismatch instead of a
// crash.
std::string Fen(const POSITION* pos) {
  char* sz = PositionToFen(pos);
  std::string s = sz ? sz : "<null>";
  SystemFreeMemoryIfSet(sz);
  return s;
}

// The board, side and castling fields of a FEN.
std::string FirstThreeFields(const std::string& sFen) {
  // Finds the third space and cuts before it, dropping the en passant square and both counters,
  // which the expected texts of the long game do not carry. A text without spaces, such as
  // "<null>", comes back whole.
  std::size_t u = sFen.find(' ');
  u = sFen.find(' ', u + 1);
  u = sFen.find(' ', u + 1);
  return sFen.substr(0, u);
}

// Walks the circular list from its head until it meets the head again. In an empty list the head
// points to itself, which gives 0. Counting the links checks the list itself instead of trusting a
// counter.
ULONG MoveCount() {
  ULONG n = 0;
  for (LIST_ENTRY* p = g_GameData.sMoveList.Flink; p != &g_GameData.sMoveList; p = p->Flink) n++;
  return n;
}

class GameTest : public game_test::GameRecordTest {
 protected:
  // Plays a move given in coordinate notation; false when refused.
  static bool Play(const char* szMove) {
    // The conversion gives a zero move for text it cannot use, but it does not test legality. That
    // is left to OfficiallyMakeMove, so false can come from either step.
    MOVE mv = CoordinateToMove(szMove, &g_RootPosition);
    return mv.uMove != 0 && OfficiallyMakeMove(mv);
  }
};

// The comparison is of texts, not positions: the conventional FEN describes the same start but is
// spelled differently from START_FEN, so it is stored.
TEST_F(GameTest, NewGamesStoreTheInitialFenOnlyWhenItDiffersFromTheStartText) {
  struct Case {
    const char* szFen;
    bool fInitialFenStored;
    ULONG uToMove;
  } cases[] = {
      {START_FEN, false, WHITE},
      {kConventionalStart, true, WHITE},
      {"4k3/8/8/8/8/8/4P3/4K3 b - - 7 23", true, BLACK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szFen);
    (void)Play("e2e4");  // leave a move for the reset to clear
    ASSERT_TRUE(ResetGameFromFen(c.szFen));
    EXPECT_EQ(g_GameData.sHeader.szInitialFen != nullptr, c.fInitialFenStored);
    if (c.fInitialFenStored) {
      EXPECT_STREQ(g_GameData.sHeader.szInitialFen, c.szFen);
    }
    EXPECT_EQ(g_uGameToMove, c.uToMove);
    EXPECT_EQ(g_RootPosition.uToMove, c.uToMove);
    // Both counters start at 1 whatever the FEN says: the third case gives move 23 with Black to
    // move and still begins at 1.
    EXPECT_EQ(g_MoveNumber[WHITE], 1u);
    EXPECT_EQ(g_MoveNumber[BLACK], 1u);
    EXPECT_EQ(g_GameData.sHeader.sResult.eResult, RESULT_IN_PROGRESS);
    EXPECT_EQ(MoveCount(), 0u);
    EXPECT_EQ(g_GameData.sHeader.rgPlayer[WHITE].szName, nullptr);
    EXPECT_EQ(g_GameData.sHeader.rgPlayer[BLACK].szName, nullptr);
  }
  // Both texts of the initial position give the same position.
  ASSERT_TRUE(ResetGameToStart());
  const UINT64 sigStart = PositionKey(&g_RootPosition);
  ASSERT_TRUE(ResetGameFromFen(kConventionalStart));
  EXPECT_EQ(PositionKey(&g_RootPosition), sigStart);
}

// Two moves are played first so that there is something to lose. The FEN has to be judged before
// the old game is cleared, or a refusal would leave an empty record or half a position.
TEST_F(GameTest, ARefusedFenChangesNeitherRecordNorPosition) {
  ASSERT_TRUE(Play("e2e4"));
  ASSERT_TRUE(Play("e7e5"));
  const std::string sBefore = Fen(&g_RootPosition);
  const UINT64 sigBefore = PositionKey(&g_RootPosition);
  // Text that is no FEN, an empty string, and a well-formed FEN whose board has no kings.
  for (const char* szBad : {"hello", "", "8/8/8/8/8/8/8/8 w - - 0 1"}) {
    SCOPED_TRACE(szBad);
    EXPECT_FALSE(ResetGameFromFen(szBad));
    EXPECT_EQ(MoveCount(), 2u);
    EXPECT_EQ(Fen(&g_RootPosition), sBefore);
    EXPECT_EQ(PositionKey(&g_RootPosition), sigBefore);
    EXPECT_EQ(g_MoveNumber[WHITE], 2u);
  }
}

// The argument points into the record being reset, so the text must be used and copied before it
// is freed. Doing it in the other order would read freed memory.
TEST_F(GameTest, ResettingFromTheRecordsOwnInitialFenWorks) {
  const char* szFen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
  ASSERT_TRUE(ResetGameFromFen(szFen));
  ASSERT_TRUE(Play("e2e4"));
  // The reset frees the stored text it is handed.
  ASSERT_TRUE(ResetGameFromFen(g_GameData.sHeader.szInitialFen));
  ASSERT_NE(g_GameData.sHeader.szInitialFen, nullptr);
  EXPECT_STREQ(g_GameData.sHeader.szInitialFen, szFen);
  EXPECT_EQ(MoveCount(), 0u);
  // The high hex digit counts ranks down from the eighth and the low one counts files from a: 6 is
  // rank 2 and 4 is file e. The pawn is back from e4.
  EXPECT_EQ(g_RootPosition.rgSquare[0x64].pPiece, static_cast<PIECE>(WHITE_PAWN));  // e2
}

// The setters choose a side through the engine's colour. In force mode that is Black, so the
// engine's name and rating go to Black and the opponent's to White, until SetComputerColor
// exchanges them.
TEST_F(GameTest, TheEnginesPlayerRecordMovesWithItsColour) {
  GAME_PLAYER* rg = g_GameData.sHeader.rgPlayer;
  EXPECT_EQ(GetMyColor(), static_cast<ULONG>(BLACK));  // force mode counts as black
  SetComputerPlayer();
  SetOpponentsName("alice");
  SetMyRating(1900);
  SetOpponentsRating(1800);
  ASSERT_NE(rg[BLACK].szName, nullptr);
  EXPECT_STREQ(rg[BLACK].szName, "vantrel");
  EXPECT_EQ(rg[BLACK].fIsComputer, 1u);
  ASSERT_NE(rg[BLACK].szDescription, nullptr);
  // Compares only the 22 characters of the fixed beginning, as the build time after them changes
  // from build to build.
  EXPECT_EQ(std::strncmp(rg[BLACK].szDescription, "Ver: 1.00 Build Time: ", 22), 0);
  EXPECT_STREQ(rg[WHITE].szName, "alice");

  // Names and ratings must change sides together: 1900 follows the engine to White and 1800
  // follows alice to Black. The play mode is then set to match the new colour.
  SetComputerColor(WHITE);
  g_Options.ePlayMode = MODE_PLAY_WHITE;
  EXPECT_STREQ(rg[WHITE].szName, "vantrel");
  EXPECT_EQ(rg[WHITE].uRating, 1900u);
  EXPECT_STREQ(rg[BLACK].szName, "alice");
  EXPECT_EQ(rg[BLACK].uRating, 1800u);

  SetComputerColor(WHITE);  // already white: nothing moves
  EXPECT_STREQ(rg[WHITE].szName, "vantrel");
  // The setter is handed the very string it is about to replace, so it must copy the text before
  // freeing it.
  SetOpponentsName(rg[BLACK].szName);  // the old name itself
  EXPECT_STREQ(rg[BLACK].szName, "alice");
}

// Takes back one move in the middle of a game, replays it, and then unwinds to the start. An empty
// record must refuse and leave the position alone.
TEST_F(GameTest, TakebackRestoresPositionSideAndMoveNumbers) {
  const std::string sStart = Fen(&g_RootPosition);
  EXPECT_FALSE(OfficiallyTakebackMove());  // nothing to take back
  EXPECT_EQ(Fen(&g_RootPosition), sStart);

  ASSERT_TRUE(Play("e2e4"));
  ASSERT_TRUE(Play("e7e5"));
  const std::string sAfterE5 = Fen(&g_RootPosition);
  ASSERT_TRUE(Play("g1f3"));
  ASSERT_TRUE(OfficiallyTakebackMove());
  EXPECT_EQ(Fen(&g_RootPosition), sAfterE5);
  EXPECT_EQ(g_uGameToMove, static_cast<ULONG>(WHITE));
  EXPECT_EQ(g_MoveNumber[WHITE], 2u);
  EXPECT_EQ(g_MoveNumber[BLACK], 2u);
  ASSERT_TRUE(Play("g1f3"));
  // Index 2 is White's second move, so its number is 2. A move counter that the takeback had
  // failed to lower would show up here.
  EXPECT_EQ(GetNthGameMove(2)->uNumber, 2u);

  ASSERT_TRUE(OfficiallyTakebackMove());
  ASSERT_TRUE(OfficiallyTakebackMove());
  ASSERT_TRUE(OfficiallyTakebackMove());
  EXPECT_EQ(Fen(&g_RootPosition), sStart);
  EXPECT_EQ(g_MoveNumber[WHITE], 1u);
  EXPECT_EQ(g_MoveNumber[BLACK], 1u);
  EXPECT_EQ(g_uGameToMove, static_cast<ULONG>(WHITE));
}

// The FEN reader keeps a half-move clock of 1 to 99 only; a takeback must
// not lose a higher count, or the fifty-move draw would be forgotten.
TEST_F(GameTest, TakebackKeepsAFiftyMoveCountAbove99) {
  // Both knights go out and come back, with no capture or pawn move, so the half-move clock equals
  // the number of plies played. Moves are still accepted after the count passes 100.
  const char* kShuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (ULONG u = 0; u < 102; u++) ASSERT_TRUE(Play(kShuffle[u % 4])) << u;
  ASSERT_EQ(g_RootPosition.uFifty, 102u);
  ASSERT_TRUE(OfficiallyTakebackMove());
  EXPECT_EQ(g_RootPosition.uFifty, 101u);
  ASSERT_TRUE(OfficiallyTakebackMove());
  EXPECT_EQ(g_RootPosition.uFifty, 100u);
  ASSERT_TRUE(OfficiallyTakebackMove());
  EXPECT_EQ(g_RootPosition.uFifty, 99u);
  // Replayed, the count goes on from where it was.
  for (ULONG u = 99; u < 102; u++) ASSERT_TRUE(Play(kShuffle[u % 4])) << u;
  // The replay starts at 99 % 4 = 3, Black's f6g8, so it plays exactly the three plies that were
  // taken back.
  EXPECT_EQ(g_RootPosition.uFifty, 102u);
}

// Indexes count plies while uNumber counts full moves, so indexes 0 and 1 share number 1. An index
// past the end gives null, also in an empty game.
TEST_F(GameTest, NthGameMoveCountsFromZero) {
  EXPECT_EQ(GetNthGameMove(0), nullptr);
  ASSERT_TRUE(Play("e2e4"));
  ASSERT_TRUE(Play("e7e5"));
  ASSERT_TRUE(Play("g1f3"));
  ASSERT_NE(GetNthGameMove(2), nullptr);
  EXPECT_STREQ(GetNthGameMove(2)->szSan, "Nf3");
  EXPECT_STREQ(GetNthGameMove(2)->szCoordinate, "g1f3");
  EXPECT_STREQ(GetNthGameMove(0)->szSan, "e4");
  EXPECT_EQ(GetNthGameMove(1)->uNumber, 1u);  // black's first move
  EXPECT_EQ(GetNthGameMove(3), nullptr);
}

// The count compares the position reached after each recorded move. The start was not reached by a
// move, so the first return to it counts 1 and the second 2.
TEST_F(GameTest, RepetitionsCountOnlyPositionsAfterMoves) {
  const UINT64 sigStart = PositionKey(&g_RootPosition);
  EXPECT_EQ(CountRepetitions(sigStart), 0u);
  for (const char* sz : {"g1f3", "g8f6", "f3g1", "f6g8"}) ASSERT_TRUE(Play(sz));
  EXPECT_EQ(CountRepetitions(sigStart), 1u);  // the starting position itself is not counted
  for (const char* sz : {"g1f3", "g8f6", "f3g1", "f6g8"}) ASSERT_TRUE(Play(sz));
  EXPECT_EQ(CountRepetitions(sigStart), 2u);
  EXPECT_TRUE(IsInGameHistory(sigStart));
}

// The walk goes backwards and ends at the first move that cannot be undone, since no earlier
// position can occur again. The position right after that move is still compared; the one after
// Nf3 lies beyond it.
TEST_F(GameTest, TheHistoryWalkStopsAtTheLastPawnMove) {
  ASSERT_TRUE(Play("g1f3"));
  const UINT64 sigAfterNf3 = PositionKey(&g_RootPosition);
  ASSERT_TRUE(Play("e7e5"));
  const UINT64 sigAfterE5 = PositionKey(&g_RootPosition);
  ASSERT_TRUE(Play("f3g1"));
  EXPECT_FALSE(IsInGameHistory(sigAfterNf3));
  EXPECT_TRUE(IsInGameHistory(sigAfterE5));  // the pawn move itself is still looked at
  EXPECT_EQ(CountRepetitions(sigAfterE5), 1u);
}

TEST_F(GameTest, AMoveThatMatchesNoLegalMoveIsRefused) {
  // The bishop on e2 is pinned by the rook on e7.
  ASSERT_TRUE(ResetGameFromFen("4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1"));
  const std::string sBefore = Fen(&g_RootPosition);
  // A bishop may move this way, so the conversion succeeds, but the move would open the e-file
  // between the rook and the king on e1. Only the check against the legal moves can refuse it.
  MOVE mv = CoordinateToMove("e2d3", &g_RootPosition);
  ASSERT_NE(mv.uMove, 0u);
  EXPECT_FALSE(OfficiallyMakeMove(mv));
  EXPECT_EQ(Fen(&g_RootPosition), sBefore);
  EXPECT_EQ(MoveCount(), 0u);
  EXPECT_EQ(g_uGameToMove, static_cast<ULONG>(WHITE));
  EXPECT_EQ(g_MoveNumber[WHITE], 1u);
}

// Predicts which pool slots will be tried and marks them busy beforehand. This works only while
// 241 and 15 match the allocator's own range and number of tries, and while nothing draws a random
// number between the second seeding and the allocation.
TEST_F(GameTest, WithEveryTriedSlotBusyAMoveComesFromTheHeap) {
  const unsigned uSeed = 12345;
  std::srand(uSeed);
  const ULONG uStart = static_cast<ULONG>(std::rand()) % 241;
  for (ULONG u = uStart; u < uStart + 15; u++) g_GameMovePool[u].fPoolSlotInUse = 1;
  // Seeding again makes the allocator draw the same start that was computed above. The highest
  // start is 240, so the last slot marked is at most 254.
  std::srand(uSeed);
  ASSERT_TRUE(Play("e2e4"));
  GAME_MOVE* p = GetNthGameMove(0);
  const bool fInPool = p >= &g_GameMovePool[0] && p < &g_GameMovePool[GAME_MOVE_POOL_SIZE];
  EXPECT_FALSE(fInPool);
  // A heap record carries a clear flag, unlike one from the pool, which is marked while in use.
  EXPECT_EQ(p->fPoolSlotInUse, 0u);
  EXPECT_TRUE(OfficiallyTakebackMove());  // frees the heap record (ASan checks)

  // A normal move takes a pool slot and gives it back on takeback.
  ASSERT_TRUE(ResetGameToStart());
  ASSERT_TRUE(Play("e2e4"));
  p = GetNthGameMove(0);
  ASSERT_TRUE(p >= &g_GameMovePool[0] && p < &g_GameMovePool[GAME_MOVE_POOL_SIZE]);
  EXPECT_NE(p->fPoolSlotInUse, 0u);
  ASSERT_TRUE(OfficiallyTakebackMove());
  // The record may still be read after the takeback because a pool slot is not freed, only marked
  // as available. The same read on a heap record would touch freed memory.
  EXPECT_EQ(p->fPoolSlotInUse, 0u);
}

// A long game with captures, castling on both wings, en passant by both
// sides, promotions (a capture into a queen, an under-promotion into a
// knight) and a knight-and-queen shuffle that repeats positions.  Each
// position's first three FEN fields are checked against an independent move
// library; then every move is taken back and must give back the exact FEN and
// signatures of the position before it.
struct GameStep {
  const char* szMove;
  const char* szFenAfter;  // board, side to move, castling
};
// White plays the even indexes and Black the odd ones. The test below refers to fixed indexes such
// as 11, 18, 19 and 37, so a step inserted or removed before them means changing those numbers
// too.
const GameStep kLongGame[] = {
    {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"},
    {"g8f6", "rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq"},
    {"e4e5", "rnbqkb1r/pppppppp/5n2/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq"},
    {"d7d5", "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq"},
    {"e5d6", "rnbqkb1r/ppp1pppp/3P1n2/8/8/8/PPPP1PPP/RNBQKBNR b KQkq"},
    {"c7d6", "rnbqkb1r/pp2pppp/3p1n2/8/8/8/PPPP1PPP/RNBQKBNR w KQkq"},
    {"d2d4", "rnbqkb1r/pp2pppp/3p1n2/8/3P4/8/PPP2PPP/RNBQKBNR b KQkq"},
    {"e7e6", "rnbqkb1r/pp3ppp/3ppn2/8/3P4/8/PPP2PPP/RNBQKBNR w KQkq"},
    {"b1c3", "rnbqkb1r/pp3ppp/3ppn2/8/3P4/2N5/PPP2PPP/R1BQKBNR b KQkq"},
    {"f8e7", "rnbqk2r/pp2bppp/3ppn2/8/3P4/2N5/PPP2PPP/R1BQKBNR w KQkq"},
    {"c1f4", "rnbqk2r/pp2bppp/3ppn2/8/3P1B2/2N5/PPP2PPP/R2QKBNR b KQkq"},
    {"e8g8", "rnbq1rk1/pp2bppp/3ppn2/8/3P1B2/2N5/PPP2PPP/R2QKBNR w KQ"},
    {"d1d2", "rnbq1rk1/pp2bppp/3ppn2/8/3P1B2/2N5/PPPQ1PPP/R3KBNR b KQ"},
    {"b7b5", "rnbq1rk1/p3bppp/3ppn2/1p6/3P1B2/2N5/PPPQ1PPP/R3KBNR w KQ"},
    {"e1c1", "rnbq1rk1/p3bppp/3ppn2/1p6/3P1B2/2N5/PPPQ1PPP/2KR1BNR b -"},
    {"b5b4", "rnbq1rk1/p3bppp/3ppn2/8/1p1P1B2/2N5/PPPQ1PPP/2KR1BNR w -"},
    {"a2a4", "rnbq1rk1/p3bppp/3ppn2/8/Pp1P1B2/2N5/1PPQ1PPP/2KR1BNR b -"},
    {"b4a3", "rnbq1rk1/p3bppp/3ppn2/8/3P1B2/p1N5/1PPQ1PPP/2KR1BNR w -"},
    {"b2a3", "rnbq1rk1/p3bppp/3ppn2/8/3P1B2/P1N5/2PQ1PPP/2KR1BNR b -"},
    {"d8a5", "rnb2rk1/p3bppp/3ppn2/q7/3P1B2/P1N5/2PQ1PPP/2KR1BNR w -"},
    {"g1f3", "rnb2rk1/p3bppp/3ppn2/q7/3P1B2/P1N2N2/2PQ1PPP/2KR1B1R b -"},
    {"a5c7", "rnb2rk1/p1q1bppp/3ppn2/8/3P1B2/P1N2N2/2PQ1PPP/2KR1B1R w -"},
    {"f3g1", "rnb2rk1/p1q1bppp/3ppn2/8/3P1B2/P1N5/2PQ1PPP/2KR1BNR b -"},
    {"c7a5", "rnb2rk1/p3bppp/3ppn2/q7/3P1B2/P1N5/2PQ1PPP/2KR1BNR w -"},
    {"g1f3", "rnb2rk1/p3bppp/3ppn2/q7/3P1B2/P1N2N2/2PQ1PPP/2KR1B1R b -"},
    {"a5c7", "rnb2rk1/p1q1bppp/3ppn2/8/3P1B2/P1N2N2/2PQ1PPP/2KR1B1R w -"},
    {"f3g1", "rnb2rk1/p1q1bppp/3ppn2/8/3P1B2/P1N5/2PQ1PPP/2KR1BNR b -"},
    {"c7a5", "rnb2rk1/p3bppp/3ppn2/q7/3P1B2/P1N5/2PQ1PPP/2KR1BNR w -"},
    {"g1f3", "rnb2rk1/p3bppp/3ppn2/q7/3P1B2/P1N2N2/2PQ1PPP/2KR1B1R b -"},
    {"h7h5", "rnb2rk1/p3bpp1/3ppn2/q6p/3P1B2/P1N2N2/2PQ1PPP/2KR1B1R w -"},
    {"f1d3", "rnb2rk1/p3bpp1/3ppn2/q6p/3P1B2/P1NB1N2/2PQ1PPP/2KR3R b -"},
    {"h5h4", "rnb2rk1/p3bpp1/3ppn2/q7/3P1B1p/P1NB1N2/2PQ1PPP/2KR3R w -"},
    {"c1b2", "rnb2rk1/p3bpp1/3ppn2/q7/3P1B1p/P1NB1N2/1KPQ1PPP/3R3R b -"},
    {"h4h3", "rnb2rk1/p3bpp1/3ppn2/q7/3P1B2/P1NB1N1p/1KPQ1PPP/3R3R w -"},
    {"d2e3", "rnb2rk1/p3bpp1/3ppn2/q7/3P1B2/P1NBQN1p/1KP2PPP/3R3R b -"},
    {"h3g2", "rnb2rk1/p3bpp1/3ppn2/q7/3P1B2/P1NBQN2/1KP2PpP/3R3R w -"},
    {"f4d6", "rnb2rk1/p3bpp1/3Bpn2/q7/3P4/P1NBQN2/1KP2PpP/3R3R b -"},
    {"g2h1q", "rnb2rk1/p3bpp1/3Bpn2/q7/3P4/P1NBQN2/1KP2P1P/3R3q w -"},
    {"d1h1", "rnb2rk1/p3bpp1/3Bpn2/q7/3P4/P1NBQN2/1KP2P1P/7R b -"},
    {"e7d6", "rnb2rk1/p4pp1/3bpn2/q7/3P4/P1NBQN2/1KP2P1P/7R w -"},
    {"h2h4", "rnb2rk1/p4pp1/3bpn2/q7/3P3P/P1NBQN2/1KP2P2/7R b -"},
    {"b8c6", "r1b2rk1/p4pp1/2nbpn2/q7/3P3P/P1NBQN2/1KP2P2/7R w -"},
    {"h4h5", "r1b2rk1/p4pp1/2nbpn2/q6P/3P4/P1NBQN2/1KP2P2/7R b -"},
    {"a8b8", "1rb2rk1/p4pp1/2nbpn2/q6P/3P4/P1NBQN2/1KP2P2/7R w -"},
    {"b2a2", "1rb2rk1/p4pp1/2nbpn2/q6P/3P4/P1NBQN2/K1P2P2/7R b -"},
    {"f6d5", "1rb2rk1/p4pp1/2nbp3/q2n3P/3P4/P1NBQN2/K1P2P2/7R w -"},
    {"h5h6", "1rb2rk1/p4pp1/2nbp2P/q2n4/3P4/P1NBQN2/K1P2P2/7R b -"},
    {"d5e3", "1rb2rk1/p4pp1/2nbp2P/q7/3P4/P1NBnN2/K1P2P2/7R w -"},
    {"h6g7", "1rb2rk1/p4pP1/2nbp3/q7/3P4/P1NBnN2/K1P2P2/7R b -"},
    {"d6b4", "1rb2rk1/p4pP1/2n1p3/q7/1b1P4/P1NBnN2/K1P2P2/7R w -"},
    {"g7f8n", "1rb2Nk1/p4p2/2n1p3/q7/1b1P4/P1NBnN2/K1P2P2/7R b -"},
    {"g8f8", "1rb2k2/p4p2/2n1p3/q7/1b1P4/P1NBnN2/K1P2P2/7R w -"},
    {"h1h8", "1rb2k1R/p4p2/2n1p3/q7/1b1P4/P1NBnN2/K1P2P2/8 b -"},
    {"f8g7", "1rb4R/p4pk1/2n1p3/q7/1b1P4/P1NBnN2/K1P2P2/8 w -"},
};

TEST_F(GameTest, ALongGameIsTakenBackExactlyAndCountsItsRepetitions) {
  // The state before one step, which taking that step back must restore. The two signatures are
  // kept apart because their XOR alone could hide an error present in both.
  struct Snapshot {
    std::string sFen;
    UINT64 sigNonPawn, sigPawn;
  };
  std::vector<Snapshot> before;
  const ULONG uMoves = ARRAY_LENGTH(kLongGame);
  for (ULONG i = 0; i < uMoves; i++) {
    SCOPED_TRACE(kLongGame[i].szMove);
    // Taken before the move is played, so that before[i] belongs to step i in the unwinding loop
    // as well.
    before.push_back({Fen(&g_RootPosition), g_RootPosition.sigNonPawn, g_RootPosition.sigPawn});
    ASSERT_TRUE(Play(kLongGame[i].szMove));
    EXPECT_EQ(FirstThreeFields(Fen(&g_RootPosition)), kLongGame[i].szFenAfter);
    // The record describes the move exactly.
    const GAME_MOVE* p = GetNthGameMove(i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->szFen, before.back().sFen);
    // The record keeps one key for the whole position, the XOR of the pawn and non-pawn
    // signatures.
    EXPECT_EQ(p->sigBefore, before.back().sigNonPawn ^ before.back().sigPawn);
    EXPECT_EQ(p->sigAfter, PositionKey(&g_RootPosition));
    EXPECT_STREQ(p->szCoordinate, MoveToCoordinate(p->mv));
    // For example index 11, Black's castling, gives 11 / 2 + 1 = 6.
    EXPECT_EQ(p->uNumber, i / 2 + 1);
    // Keys computed from scratch agree with the incremental ones.
    EXPECT_EQ(g_RootPosition.sigNonPawn, ComputeNonPawnSignature(&g_RootPosition));
    EXPECT_EQ(g_RootPosition.sigPawn, ComputePawnSignature(&g_RootPosition));
  }
  EXPECT_STREQ(GetNthGameMove(11)->szSan, "O-O");
  EXPECT_STREQ(GetNthGameMove(14)->szSan, "O-O-O");
  EXPECT_STREQ(GetNthGameMove(37)->szSan, "gxh1=Q");

  // The shuffle: the position after 10... Qa5 (index 19) recurs after
  // indexes 23 and 27; the walk back stops at the capture bxa3 (index 18).
  const UINT64 sigQa5 = GetNthGameMove(19)->sigAfter;
  const UINT64 sigNf3 = GetNthGameMove(20)->sigAfter;
  while (MoveCount() > 29) ASSERT_TRUE(OfficiallyTakebackMove());
  // The takebacks leave indexes 0 to 28. Qa5 was reached at 19, 23 and 27, and Nf3 at 20, 24 and
  // 28, so each counts 3, the latest occurrence included.
  EXPECT_EQ(CountRepetitions(sigQa5), 3u);
  EXPECT_EQ(CountRepetitions(sigNf3), 3u);
  // The position after the capture is the last one the walk compares; the one before it is already
  // out of reach.
  EXPECT_TRUE(IsInGameHistory(GetNthGameMove(18)->sigAfter));
  EXPECT_FALSE(IsInGameHistory(GetNthGameMove(18)->sigBefore));
  ASSERT_TRUE(Play("h7h5"));  // a pawn move: nothing before it counts
  EXPECT_EQ(CountRepetitions(sigQa5), 0u);
  EXPECT_FALSE(IsInGameHistory(sigNf3));
  // Index 29 was just replayed, so going on from 30 completes the game again and the snapshots
  // still fit.
  for (ULONG i = 30; i < uMoves; i++) ASSERT_TRUE(Play(kLongGame[i].szMove));

  // The test lowers i before the body runs, so the steps go from the last to 0 and the unsigned
  // index is never used after wrapping.
  for (ULONG i = uMoves; i-- > 0;) {
    SCOPED_TRACE(kLongGame[i].szMove);
    ASSERT_TRUE(OfficiallyTakebackMove());
    EXPECT_EQ(Fen(&g_RootPosition), before[i].sFen);
    EXPECT_EQ(g_RootPosition.sigNonPawn, before[i].sigNonPawn);
    EXPECT_EQ(g_RootPosition.sigPawn, before[i].sigPawn);
    // With step i taken back, the side that played it is to move again: White for even i, Black
    // for odd. Its counter must then show the number of that same move.
    EXPECT_EQ(g_uGameToMove, i % 2 == 0 ? static_cast<ULONG>(WHITE) : static_cast<ULONG>(BLACK));
    EXPECT_EQ(g_MoveNumber[g_uGameToMove], i / 2 + 1);
  }
  EXPECT_EQ(MoveCount(), 0u);
  EXPECT_FALSE(OfficiallyTakebackMove());
}

}  // namespace
