// The main search at fixed depths: mates found at the depth they need with
// their exact scores, draws by stalemate, repetition and the fifty-move rule,
// the node-count signature of a few positions, a stopped search that leaves
// the table as it was at the stop, and a search without a table.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/verify.h"
#include "eval/eval_fixture.h"
#include "search_fixture.h"

namespace {

using search_test::ContextPtr;
using search_test::MoveText;
using search_test::NewContext;
using search_test::NewContextAtPly1;
using search_test::ResetEngine;
using search_test::SearchRoot;

using SearchTest = search_test::FreshEngineTest;

// ---------------------------------------------------------------- mates

struct MateCase {
  const char* szName;
  const char* szFen;
  ULONG uMateIn;          // moves of the winning side
  const char* szFirst;    // the only first move that mates so fast, or null
};

const MateCase kMates[] = {
    {"back_rank_in_1", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, "a1a8"},
    {"quiet_king_move_in_2", "7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 2, "f6f7"},
    {"rook_in_3", "7k/8/8/5K2/8/8/8/6R1 w - - 0 1", 3, nullptr},
    {"rook_in_4", "7k/8/8/8/5K2/8/8/6R1 w - - 0 1", 4, nullptr},
    {"queen_in_4", "k7/8/8/8/3K4/8/8/6Q1 w - - 0 1", 4, nullptr},
    {"king_hunt_in_3_black", "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3, "f8c5"},
};

class MateTable : public SearchTest, public ::testing::WithParamInterface<std::tuple<MateCase, bool>> {};

TEST_P(MateTable, FoundAtTheDepthItNeedsWithTheExactScore) {
  const MateCase& c = std::get<0>(GetParam());
  const bool fFlipped = std::get<1>(GetParam());
  const std::string fen = fFlipped ? eval_test::FlipFen(c.szFen) : c.szFen;
  ContextPtr ctx = NewContext(fen);
  ASSERT_NE(ctx, nullptr) << fen;
  const ULONG uPlies = 2 * c.uMateIn - 1;
  const search_test::ROOT_RESULT r = SearchRoot(ctx.get(), uPlies);
  EXPECT_EQ(r.iScore, INFINITY_SCORE - static_cast<INT>(uPlies)) << fen;
  if (c.szFirst != nullptr && !fFlipped) {
    EXPECT_EQ(MoveText(r.mvBest), c.szFirst);
  }
  // The position and the ply are as before the search.
  ContextPtr fresh = NewContext(fen);
  EXPECT_EQ(ctx->uPly, 0u);
  EXPECT_EQ(ctx->sPosition.sigNonPawn, fresh->sPosition.sigNonPawn);
  EXPECT_EQ(ctx->sPosition.sigPawn, fresh->sPosition.sigPawn);
  for (COOR sq = 0; sq < 128; sq++) {
    if (IS_ON_BOARD(sq)) {
      EXPECT_EQ(ctx->sPosition.rgSquare[sq].pPiece, fresh->sPosition.rgSquare[sq].pPiece);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Mates, MateTable, ::testing::Combine(::testing::ValuesIn(kMates), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<MateCase, bool>>& info) {
                           return std::string(std::get<0>(info.param).szName) +
                                  (std::get<1>(info.param) ? "_colours_flipped" : "");
                         });

TEST_F(SearchTest, MatedNodeInsideTheSearch) {
  // Black to move is mated: at ply 1 the node scores 1 - 32767, and with
  // nothing to move it is neither a draw nor searched further.
  ContextPtr ctx = NewContextAtPly1("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
  SetIterationTables(3);
  EXPECT_EQ(Search(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE, 2 * ONE_PLY), 1 - INFINITY_SCORE);
  EXPECT_EQ(ctx->uPly, 1u);
}

// ---------------------------------------------------------------- draws

TEST_F(SearchTest, StalemateScoresZeroWithTheDrawMarkerInsideTheWindow) {
  // White has too much material for any recognizer to answer first.
  const char* szFen = "7k/5Q2/6K1/8/8/8/8/RRB5 b - - 0 1";
  SetIterationTables(2);
  ContextPtr ctx = NewContextAtPly1(szFen);
  EXPECT_EQ(Search(ctx.get(), -100, 100, 2 * ONE_PLY), 0);
  EXPECT_EQ(ctx->rgPlyInfo[1].mvPv[1].uMove, PV_MARK_DRAW);

  ctx = NewContextAtPly1(szFen);
  EXPECT_EQ(Search(ctx.get(), 10, 100, 2 * ONE_PLY), 0);
  EXPECT_NE(ctx->rgPlyInfo[1].mvPv[1].uMove, PV_MARK_DRAW);
}

TEST_F(SearchTest, FiftyMoveCounterOfHundredScoresZeroEvenWithMateOnTheBoard) {
  SetIterationTables(3);
  // (FEN text stops at 99; the counter is set by hand.)
  ContextPtr ctx = NewContextAtPly1("6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80");
  ctx->sPosition.uFifty = 100;
  EXPECT_EQ(Search(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE, 2 * ONE_PLY), 0);
  EXPECT_EQ(ctx->sCounters.uNumDraws, 1u);
  // Two plies before the limit the mate is still there; one before, every
  // move (none captures or moves a pawn) reaches the limit.
  ctx = NewContextAtPly1("6k1/5ppp/8/8/8/8/8/R5K1 w - - 98 80");
  EXPECT_EQ(Search(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE, 2 * ONE_PLY), INFINITY_SCORE - 2);
  ctx = NewContextAtPly1("6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80");
  EXPECT_EQ(Search(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE, 2 * ONE_PLY), 0);
}

TEST_F(SearchTest, RepetitionInsideTheSearchScoresZero) {
  // Behind by two queens, white has a perpetual check: Qd8+ Kg7 Qg5+ Kh8
  // repeats the root.
  ContextPtr ctx = NewContext("7k/5p1p/8/6Q1/8/8/qq3PPP/6K1 w - - 0 1");
  const search_test::ROOT_RESULT r = SearchRoot(ctx.get(), 6);
  EXPECT_EQ(r.iScore, 0);
  EXPECT_EQ(MoveText(r.mvBest), "g5d8");
  EXPECT_GT(ctx->sCounters.uNumDraws, 0u);
}

TEST_F(SearchTest, RepetitionTestsWalkThePliesAndTheGame) {
  // Ng1-f3 Ng8-f6 Nf3-g1 Nf6-g8 brings back the position of ply 0.
  ContextPtr ctx = NewContext("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (const char* szMove : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
    GenerateMoves(ctx.get(), GENERATE_PLAIN, g_mvNone);
    MOVE mv{0};
    const MOVE_STACK& stack = ctx->sMoveStack;
    for (ULONG u = stack.uBegin[ctx->uPly]; u < stack.uEnd[ctx->uPly]; u++) {
      if (MoveText(stack.mvf[u].mv) == szMove) mv = stack.mvf[u].mv;
    }
    ASSERT_TRUE(MakeMove(ctx.get(), mv)) << szMove;
    if (ctx->uPly < 4) {
      EXPECT_FALSE(IsRepetitionInSearch(ctx.get())) << szMove;
    }
  }
  EXPECT_TRUE(IsRepetitionInSearch(ctx.get()));
  EXPECT_TRUE(IsDrawByRuleOrRepetition(ctx.get()));
  INT a = -50, b = 50, s = 1;
  SetIterationTables(5);
  EXPECT_TRUE(SearchNodePrologue(ctx.get(), &a, &b, &s));
  EXPECT_EQ(s, 0);
  EXPECT_EQ(ctx->rgPlyInfo[4].mvPv[4].uMove, PV_MARK_DRAW);

  // Past the root the game record decides; the game layer's test is used.
  ContextPtr game = NewContextAtPly1("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4 3");
  EXPECT_FALSE(IsRepetitionInSearch(game.get()));
  static UINT64 s_key;
  s_key = game->sPosition.sigNonPawn ^ game->sPosition.sigPawn;
  g_pfnIsInGameHistory = [](UINT64 sig) -> FLAG { return sig == s_key; };
  EXPECT_TRUE(IsRepetitionInSearch(game.get()));
  // With fewer than four reversible plies there is no repetition to look for.
  game->sPosition.uFifty = 3;
  EXPECT_FALSE(IsDrawByRuleOrRepetition(game.get()));
  game->sPosition.uFifty = 100;
  g_pfnIsInGameHistory = nullptr;
  EXPECT_TRUE(IsDrawByRuleOrRepetition(game.get()));
}

TEST_F(SearchTest, NodeAtTheLastPlyReturnsBeta) {
  ContextPtr ctx = NewContextAtPly1("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  ctx->uPly = 63;
  SetIterationTables(30);
  INT a = -10, b = 20, s = 0;
  EXPECT_TRUE(SearchNodePrologue(ctx.get(), &a, &b, &s));
  EXPECT_EQ(s, 20);
}

TEST_F(SearchTest, MateDistancePruningNarrowsTheWindow) {
  ContextPtr ctx = NewContextAtPly1("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  ctx->uPly = 5;
  ctx->rgPlyInfo[4].mv.uMove = 0;
  SetIterationTables(10);
  INT a = -INFINITY_SCORE, b = INFINITY_SCORE, s = 0;
  EXPECT_FALSE(SearchNodePrologue(ctx.get(), &a, &b, &s));
  EXPECT_EQ(a, 5 - INFINITY_SCORE + 2);
  EXPECT_EQ(b, INFINITY_SCORE - 1 - 5);
  // A window entirely beyond a mate at the next ply is decided.
  a = INFINITY_SCORE - 5;
  b = INFINITY_SCORE;
  EXPECT_TRUE(SearchNodePrologue(ctx.get(), &a, &b, &s));
  EXPECT_EQ(s, INFINITY_SCORE - 1 - 5);
}

// ---------------------------------------------------------------- hash moves

// A table entry of another position with the same key may carry any move.
// The search plays a stored move only when it fits the position; one that
// does not is ignored, and the search gives the result it gives without it.
TEST_F(SearchTest, StoredMoveThatDoesNotFitThePositionIsNotPlayed) {
  struct BogusCase {
    const char* szName;
    const char* szFen;
    ULONG uMove;
  };
  const BogusCase kCases[] = {
      {"from_an_empty_square", "4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1",
       MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(0x52, 0x33, WHITE_KNIGHT, EMPTY)},
      {"wrong_piece_on_the_square", "4k3/8/8/8/8/8/4P3/4KB2 w - - 0 1",
       MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(0x75, 0x56, WHITE_KNIGHT, EMPTY)},
      {"castling_without_the_right", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", WHITE_OO_MOVE},
      {"castling_without_the_rook", "4k3/8/8/8/8/8/8/4K3 w K - 0 1", WHITE_OO_MOVE},
      {"pawn_to_the_last_rank_unpromoted", "8/4P2k/8/8/8/8/8/4K3 w - - 0 1",
       MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(0x14, 0x04, WHITE_PAWN, EMPTY)},
      {"capture_of_an_absent_piece", "4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1",
       MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(0x76, 0x55, WHITE_KNIGHT, BLACK_QUEEN)},
      // In check: a move that ignores the check, stored without the
      // escaping flag; MakeMove must test the whole king.
      {"ignores_the_check", "4k3/8/8/8/8/8/3P4/r3K3 w - - 0 1",
       MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(0x63, 0x53, WHITE_PAWN, EMPTY)},
      {"pinned_piece_leaves_the_line", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1",
       MAKE_MOVE_WITH_NO_PROM_OR_FLAGS(0x64, 0x45, WHITE_KNIGHT, EMPTY)},
  };
  for (const BogusCase& c : kCases) {
    SCOPED_TRACE(c.szName);
    SetIterationTables(3);
    ContextPtr clean = NewContextAtPly1(c.szFen);
    ASSERT_NE(clean, nullptr);
    const INT iClean = Search(clean.get(), -INFINITY_SCORE, INFINITY_SCORE, 3 * ONE_PLY);

    ResetEngine();
    SetIterationTables(3);
    ContextPtr ctx = NewContextAtPly1(c.szFen);
    const UINT64 key = ctx->sPosition.sigNonPawn ^ ctx->sPosition.sigPawn;
    HASH_ENTRY* b = &g_pHashTable[(g_uHashTableEntries - 4) & static_cast<ULONG>(key >> 32)];
    b[0].mv.uMove = c.uMove;
    b[0].uDepth = 0;
    b[0].bvFlags = static_cast<UCHAR>(g_uHashDate | HASH_FLAG_LOWER);
    b[0].iValue = 0;
    b[0].uSigLow = static_cast<ULONG>(key);
    b[0].uSigHigh = static_cast<ULONG>(key >> 32);
    POSITION before;
    std::memcpy(&before, &ctx->sPosition, sizeof(POSITION));
    EXPECT_EQ(Search(ctx.get(), -INFINITY_SCORE, INFINITY_SCORE, 3 * ONE_PLY), iClean);
    EXPECT_EQ(ctx->uPly, 1u);
    EXPECT_EQ(ctx->sPosition.sigNonPawn, before.sigNonPawn);
    EXPECT_EQ(ctx->sPosition.sigPawn, before.sigPawn);
    for (COOR sq = 0; sq < 128; sq++) {
      if (IS_ON_BOARD(sq)) {
        EXPECT_EQ(ctx->sPosition.rgSquare[sq].pPiece, before.rgSquare[sq].pPiece);
      }
    }
    EXPECT_TRUE(VerifyPosition(&ctx->sPosition));
    ResetEngine();
  }
}

// ---------------------------------------------------------------- signature

// Fixed-depth node counts with one thread: any change of the search or of
// the move ordering changes them.  Update the numbers on purpose only.
struct SignatureCase {
  const char* szName;
  const char* szFen;
  ULONG uDepth;
  UINT64 uNodes;
};

const SignatureCase kSignature[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 8601},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 33346},
    {"pos3_endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 7, 112350},
    {"pos4_promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 6842},
    {"pos6_middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 28653},
};

TEST_F(SearchTest, NodeCountSignature) {
  for (const SignatureCase& c : kSignature) {
    UINT64 uFirst = 0;
    for (int iRun = 0; iRun < 2; iRun++) {
      ResetEngine();
      ContextPtr ctx = NewContext(c.szFen);
      SearchRoot(ctx.get(), c.uDepth);
      const UINT64 uNodes = ctx->sCounters.uNodeCount;
      if (iRun == 0) uFirst = uNodes;
      EXPECT_EQ(uNodes, uFirst) << c.szName << ": the same search twice";
    }
    std::printf("signature %s depth %u: %llu nodes\n", c.szName, c.uDepth, static_cast<unsigned long long>(uFirst));
    EXPECT_EQ(uFirst, c.uNodes) << c.szName;
  }
}

// ---------------------------------------------------------------- stopping

// The clock check stops the search (or takes a snapshot of the table) when
// the node count reaches a chosen number.
UINT64 g_uStopAt = 0;
bool g_fSnapshotOnly = false;
std::vector<HASH_ENTRY> g_Snapshot;

FLAG StopAtNodeCount(SEARCHER_THREAD_CONTEXT* ctx) {
  if (ctx->sCounters.uNodeCount != g_uStopAt) return 0;
  if (g_fSnapshotOnly) {
    g_Snapshot.assign(g_pHashTable, g_pHashTable + g_uHashTableEntries);
  } else {
    SetSearchStopFlag();
  }
  return 0;
}

std::vector<HASH_ENTRY> RunStoppedAt(const char* szFen, ULONG uDepth, UINT64 uStopAt, bool fSnapshotOnly,
                                     bool* pfStopped) {
  ResetEngine(1u << 12);
  g_uStopAt = uStopAt;
  g_fSnapshotOnly = fSnapshotOnly;
  g_Snapshot.clear();
  g_MoveTimer.SearchNodesBetweenTimeCheck = 0;
  g_pfnCheckSearchClock = StopAtNodeCount;
  ContextPtr ctx = NewContext(szFen);
  *pfStopped = SearchRoot(ctx.get(), uDepth).fStopped;
  if (fSnapshotOnly) return g_Snapshot;
  return std::vector<HASH_ENTRY>(g_pHashTable, g_pHashTable + g_uHashTableEntries);
}

TEST_F(SearchTest, StoppedSearchLeavesTheTableAsItWasAtTheStop) {
  // Stops spread over whole searches, so that they land in every kind of
  // node: main search, quiescence several plies deep, checks and mates.
  struct StopCase {
    const char* szFen;
    ULONG uDepth;
    UINT64 uFirst, uStep, uLast;
  };
  const StopCase kStops[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 50, 61, 2500},
      {"7k/8/8/8/5K2/8/8/6R1 w - - 0 1", 7, 500, 1499, 20000},
      {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 4, 100, 397, 6000},
  };
  ULONG uStops = 0;
  for (const StopCase& c : kStops) {
    for (UINT64 uStopAt = c.uFirst; uStopAt <= c.uLast; uStopAt += c.uStep) {
      bool fFullStopped = true, fStopped = false;
      const std::vector<HASH_ENTRY> atStop = RunStoppedAt(c.szFen, c.uDepth, uStopAt, true, &fFullStopped);
      ASSERT_FALSE(fFullStopped);
      if (atStop.empty()) break;  // the full search is shorter
      const std::vector<HASH_ENTRY> after = RunStoppedAt(c.szFen, c.uDepth, uStopAt, false, &fStopped);
      ASSERT_TRUE(fStopped);
      uStops++;
      ULONG uDifferent = 0;
      for (std::size_t u = 0; u < after.size(); u++) {
        if (std::memcmp(&after[u], &atStop[u], sizeof(HASH_ENTRY)) != 0) uDifferent++;
      }
      EXPECT_EQ(uDifferent, 0u) << c.szFen << " stopped at node " << uStopAt;
    }
  }
  EXPECT_GT(uStops, 50u);
}

TEST_F(SearchTest, WithoutATableTheSearchRunsAndStoresNothing) {
  const char* szFen = "7k/8/5K2/8/8/8/8/6R1 w - - 0 1";
  // With a table the same search finds its own entries again, so the hit
  // counter below can tell a search that still stores somewhere.
  ContextPtr withTable = NewContext(szFen);
  EXPECT_EQ(SearchRoot(withTable.get(), 3).iScore, INFINITY_SCORE - 3);
  ASSERT_GT(withTable->sCounters.uHashHits, 0u);

  // Dropping the table drops what the first search stored, too.
  g_Options.uMainHashEntries = 0;
  ASSERT_TRUE(InitializeHashSystem());
  EXPECT_EQ(g_pHashTable, nullptr);
  EXPECT_EQ(g_uHashTableEntries, 0u);
  ContextPtr ctx = NewContext(szFen);
  EXPECT_EQ(SearchRoot(ctx.get(), 3).iScore, INFINITY_SCORE - 3);
  EXPECT_GT(ctx->sCounters.uHashProbes, 0u) << "the nodes still ask";
  EXPECT_EQ(ctx->sCounters.uHashHits, 0u);
  EXPECT_EQ(HashProbeBestMove(&ctx->sPosition).uMove, 0u);
}

}  // namespace
