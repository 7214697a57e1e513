// Move generation: move order, promotions, castling, en passant, the five
// modes, the gives-check table, the bounds of the move stack, the check
// evasions and the attacker lists.

#include <ostream>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/data.h"
#include "board/generate.h"
#include "board/move.h"
#include "perft_helper.h"
#include "platform/posix.h"
#include "board/context.h"

namespace {

using perft::ContextPtr;
using perft::MoveText;
using perft::NewContext;

// Expects a file letter from a to h followed by a rank digit, with no check on either. "e2"
// becomes file index 4 and rank number 2, so files count from 0 but ranks from 1.
COOR Sq(const char* sz) { return COORD_FROM_FILE_RANK(sz[0] - 'a', sz[1] - '0'); }

// Inverse of Sq: the file index is added to 'a' and the rank number to '0', so file 4 and rank 2
// give back "e2".
std::string SquareName(COOR c) { return {static_cast<char>('a' + FILE(c)), static_cast<char>('0' + RANK(c))}; }

// The moves of the context's current ply, in generation order.
std::vector<MOVE> Range(const SEARCHER_THREAD_CONTEXT* ctx) {
  // The range is half open: uEnd is one past the last move, so an empty generation, where both
  // indexes are equal, yields an empty vector. The ply comes from the context, so after MakeMove
  // the same call reads the next ply's moves.
  const MOVE_STACK& stack = ctx->sMoveStack;
  std::vector<MOVE> v;
  for (ULONG u = stack.uBegin[ctx->uPly]; u < stack.uEnd[ctx->uPly]; u++) v.push_back(stack.mvf[u].mv);
  return v;
}

std::vector<std::string> Texts(const std::vector<MOVE>& moves) {
  std::vector<std::string> v;
  for (MOVE mv : moves) v.push_back(MoveText(mv));
  return v;
}

// Takes its own copy, so the caller's order survives. Tests use it where the set of moves matters
// but the order is not part of what is checked; the order tests compare the unsorted list instead.
std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// ---------------------------------------------------------------- order and kinds

TEST(GenerateAllMoves, StartPositionGivesPiecesFirstThenEachPawnsPushes) {
  ContextPtr ctx = NewContext("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  ASSERT_NE(ctx, nullptr);
  // The 20 moves are 4 knight moves and 16 pawn moves. The fixed indexes below rest on this count,
  // so the test must stop here if it is wrong.
  ASSERT_EQ(GenerateMoves(ctx.get(), GENERATE_PLAIN, g_mvNone), 20u);
  const std::vector<MOVE> moves = Range(ctx.get());
  for (ULONG u = 0; u < 4; u++) EXPECT_TRUE(IS_KNIGHT(moves[u].pMoved)) << MoveText(moves[u]);
  // Entries 4 to 19 form eight pairs, one for each pawn, hence the step of 2.
  for (ULONG u = 4; u < 20; u += 2) {
    // Each pawn: the single push, then the special double push.
    EXPECT_TRUE(IS_PAWN(moves[u].pMoved));
    EXPECT_EQ(moves[u].cFrom, moves[u + 1].cFrom);
    // Square indexes fall by 16 for each rank towards rank 8, so a white single push is -16 and a
    // double push -32. Black pawns move the other way.
    EXPECT_EQ(moves[u].cTo, moves[u].cFrom - 16);
    EXPECT_FALSE(IS_SPECIAL_MOVE(moves[u]));
    EXPECT_EQ(moves[u + 1].cTo, moves[u].cFrom - 32);
    EXPECT_TRUE(IS_SPECIAL_MOVE(moves[u + 1]));
  }
}

TEST(GenerateAllMoves, PromotionsComeQueenFirstPushThenEachCapture) {
  ContextPtr ctx = NewContext("n1n1k3/1P6/8/8/8/8/8/7K w - - 0 1");
  ASSERT_NE(ctx, nullptr);
  GenerateMoves(ctx.get(), GENERATE_PLAIN, g_mvNone);
  std::vector<MOVE> pawn;
  for (MOVE mv : Range(ctx.get())) {
    // King moves share the list, so only pawn moves are kept, still in generation order.
    if (IS_PAWN(mv.pMoved)) pawn.push_back(mv);
  }
  // Compared unsorted, because the order is what is tested: four promotions for the push to b8,
  // then four for the capture on c8, then four for a8. Within each target square the order is
  // queen, rook, bishop, knight.
  EXPECT_EQ(Texts(pawn), (std::vector<std::string>{"b7b8q", "b7b8r", "b7b8b", "b7b8n", "b7c8q", "b7c8r",
                                                   "b7c8b", "b7c8n", "b7a8q", "b7a8r", "b7a8b", "b7a8n"}));
  for (MOVE mv : pawn) {
    EXPECT_TRUE(IS_SPECIAL_MOVE(mv));
    EXPECT_EQ(PIECE_COLOR(mv.pPromoted), static_cast<ULONG>(WHITE));
  }
  // Index 4 is b7c8q, the first move after the four pushes, so it is the first that must name a
  // captured piece.
  EXPECT_EQ(pawn[4].pCaptured, static_cast<UCHAR>(BLACK_KNIGHT));
}

// One castling move to look for in one position. fGenerated says whether the generator should list
// it, which is a weaker statement than the move being legal.
struct CastleCase {
  const char* szFen;
  const char* szMove;
  bool fGenerated;
};

// Test names show the case, not a byte dump of it.
void PrintTo(const CastleCase& c, std::ostream* os) { *os << c.szMove; }

class CastlingGeneration : public ::testing::TestWithParam<CastleCase> {};

TEST_P(CastlingGeneration, FollowsRightsAndEmptySquaresOnly) {
  const CastleCase& c = GetParam();
  ContextPtr ctx = NewContext(c.szFen);
  ASSERT_NE(ctx, nullptr);
  GenerateMoves(ctx.get(), GENERATE_PLAIN, g_mvNone);
  const std::vector<std::string> texts = Texts(Range(ctx.get()));
  // Counting rather than searching also catches a castling move that is generated twice.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), c.szMove), c.fGenerated ? 1 : 0);
}

// In the b1 case the king itself never crosses the occupied square, but the rook from a1 does, so
// all squares between king and rook must be empty. In the f1 case the rook on f2 covers a square
// the king crosses, and the move is still expected: generation does not test for attacks there.
// The last two cases repeat the rules for Black on rank 8.
INSTANTIATE_TEST_SUITE_P(
    Generate, CastlingGeneration,
    ::testing::Values(CastleCase{"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", true},
                      CastleCase{"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1c1", false},  // b1 occupied
                      CastleCase{"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1g1", true},
                      CastleCase{"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1g1", false},    // no right
                      CastleCase{"4k3/8/8/8/8/8/5r2/R3K2R w KQ - 0 1", "e1g1", true},  // f1 attacked
                      CastleCase{"r3k1nr/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", false},
                      CastleCase{"r3k1nr/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", true}));

TEST(GenerateAllMoves, EnPassantGivesOneSpecialCapturePerAdjacentPawn) {
  ContextPtr ctx = NewContext("4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1");
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(ctx->sPosition.cEpSquare, static_cast<COOR>(Sq("e6")));
  GenerateMoves(ctx.get(), GENERATE_PLAIN, g_mvNone);
  std::vector<std::string> ep;
  for (MOVE mv : Range(ctx.get())) {
    // The target square alone is a sufficient filter, since only the pawns on d5 and f5 can reach
    // e6 in this position.
    if (mv.cTo != Sq("e6")) continue;
    ep.push_back(MoveText(mv));
    EXPECT_TRUE(IS_SPECIAL_MOVE(mv));
    // The captured pawn stands on e5 while e6 is empty, so the piece code cannot come from the
    // target square. The move has to carry it explicitly.
    EXPECT_EQ(mv.pCaptured, static_cast<UCHAR>(BLACK_PAWN));
    EXPECT_EQ(mv.pPromoted, static_cast<UCHAR>(EMPTY));
  }
  EXPECT_EQ(Sorted(ep), (std::vector<std::string>{"d5e6", "f5e6"}));
}

// ---------------------------------------------------------------- modes

struct SkipCase {
  const char* szWhat;
  const char* szFen;
  ULONG uMode;
  const char* szSkip;  // "" for none
  ULONG uExpected;
  bool fEscaping;  // every move carries MOVE_FLAG_ESCAPING_CHECK
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.szWhat; }

class GenerationModes : public ::testing::TestWithParam<SkipCase> {};

TEST_P(GenerationModes, CountsAndSkipsAsTheModeSays) {
  const SkipCase& c = GetParam();
  ContextPtr ctx = NewContext(c.szFen);
  ASSERT_NE(ctx, nullptr);
  MOVE mvSkip{0};
  if (c.szSkip[0] != '\0') {
    mvSkip = perft::FindMove(ctx.get(), c.szSkip);
    // A zero move would silently turn this into a case without a skip, because the checks below
    // treat uMove 0 as "nothing to skip".
    ASSERT_NE(mvSkip.uMove, 0u) << c.szSkip;
    // Only the low 28 bits identify a move.
    mvSkip.uMove |= MOVE_FLAG_KILLERMATE;
  }
  // Another ply's generation must not leak into this one.
  ctx->sMoveStack.uBegin[0] = 7;
  // The range starts at 7 here, so the result must be a difference and not an end index. With 20
  // moves the end is 27 and the next ply begins at 27; with an unknown mode all three indexes stay
  // at 7.
  const ULONG uCount = GenerateMoves(ctx.get(), c.uMode, mvSkip);
  EXPECT_EQ(uCount, c.uExpected);
  // The low byte of uGenFlags holds the number of moves. The escape generation also fills the
  // bytes above it, hence the mask.
  EXPECT_EQ(ctx->sMoveStack.uGenFlags[0] & 0xFF, c.uExpected);
  EXPECT_EQ(ctx->sMoveStack.uEnd[0] - ctx->sMoveStack.uBegin[0], c.uExpected);
  EXPECT_EQ(ctx->sMoveStack.uBegin[1], ctx->sMoveStack.uEnd[0]);
  // Only the search and escape modes leave the move to skip out.
  const bool fSkips = c.uMode == GENERATE_SEARCH || c.uMode == GENERATE_ESCAPES;
  bool fSkipSeen = false;
  for (MOVE mv : Range(ctx.get())) {
    // mvSkip carries an extra flag bit by now, so a plain comparison of uMove would miss the
    // match. The generator faces the same difference when it looks for the move to leave out.
    if (mvSkip.uMove != 0 && IS_SAME_MOVE(mv, mvSkip)) fSkipSeen = true;
    EXPECT_EQ(IS_ESCAPING_CHECK(mv), c.fEscaping) << MoveText(mv);
  }
  if (mvSkip.uMove != 0) {
    // The move has to be absent in the modes that skip and present in the others. This tells a
    // skipped move from a count that is right by chance.
    EXPECT_EQ(fSkipSeen, !fSkips);
  }
}

const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// White king in check from a rook on e8: d1, d2, f1, f2 (e2 is on the file).
const char* const kRookCheck = "4r3/8/k7/8/8/8/5P2/4K3 w - - 0 1";

// In the kRookCheck cases White's own pawn holds f2 and cannot block the e-file, so the king has
// only d1, d2 and f1: 3 moves, or 2 once e1d2 is skipped. Plain mode gives the same 3 with the
// escape flag set, so being in check selects evasions there too. Modes 0 and 6 lie outside the
// valid values and give an empty range.
INSTANTIATE_TEST_SUITE_P(
    Generate, GenerationModes,
    ::testing::Values(SkipCase{"search mode, no skip", kStartFen, GENERATE_SEARCH, "", 20, false},
                      SkipCase{"search mode skips", kStartFen, GENERATE_SEARCH, "e2e4", 19, false},
                      SkipCase{"search mode skips the last entry", kStartFen, GENERATE_SEARCH, "h2h4", 19, false},
                      SkipCase{"quiescence modes ignore the skip", kStartFen, GENERATE_QUIESCENCE, "e2e4", 20, false},
                      SkipCase{"quiescence checks", kStartFen, GENERATE_QUIESCENCE_CHECKS, "e2e4", 20, false},
                      SkipCase{"plain ignores the skip", kStartFen, GENERATE_PLAIN, "e2e4", 20, false},
                      SkipCase{"escapes", kRookCheck, GENERATE_ESCAPES, "", 3, true},
                      SkipCase{"escapes skip", kRookCheck, GENERATE_ESCAPES, "e1d2", 2, true},
                      SkipCase{"plain in check", kRookCheck, GENERATE_PLAIN, "", 3, true},
                      SkipCase{"mode 0", kStartFen, 0, "", 0, false},
                      SkipCase{"mode 6", kStartFen, 6, "", 0, false}));

TEST(GenerateMoves, EscapeModeReportsKingMovesAndCheckers) {
  // Double check by rook and knight: the king's two steps only.
  ContextPtr ctx = NewContext("4k3/8/8/8/8/5n2/R7/r3K3 w - - 0 1");
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(GenerateMoves(ctx.get(), GENERATE_ESCAPES, g_mvNone), 2u);
  // Three byte fields: the total number of moves in the low byte, and above it the king moves and
  // the checkers. Each is 2 here, since a double check leaves only king moves, so the word is
  // 0x020202.
  EXPECT_EQ(ctx->sMoveStack.uGenFlags[0], 2u | 2u << 8 | 2u << 16);
}

TEST(GenerateMoves, PlyRangesFollowEachOther) {
  ContextPtr ctx = NewContext(kStartFen);
  ASSERT_NE(ctx, nullptr);
  GenerateMoves(ctx.get(), GENERATE_PLAIN, g_mvNone);
  // Kept before the move is made, to compare with the same slot after ply 1 has been generated.
  const MOVE first = ctx->sMoveStack.mvf[0].mv;
  ASSERT_TRUE(MakeMove(ctx.get(), perft::FindMove(ctx.get(), "e2e4")));
  EXPECT_EQ(GenerateMoves(ctx.get(), GENERATE_PLAIN, g_mvNone), 20u);
  // White's 20 moves fill slots 0 to 19, so Black's 20 replies start at slot 20.
  EXPECT_EQ(ctx->sMoveStack.uBegin[1], 20u);
  // Ply 0's range is untouched by ply 1's generation.
  EXPECT_EQ(ctx->sMoveStack.mvf[0].mv.uMove, first.uMove);
}

// ---------------------------------------------------------------- gives-check table

TEST(GivesCheckTable, MarksTheLinesToTheEnemyKingUpToTheFirstPiece) {
  // Black king e8; white to move.  On the e-file: e7 empty, e6 black pawn.
  ContextPtr ctx = NewContext("4k3/8/4p3/8/8/8/8/4K3 w - - 0 1");
  ASSERT_NE(ctx, nullptr);
  MOVE_STACK& stack = ctx->sMoveStack;
  const UINT64 uBefore = stack.uUnblockedStamp[0];
  GenerateMoves(ctx.get(), GENERATE_SEARCH, g_mvNone);
  const UINT64 uStamp = stack.uUnblockedStamp[0];
  // One generation raises the stamp by exactly one. That makes all earlier entries out of date at
  // once, so the table need not be cleared.
  EXPECT_EQ(uStamp, uBefore + 1);
  const UNBLOCKED_SQUARE* rg = stack.sUnblockedSquares[0];
  struct Expect {
    const char* sz;
    bool fValid;
    INT iPointer;
  };
  // iPointer is the step from a square towards the king: from a4, four steps of -15 lead over b5,
  // c6 and d7 to e8. The occupied e6 is still marked, as the first piece on its line, while e5 and
  // e1 lie behind it. c5 shares no line with e8.
  for (const Expect& e : {Expect{"e7", true, -16}, Expect{"e6", true, -16}, Expect{"e5", false, 0},
                          Expect{"d8", true, +1}, Expect{"a8", true, +1}, Expect{"f7", true, -17},
                          Expect{"h5", true, -17}, Expect{"d7", true, -15}, Expect{"a4", true, -15},
                          Expect{"e1", false, 0}, Expect{"c5", false, 0}}) {
    // An entry counts only if its stamp equals the current one. iPointer of any other entry may be
    // left from an earlier generation, so it is compared for valid entries only.
    EXPECT_EQ(rg[Sq(e.sz)].uStamp == uStamp, e.fValid) << e.sz;
    if (e.fValid) {
      EXPECT_EQ(rg[Sq(e.sz)].iPointer, e.iPointer) << e.sz;
    }
  }
  // Plain generation leaves the table as it is.
  GenerateMoves(ctx.get(), GENERATE_PLAIN, g_mvNone);
  EXPECT_EQ(stack.uUnblockedStamp[0], uStamp);
}

TEST(GivesCheckTable, StampDoesNotWrapAt32Bits) {
  ContextPtr ctx = NewContext("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  ASSERT_NE(ctx, nullptr);
  MOVE_STACK& stack = ctx->sMoveStack;
  // Entries never written carry stamp 0; a stamp that wrapped to 0 would
  // make every one of them valid.
  stack.uUnblockedStamp[0] = 0xFFFFFFFFu;
  GenerateMoves(ctx.get(), GENERATE_SEARCH, g_mvNone);
  // The next value after 0xFFFFFFFF needs a 33rd bit. Cut to 32 bits it would be 0, the stamp of
  // the entries that were never written.
  EXPECT_EQ(stack.uUnblockedStamp[0], UINT64{0x100000000});
  // c3 shares no line with e8, so it is never marked and must not look valid. e7 is next to the
  // king and must be.
  EXPECT_NE(stack.sUnblockedSquares[0][Sq("c3")].uStamp, stack.uUnblockedStamp[0]);
  EXPECT_EQ(stack.sUnblockedSquares[0][Sq("e7")].uStamp, stack.uUnblockedStamp[0]);
}

// ---------------------------------------------------------------- move stack bounds

TEST(MoveStackBounds, AbsurdMaterialLineStaysInsideTheArray) {
  // Fifteen white queens (the black king is walled in, so the board is
  // accepted) give about 170 moves a ply.  The line starts with most of the
  // stack already in use, as deep in a line of such positions.
  ContextPtr ctx = NewContext("kb6/pp6/2Q2Q2/Q3Q2Q/2Q2Q2/Q3Q2Q/2Q2Q2/Q3K2Q w - - 0 1");
  ASSERT_NE(ctx, nullptr);
  MOVE_STACK& stack = ctx->sMoveStack;
  // Leaves 5000 free slots. At about 170 moves a ply they are used up after roughly 29 plies, well
  // before the loop ends, so the later plies must meet the guard.
  const ULONG uStart = MOVE_STACK_ENTRIES - 5000;
  stack.uBegin[0] = uStart;
  ::testing::internal::CaptureStderr();
  ULONG uTotal = 0;
  ULONG uEmptyPlies = 0;
  for (ULONG p = 0; p < MAX_PLY_PER_SEARCH; p++) {
    // No move is made, so each ply generates from the same position. Only the ply index advances,
    // and each range begins where the previous one ended.
    ctx->uPly = p;
    const ULONG uCount = GenerateMoves(ctx.get(), GENERATE_SEARCH, g_mvNone);
    uTotal += uCount;
    if (uCount == 0) uEmptyPlies++;
    ASSERT_LE(stack.uEnd[p], static_cast<ULONG>(MOVE_STACK_ENTRIES));
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_GT(uEmptyPlies, 0u);  // the guard was reached
  // Together with the start index this bounds the whole line: the sum of all plies fits in the
  // 5000 slots left free.
  EXPECT_LE(uTotal, 5000u);
  // The words behind the flat array are intact.
  EXPECT_EQ(stack.uBegin[0], uStart);
  // GenerateMoves copies the context's ply into the stack, so the last loop value must be found
  // here. An overrun of the move array could have changed it.
  EXPECT_EQ(stack.uPly, MAX_PLY_PER_SEARCH - 1);
}

TEST(MoveStackBounds, GenerationRunsUpToTheLastPossibleStart) {
  ContextPtr ctx = NewContext(kStartFen);
  ASSERT_NE(ctx, nullptr);
  MOVE_STACK& stack = ctx->sMoveStack;
  ctx->uPly = 5;
  // The guard demands room for a full MAX_MOVES_PER_GENERATION before it starts, whatever the
  // position needs. This start leaves exactly that much, so it is the last one accepted.
  stack.uBegin[5] = MOVE_STACK_ENTRIES - MAX_MOVES_PER_GENERATION;
  EXPECT_EQ(GenerateMoves(ctx.get(), GENERATE_PLAIN, g_mvNone), 20u);
  ::testing::internal::CaptureStderr();
  stack.uBegin[5] += 1;
  // One slot less gives no moves at all, although 20 would still have fitted. The check is made up
  // front, not for each move.
  EXPECT_EQ(GenerateMoves(ctx.get(), GENERATE_PLAIN, g_mvNone), 0u);
  ::testing::internal::GetCapturedStderr();
}

TEST(MoveStackBounds, LastPlyHasNoSuccessorRange) {
  ContextPtr ctx = NewContext(kStartFen);
  ASSERT_NE(ctx, nullptr);
  MOVE_STACK& stack = ctx->sMoveStack;
  // On the last ply, storing the start of the next range would write to uBegin[64], which is this
  // word. The odd value makes such a write visible.
  stack.uEnd[0] = 12345;  // the word right behind uBegin[63]
  ctx->uPly = MAX_PLY_PER_SEARCH - 1;
  stack.uBegin[MAX_PLY_PER_SEARCH - 1] = 100;
  EXPECT_EQ(GenerateMoves(ctx.get(), GENERATE_PLAIN, g_mvNone), 20u);
  EXPECT_EQ(stack.uEnd[0], 12345u);
  ctx->uPly = MAX_PLY_PER_SEARCH;
  // A ply index equal to the array size has no range of its own, so generation has to refuse it.
  EXPECT_EQ(GenerateMoves(ctx.get(), GENERATE_PLAIN, g_mvNone), 0u);
}

// ---------------------------------------------------------------- evasions

struct EscapeCase {
  const char* szWhat;
  const char* szFen;
  std::vector<std::string> expected;
  ULONG uResult;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.szWhat; }

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, AreExactlyTheEvasions) {
  const EscapeCase& c = GetParam();
  ContextPtr ctx = NewContext(c.szFen);
  ASSERT_NE(ctx, nullptr);
  // GenerateEscapes is meant for a side in check, so a wrongly written position fails here instead
  // of giving a confusing list.
  ASSERT_TRUE(InCheck(&ctx->sPosition, ctx->sPosition.uToMove));
  MOVE_STACK& stack = ctx->sMoveStack;
  // The test calls GenerateEscapes directly, so it must do the setup that GenerateMoves otherwise
  // does: choose the ply and empty its range. Moves are appended at uEnd.
  stack.uPly = 0;
  stack.uEnd[0] = stack.uBegin[0];
  EXPECT_EQ(GenerateEscapes(&stack, &ctx->sPosition), c.uResult);
  EXPECT_EQ(Sorted(Texts(Range(ctx.get()))), Sorted(c.expected));
}

// In the interposition case the bishop on b4 checks through c3 and d2. The b1 knight can block on
// both squares, the c2 pawn on c3, and the queen takes on b4. The e2 knight is pinned by the e8
// rook. With three king moves that makes seven moves, but uResult counts only the king's three.
// Mate gives 1: no king moves and one checker.
INSTANTIATE_TEST_SUITE_P(
    Generate, Escapes,
    ::testing::Values(
        EscapeCase{"double check: king moves only", "4k3/8/8/8/8/5n2/R7/r3K3 w - - 0 1", {"e1e2", "e1f2"}, 2u << 16 | 2},
        EscapeCase{"rook on the file: no square on it",
                   "4r3/8/k7/8/8/8/8/4K3 w - - 0 1",
                   {"e1d1", "e1d2", "e1f1", "e1f2"},
                   4u << 16 | 1},
        EscapeCase{"rook on the rank: not away along it", "8/8/k7/8/8/8/8/r3K3 w - - 0 1", {"e1d2", "e1e2", "e1f2"},
                   3u << 16 | 1},
        EscapeCase{"knight check: captures only, pinned bishop none",
                   "3Rr3/8/k7/8/8/3n3Q/2P1B3/4K3 w - - 0 1",
                   {"e1d1", "e1d2", "e1f1", "c2d3", "d8d3", "h3d3"},
                   3u << 16 | 1},
        EscapeCase{"own rook behind the checking rook captures it",
                   "4R3/8/k7/8/4r3/8/8/4K3 w - - 0 1",
                   {"e1d1", "e1d2", "e1f1", "e1f2", "e8e4"},
                   4u << 16 | 1},
        EscapeCase{"double-pushed checker taken en passant",
                   "8/8/8/2PpP3/4K3/8/8/k7 w - d6 0 1",
                   {"e4d3", "e4e3", "e4f3", "e4d4", "e4f4", "e4d5", "e4f5", "c5d6", "e5d6"},
                   7u << 16 | 1},
        EscapeCase{"promotion push blocks", "r6K/2P5/8/8/8/8/8/k7 w - - 0 1",
                   {"h8g7", "h8h7", "c7c8q", "c7c8r", "c7c8b", "c7c8n"}, 2u << 16 | 1},
        EscapeCase{"interpositions, pinned knight none, rook behind its pawn none",
                   "k3r3/8/8/8/1b5Q/8/2P1N3/1NR1K3 w - - 0 1",
                   {"e1d1", "e1f1", "e1f2", "b1c3", "b1d2", "c2c3", "h4b4"},
                   3u << 16 | 1},
        EscapeCase{"black pawns block with a single and a double push",
                   "4k3/1pp5/8/8/B7/8/8/K7 b - - 0 1",
                   {"e8d8", "e8e7", "e8f7", "e8f8", "b7b5", "c7c6"},
                   4u << 16 | 1},
        EscapeCase{"black takes the checking pawn en passant",
                   "8/8/8/3k4/3pPp2/8/8/K7 b - e3 0 1",
                   {"d5c4", "d5c5", "d5c6", "d5d6", "d5e6", "d5e5", "d5e4", "d4e3", "f4e3"},
                   7u << 16 | 1},
        EscapeCase{"mate: nothing", "8/8/8/8/8/k7/6PP/r6K w - - 0 1", {}, 1}));

TEST(Escapes, PromotionOrderIsQueenFirst) {
  ContextPtr ctx = NewContext("r6K/2P5/8/8/8/8/8/k7 w - - 0 1");
  ASSERT_NE(ctx, nullptr);
  // White is in check along rank 8, so plain mode produces evasions here. This covers the
  // promotion order that the sorted comparison in the evasion cases cannot see.
  GenerateMoves(ctx.get(), GENERATE_PLAIN, g_mvNone);
  std::vector<std::string> promotions;
  for (MOVE mv : Range(ctx.get())) {
    if (IS_PROMOTION(mv)) {
      promotions.push_back(MoveText(mv));
      EXPECT_TRUE(IS_SPECIAL_MOVE(mv));
    }
  }
  EXPECT_EQ(promotions, (std::vector<std::string>{"c7c8q", "c7c8r", "c7c8b", "c7c8n"}));
}

TEST(FindPinner, NamesThePinnerOrNone) {
  ContextPtr ctx = NewContext("4r2k/8/8/8/8/8/4B3/4K2b w - - 0 1");
  ASSERT_NE(ctx, nullptr);
  const POSITION* pos = &ctx->sPosition;
  // Arguments are the square of the possibly pinned piece and then the king's square. The rook on
  // e8 looks down the open file to e2 with the king right behind it, so its square is returned.
  EXPECT_EQ(FindPinner(pos, Sq("e2"), Sq("e1")), Sq("e8"));
  // Off every line through the king, or with nothing behind it.
  EXPECT_EQ(FindPinner(pos, Sq("c4"), Sq("e1")), static_cast<COOR>(ILLEGAL_COORD));
  EXPECT_EQ(FindPinner(pos, Sq("d1"), Sq("e1")), static_cast<COOR>(ILLEGAL_COORD));
  // A bishop behind on a rank does not pin.
  EXPECT_EQ(FindPinner(pos, Sq("f1"), Sq("e1")), static_cast<COOR>(ILLEGAL_COORD));
}

// ---------------------------------------------------------------- attacker lists

TEST(GetAttackersForSee, ListsPawnsFirstThenPiecesFromTheListEndKingLast) {
  // d4 is attacked by white pawns c3 and e3, the knight f3, the rook d1
  // (the queen behind it is an x-ray, not listed) and the king c4; the
  // bishop a7 is blocked by the black pawn b6.
  ContextPtr ctx = NewContext("4k3/B7/1p6/8/2K5/2P1PN2/8/3R3Q w - - 0 1");
  ASSERT_NE(ctx, nullptr);
  SEE_LIST list;
  // Lists the attackers of one square for one side only; the square itself may be empty, as d4 is.
  GetAttackersForSee(&list, &ctx->sPosition, Sq("d4"), WHITE);
  ASSERT_EQ(list.uCount, 5u);
  std::vector<std::string> squares;
  for (ULONG u = 0; u < list.uCount; u++) squares.push_back(SquareName(list.rgItems[u].cLoc));
  // Pawns must fill the first two places, but their order between themselves is left open, so the
  // names are sorted before the comparison. The two pieces in the middle are treated the same way.
  EXPECT_EQ(Sorted({squares[0], squares[1]}), (std::vector<std::string>{"c3", "e3"}));
  EXPECT_EQ(list.rgItems[0].uVal, 100u);
  // The king takes the last place, after every other attacker.
  EXPECT_EQ(list.rgItems[4].pPiece, static_cast<PIECE>(WHITE_KING));
  EXPECT_EQ(Sorted({squares[2], squares[3]}), (std::vector<std::string>{"d1", "f3"}));
  for (ULONG u = 2; u < 4; u++) {
    EXPECT_EQ(list.rgItems[u].uVal, PIECE_VALUE(list.rgItems[u].pPiece));
  }

  GetAttackersForSee(&list, &ctx->sPosition, Sq("c5"), BLACK);
  // The same list object is used again, so the call must reset the count: 1, not 5 plus 1.
  ASSERT_EQ(list.uCount, 1u);
  EXPECT_EQ(list.rgItems[0].cLoc, static_cast<COOR>(Sq("b6")));
}

// ---------------------------------------------------------------- fatal slots

// A piece code without a generator stops the engine with the code-4 report,
// whose location names the generator's module and its fixed line.
TEST(GenerateDeathTest, InvalidPieceSlotsPanicWithTheirLocation) {
  // This style runs the test binary again for each death check, and the child goes through the
  // test from its start. The context is therefore built anew in the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ContextPtr ctx = NewContext("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  ASSERT_NE(ctx, nullptr);
  MOVE_STACK* pStack = &ctx->sMoveStack;
  const POSITION* pos = &ctx->sPosition;
  // The expected text is a regular expression, so the literal parentheses are escaped. "(nil)" is
  // how glibc prints a null pointer with %p.
  const char kReport[] = "Vantrel PANIC 0x4 \\(\\(nil\\), \\(nil\\), \\(nil\\), \\(nil\\)\\)\n";
  // The tables are indexed by piece code, and the white pawn's slot in this one holds the panic
  // routine. Calling it directly ends the child process with status 255.
  EXPECT_EXIT(g_pfnGenerate[WHITE_PAWN](pStack, pos, Sq("e2")), ::testing::ExitedWithCode(255),
              std::string(kReport) + "Location: generate at line 2067\n");
  // The escape table takes one more square, and its king slot panics too. The different line in
  // the report tells which of the two tables was hit.
  EXPECT_EXIT(g_pfnGenerateEscapes[WHITE_KING](pStack, pos, Sq("e1"), Sq("e1"), Sq("e8")),
              ::testing::ExitedWithCode(255), std::string(kReport) + "Location: generate at line 2099\n");
}

}  // namespace
