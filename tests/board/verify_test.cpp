// Position verification: every position of the perft trees passes, and each
// kind of corruption stops the engine with the code-2 panic and its text.
#include "board/verify.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "board/data.h"
#include "board/fen.h"
#include "board/generate.h"
#include "board/move.h"
#include "platform/posix.h"
#include "board/context.h"
#include "board_fixture.h"
#include "perft_helper.h"

namespace {

using board_test::Fen;


// Checks VerifyPosition from both sides: it must accept sound positions and must end the process
// on corrupted ones. Walk follows legal moves to a fixed depth and verifies the position on entry
// and after each take-back, returning the number of nodes visited. The death tests take a sound
// position, apply one row of kCorruptions and expect exit code 255 with a report naming that row's
// text. The report contains addresses, so the test predicts them from its own position and from
// the g_szVerifyFailure table.
ULONG Walk(SEARCHER_THREAD_CONTEXT* ctx, int iPlies) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(VerifyPosition(&ctx->sPosition));
  if (iPlies == 0) return 1;
  // The node counts itself, so three plies from the usual starting position would give 1 + 20 +
  // 400 + 8902 = 9323.
  ULONG uNodes = 1;
  GenerateMoves(ctx, GENERATE_PLAIN, g_mvNone);
  // Both bounds are read while ctx->uPly still names this node's ply, before MakeMove and the
  // recursion work on the same context.
  const ULONG b = ctx->sMoveStack.uBegin[ctx->uPly];
  const ULONG e = ctx->sMoveStack.uEnd[ctx->uPly];
  for (ULONG i = b; i < e; i++) {
    const MOVE mv = ctx->sMoveStack.mvf[i].mv;
    // A refused move is neither walked nor unmade.
    if (!MakeMove(ctx, mv)) continue;
    uNodes += Walk(ctx, iPlies - 1);
    UnmakeMove(ctx, mv);
    // After the take-back a captured piece may sit at a new list index.
    EXPECT_TRUE(VerifyPosition(&ctx->sPosition));
  }
  return uNodes;
}

TEST(VerifyPosition, AcceptsEveryPositionOfThePerftTrees) {
  SEARCHER_THREAD_CONTEXT* ctx =
      static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
  for (const char* szFen : perft::kPerftPositions) {
    const POSITION pos = Fen(szFen);
    // The one context serves all the positions, so it is set up afresh for each.
    InitializeSearcherContext(&pos, ctx);
    // The lower bound shows that the walk really went down the tree and did not stop at the root.
    EXPECT_GT(Walk(ctx, 3), 1000u) << szFen;
  }
  SystemFreeMemory(ctx);
}

TEST(VerifyPosition, EnPassantSquaresThatPass) {
  POSITION pos = Fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  // ILLEGAL_COORD and 0 pass, as do squares on ranks 3 and 6. The board holds just the two kings,
  // so acceptance does not depend on a pawn standing beside the square.
  for (COOR sq : {(COOR)ILLEGAL_COORD, (COOR)0, (COOR)0x54 /* e3 */, (COOR)0x23 /* d6 */}) {
    pos.cEpSquare = sq;
    // The en-passant square is part of this signature, so it must be recomputed for each value.
    pos.sigNonPawn = ComputeNonPawnSignature(&pos);
    EXPECT_TRUE(VerifyPosition(&pos)) << sq;
  }
}

// Each corruption of a sound position, and the text the panic names.
struct CORRUPTION {
  const char* szName;
  const char* szFen;
  // Edits the position in place and may touch several fields, to keep the other rules intact.
  std::function<void(POSITION*)> fnCorrupt;
  bool fResign;  // recompute both signatures after corrupting
  // Must equal an entry of g_szVerifyFailure exactly, or the test stops before it tries the panic.
  const char* szText;
};

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// Leaves d2 and d5 empty, the squares on which the rows below put stray pieces.
const char* const kBare = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";

// One corruption can break several rules while the panic names one, so the expected texts depend
// on the order of the checks. With both fCastled flags set, Black is the side reported. Rows with
// fResign true change something the signatures cover, and recomputing them keeps a stale signature
// from being what is reported.
const CORRUPTION kCorruptions[] = {
    {"main signature bit", kStart, [](POSITION* p) { p->sigNonPawn ^= 0x100; }, false,
     "Main signature mismatch"},
    {"side to move bit", kStart, [](POSITION* p) { p->sigNonPawn ^= 1; }, false, "Main signature mismatch"},
    {"pawn signature bit", kStart, [](POSITION* p) { p->sigPawn ^= 0x4000; }, false,
     "Pawn signature mismatch"},
    {"en passant on rank 4", kBare, [](POSITION* p) { p->cEpSquare = 0x44; }, true,
     "Invalid enpassant square"},
    {"material balance", kStart, [](POSITION* p) { p->iMaterialBalance[WHITE] = 100; }, false,
     "Material balance for white != -Material balance for black"},
    {"white castled with a right", kStart, [](POSITION* p) { p->fCastled[WHITE] = 1; }, false,
     "White castled already and can still castle"},
    {"black reported before white", kStart,
     [](POSITION* p) { p->fCastled[WHITE] = 1; p->fCastled[BLACK] = 1; }, false,
     "Black castled already and can still castle"},
    {"pawn list names a knight", kStart, [](POSITION* p) { p->cPawns[WHITE][0] = 0x71; /* b1 */ }, false,
     "Pawn list points to non-pawn square on board"},
    {"pawn index does not point back", kStart,
     [](POSITION* p) { p->rgSquare[p->cPawns[WHITE][2]].uIndex = 5; }, false,
     "Square pointed to by pawn list doesn't point back"},
    {"piece list off the board", kStart, [](POSITION* p) { p->cNonPawns[BLACK][3] = 0x48; }, false,
     "Piece list points to non-piece square on board"},
    {"piece index does not point back", kStart,
     [](POSITION* p) { p->rgSquare[p->cNonPawns[WHITE][4]].uIndex = 1; }, false,
     "Square pointed to by the non-piece list doesn't point back"},
    {"king not first", kStart,
     [](POSITION* p) {
       // The swap is followed by new back indices for both squares, so the lists and the board
       // still agree and the king's place is the one thing wrong.
       std::swap(p->cNonPawns[WHITE][0], p->cNonPawns[WHITE][1]);
       p->rgSquare[p->cNonPawns[WHITE][0]].uIndex = 0;
       p->rgSquare[p->cNonPawns[WHITE][1]].uIndex = 1;
     },
     false, "Non-king piece in 0th position of list"},
    {"enemy piece in the list", kStart,
     [](POSITION* p) {
       p->cNonPawns[WHITE][1] = p->cNonPawns[BLACK][1];
       // The black square points back to entry 1, so the colour of the piece is what is left to
       // object to.
       p->rgSquare[p->cNonPawns[BLACK][1]].uIndex = 1;
     },
     false, "Invalid piece sitting in non-pawn list entry"},
    {"pawn count", kStart, [](POSITION* p) { p->uPawnCount[BLACK] = 7; }, false,
     "Counted pawn material != expected material sum"},
    {"hostile pawn count", kStart, [](POSITION* p) { p->uPawnCount[WHITE] = 1000; }, false,
     "Counted pawn material != expected material sum"},
    {"knight count", kStart, [](POSITION* p) { p->uNonPawnCount[WHITE][KNIGHT] = 1; }, false,
     "Counted piece material != expected material sum"},
    {"pawn in the piece list", kBare,
     [](POSITION* p) {
       // Square, index and list entry agree with each other, so the pawn gets past the list checks
       // and shows up in the material total.
       p->rgSquare[0x63].pPiece = WHITE_PAWN;  // d2
       p->rgSquare[0x63].uIndex = 1;
       p->cNonPawns[WHITE][1] = 0x63;
       // Raised to 2, for the king and the new entry.
       p->uNonPawnCount[WHITE][0] = 2;
     },
     true, "Total army material != expected material sum"},
    {"light bishops", kStart, [](POSITION* p) { p->uWhiteSqBishopCount[BLACK] = 3; }, false,
     "More white square bishops than total bishop count"},
    {"strange bits", kBare, [](POSITION* p) { p->rgSquare[0x33].pPiece = 0x13; }, false,
     "Strange bits flipped in board square"},
    {"no piece code", kBare, [](POSITION* p) { p->rgSquare[0x33].pPiece = 14; }, false,
     "Strange bits flipped in board square"},
    {"castling bits beyond the rights", kBare, [](POSITION* p) { p->bvCastleInfo = 0x30; }, false,
     "Main signature mismatch"},
    {"stray pawn with a high index", kBare,
     [](POSITION* p) { p->rgSquare[0x33].pPiece = WHITE_PAWN; p->rgSquare[0x33].uIndex = 5; }, true,
     "More pawns on board than accounted for in pawn material"},
    {"stray piece with a high index", kBare,
     [](POSITION* p) { p->rgSquare[0x33].pPiece = BLACK_ROOK; p->rgSquare[0x33].uIndex = 9; }, true,
     "More pieces on board than accounted for in piece material"},
    {"stray piece in no list", kBare,
     [](POSITION* p) { p->rgSquare[0x33].pPiece = BLACK_KNIGHT; p->rgSquare[0x33].uIndex = 0; }, true,
     "Extra pieces on board that are not accounted for"},
};

// Keeps the test names readable instead of a byte dump of the case.
void PrintTo(const CORRUPTION& c, std::ostream* os) { *os << c.szName; }

class VerifyDeathTest : public ::testing::TestWithParam<CORRUPTION> {};

// The expected report is used as a regular expression. Unescaped, "(nil)" would be a group that
// matches "nil" without its brackets.
std::string RegexEscape(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (std::strchr("()[]{}.*+?^$|\\", ch)) out += '\\';
    out += ch;
  }
  return out;
}

TEST_P(VerifyDeathTest, StopsWithTheCodeTwoPanic) {
  // Forked children share the parent's addresses, so the report's values can
  // be predicted: the position and the failure text.
  GTEST_FLAG_SET(death_test_style, "fast");
  const CORRUPTION& c = GetParam();
  POSITION pos = Fen(c.szFen);
  // Shows that the position is sound beforehand, so a panic later comes from the corruption.
  ASSERT_TRUE(VerifyPosition(&pos));
  c.fnCorrupt(&pos);
  if (c.fResign) {
    pos.sigNonPawn = ComputeNonPawnSignature(&pos);
    pos.sigPawn = ComputePawnSignature(&pos);
  }

  const char* szText = nullptr;
  for (const char* sz : g_szVerifyFailure) {
    // The panic prints the text's address, so the pointer has to come from the table itself; an
    // equal string stored elsewhere would give another %p value.
    if (std::strcmp(sz, c.szText) == 0) szText = sz;
  }
  ASSERT_NE(szText, nullptr) << "fixture: unknown text " << c.szText;
  char szReport[256];
  // Built with the same %p formatting as the report; "(nil)" is how glibc prints a null pointer.
  // The text stops before the line number, which the pattern below accepts as any digits.
  std::snprintf(szReport, sizeof(szReport),
                "Vantrel PANIC 0x2 (%p, %p, (nil), (nil))\nLocation: board at line ",
                static_cast<void*>(&pos), static_cast<const void*>(szText));
  // The statement runs in a child process, so the exit does not end the test run.
  EXPECT_EXIT(VerifyPosition(&pos), ::testing::ExitedWithCode(255),
              RegexEscape(szReport) + "[0-9]+\n")
      << c.szText;
}

INSTANTIATE_TEST_SUITE_P(Verify, VerifyDeathTest, ::testing::ValuesIn(kCorruptions),
                         [](const ::testing::TestParamInfo<CORRUPTION>& info) {
                           // Row 3, for example, becomes "3_en_passant_on_rank_4".
                           std::string s = std::to_string(info.index) + "_" + info.param.szName;
                           for (char& ch : s) {
                             if (!std::isalnum((unsigned char)ch)) ch = '_';
                           }
                           return s;
                         });

}  // namespace
