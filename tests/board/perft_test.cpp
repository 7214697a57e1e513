// Perft: leaf counts of the legal move tree for six well-known positions,
// and a checked walk over the same trees that cross-examines the evasion
// generator and the undo of every move at every node.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "board/data.h"
#include "board/fen.h"
#include "board/generate.h"
#include "board/move.h"
#include "board/verify.h"
#include "perft_helper.h"
#include "platform/posix.h"
#include "board/context.h"

namespace {

using perft::kKiwipete;
using perft::kPos3;
using perft::kPos4;
using perft::kPos5;
using perft::kPos6;
using perft::kStart;
using perft::LongTestsEnabled;

// Two parameterised suites run over tables of positions, depths and known leaf counts, and each
// case loads a fresh context from its FEN. The first suite takes the plain counter's total and
// checks that the root position comes back unchanged. The second walks the same kind of tree
// through CheckedWalk, which at every inner node compares evasions with an independent
// generate-and-filter pass and tests the undo of each move byte for byte. Geometry helpers that
// use no attack tables supply the checker count. The walk keeps its first failure and then
// unwinds, so its leaf count means something only when no failure was recorded.
struct PerftCase {
  const char* szName;
  const char* szFen;
  ULONG uDepth;
  UINT64 uLeaves;
  bool fLong;  // only with VANTREL_LONG_TESTS
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints as "pos3 depth 4"
// and not as raw bytes.
void PrintTo(const PerftCase& c, std::ostream* os) { *os << c.szName << " depth " << c.uDepth; }

// The depth is part of the name because a position appears at several depths and names must be
// unique within a suite, as in kiwipete_depth3.
std::string CaseName(const ::testing::TestParamInfo<PerftCase>& info) {
  return std::string(info.param.szName) + "_depth" + std::to_string(info.param.uDepth);
}

// ---------------------------------------------------------------- leaf counts

const PerftCase kPerftCases[] = {
    {"start", kStart, 1, 20, false},
    {"start", kStart, 2, 400, false},
    {"start", kStart, 3, 8902, false},
    {"start", kStart, 4, 197281, false},
    {"start", kStart, 5, 4865609, false},
    {"start", kStart, 6, 119060324, true},
    {"kiwipete", kKiwipete, 1, 48, false},
    {"kiwipete", kKiwipete, 2, 2039, false},
    {"kiwipete", kKiwipete, 3, 97862, false},
    {"kiwipete", kKiwipete, 4, 4085603, false},
    {"kiwipete", kKiwipete, 5, 193690690, true},
    {"pos3", kPos3, 1, 14, false},
    {"pos3", kPos3, 2, 191, false},
    {"pos3", kPos3, 3, 2812, false},
    {"pos3", kPos3, 4, 43238, false},
    {"pos3", kPos3, 5, 674624, false},
    {"pos3", kPos3, 6, 11030083, false},
    {"pos4", kPos4, 1, 6, false},
    {"pos4", kPos4, 2, 264, false},
    {"pos4", kPos4, 3, 9467, false},
    {"pos4", kPos4, 4, 422333, false},
    {"pos4", kPos4, 5, 15833292, false},
    {"pos5", kPos5, 1, 44, false},
    {"pos5", kPos5, 2, 1486, false},
    {"pos5", kPos5, 3, 62379, false},
    {"pos5", kPos5, 4, 2103487, false},
    {"pos6", kPos6, 1, 46, false},
    {"pos6", kPos6, 2, 2079, false},
    {"pos6", kPos6, 3, 89890, false},
    {"pos6", kPos6, 4, 3894594, false},
};

class PerftTable : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftTable, CountsLeaves) {
  const PerftCase& c = GetParam();
  if (c.fLong && !LongTestsEnabled()) GTEST_SKIP() << "long test: set VANTREL_LONG_TESTS=1";
  perft::ContextPtr ctx = perft::NewContext(c.szFen);
  ASSERT_NE(ctx, nullptr);
  // memcpy carries padding bytes over too, which a plain struct assignment need not do; the memcmp
  // below depends on that.
  POSITION before;
  std::memcpy(&before, &ctx->sPosition, sizeof(POSITION));
  EXPECT_EQ(perft::Perft(ctx.get(), c.uDepth).uLeaves, c.uLeaves);
  EXPECT_EQ(ctx->uPly, 0u);
  EXPECT_EQ(std::memcmp(&before, &ctx->sPosition, sizeof(POSITION)), 0);
}

INSTANTIATE_TEST_SUITE_P(SixPositions, PerftTable, ::testing::ValuesIn(kPerftCases), CaseName);

// ---------------------------------------------------------------- checked walk

// Attack by geometry worked out from files and ranks, independent of the
// engine's tables: does the piece on cFrom attack cTo?
bool AttacksByGeometry(const POSITION* pos, COOR cFrom, COOR cTo) {
  const PIECE p = pos->rgSquare[cFrom].pPiece;
  // A coordinate holds the file in its low four bits and the row above them. Casting before
  // subtracting lets the differences go negative.
  const int df = static_cast<int>(cTo & 15) - static_cast<int>(cFrom & 15);
  const int dr = static_cast<int>(cTo >> 4) - static_cast<int>(cFrom >> 4);  // rows grow toward rank 1
  const int adf = std::abs(df);
  const int adr = std::abs(dr);
  // Without this, a king or a queen would count as attacking its own square: both differences are
  // 0, which passes the tests below.
  if (adf == 0 && adr == 0) return false;
  switch (PIECE_TYPE(p)) {
    case PAWN:
      return adf == 1 && dr == (PIECE_COLOR(p) == WHITE ? -1 : +1);
    case KNIGHT:
      return (adf == 1 && adr == 2) || (adf == 2 && adr == 1);
    case KING:
      return adf <= 1 && adr <= 1;
    default:
      break;
  }
  const bool fStraight = adf == 0 || adr == 0;
  const bool fDiagonal = adf == adr;
  const ULONG uType = PIECE_TYPE(p);
  // A slider must share a line of its own kind with the target. This also guarantees that the
  // stepping loop below reaches cTo.
  if (!((fStraight && (uType == ROOK || uType == QUEEN)) || (fDiagonal && (uType == BISHOP || uType == QUEEN)))) {
    return false;
  }
  // The sign of each difference gives a unit step of -1, 0 or +1.
  const int sf = (df > 0) - (df < 0);
  const int sr = (dr > 0) - (dr < 0);
  int f = static_cast<int>(cFrom & 15) + sf;
  int r = static_cast<int>(cFrom >> 4) + sr;
  // Only squares strictly between the two are examined, so neither the slider nor the piece on the
  // target blocks. From 0x70 to 0x73 the step is (1, 0) and 0x71 and 0x72 must be empty.
  while (static_cast<COOR>(r * 16 + f) != cTo) {
    if (pos->rgSquare[r * 16 + f].pPiece != EMPTY) return false;
    f += sf;
    r += sr;
  }
  return true;
}

// Counts enemy pieces that attack the king of the side to move, taking entry 0 of that side's
// non-pawn list as the king's square.
ULONG CountCheckers(const POSITION* pos) {
  const ULONG uSide = pos->uToMove;
  const COOR cKing = pos->cNonPawns[uSide][0];
  ULONG uCount = 0;
  for (COOR c = 0; c < 128; c++) {
    if (!IS_ON_BOARD(c)) continue;
    const PIECE p = pos->rgSquare[c].pPiece;
    if (p != EMPTY && PIECE_COLOR(p) != uSide && AttacksByGeometry(pos, c, cKing)) uCount++;
  }
  return uCount;
}

using perft::MoveText;

// The text from PositionToFen is the caller's to release, so it is copied into a string first.
std::string Fen(const POSITION* pos) {
  char* sz = PositionToFen(pos);
  std::string s(sz);
  SystemFreeMemory(sz);
  return s;
}

using MOVE_LIST = std::vector<ULONG>;  // low 28 bits of each move

// Callers need a copy because later generation at this ply overwrites the range. Entries keep
// their flag bits, which the escaping-flag checks read.
MOVE_LIST CopyRange(const SEARCHER_THREAD_CONTEXT* ctx) {
  const MOVE_STACK& stack = ctx->sMoveStack;
  MOVE_LIST v;
  for (ULONG u = stack.uBegin[ctx->uPly]; u < stack.uEnd[ctx->uPly]; u++) v.push_back(stack.mvf[u].mv.uMove);
  return v;
}

// Requiring a capture excludes special pawn moves that take nothing, and the empty promotion field
// excludes promotions.
bool IsEnPassant(MOVE mv) {
  return IS_PAWN(mv.pMoved) && IS_SPECIAL_MOVE(mv) && mv.pCaptured != EMPTY && mv.pPromoted == EMPTY;
}

// Borrows the context, which must outlive the walk. Counters and failure text are not reset, so
// use one object per walk.
class CheckedWalk {
 public:
  explicit CheckedWalk(SEARCHER_THREAD_CONTEXT* ctx) : m_ctx(ctx) {}

  UINT64 Walk(ULONG uDepth) {
    Node(uDepth);
    return m_uLeaves;
  }
  const std::string& Failure() const { return m_failure; }
  UINT64 PositionsInCheck() const { return m_uInCheck; }

 private:
  SEARCHER_THREAD_CONTEXT* m_ctx;
  std::string m_failure;
  UINT64 m_uLeaves = 0;
  UINT64 m_uInCheck = 0;

  POSITION* Pos() { return &m_ctx->sPosition; }

  // Only the first failure is kept, since later ones may just follow from it. The FEN is taken at
  // the moment of the call, while the offending position is still on the board.
  void Fail(const std::string& what) {
    if (m_failure.empty()) m_failure = what + " in " + Fen(Pos());
  }

  // Compares the signatures stored in the position with ones computed afresh from it.
  bool SignaturesAgree() {
    return Pos()->sigNonPawn == ComputeNonPawnSignature(Pos()) && Pos()->sigPawn == ComputePawnSignature(Pos());
  }

  // Makes mv and takes it back; true when MakeMove accepted it.  Checks
  // that the position comes back byte for byte either way.
  bool TryMove(MOVE mv) {
    POSITION before;
    std::memcpy(&before, Pos(), sizeof(POSITION));
    const ULONG uPly = m_ctx->uPly;
    const bool fLegal = MakeMove(m_ctx, mv) != 0;
    // Only an accepted move is taken back here; a refused one must already have been undone by
    // MakeMove, and the comparison below covers both cases.
    if (fLegal) UnmakeMove(m_ctx, mv);
    if (m_ctx->uPly != uPly || std::memcmp(&before, Pos(), sizeof(POSITION)) != 0) {
      Fail("position not restored after trying " + MoveText(mv));
    }
    return fLegal;
  }

  // In check: the evasions that MakeMove accepts must be exactly the
  // pseudo-legal moves (castling aside) that it accepts with the full test.
  void CheckEvasions(const MOVE_LIST& escapes) {
    m_uInCheck++;
    MOVE_STACK& stack = m_ctx->sMoveStack;
    const ULONG uPly = m_ctx->uPly;

    // GenerateAllMoves works on the stack and not the context, so the ply is set and the range
    // emptied by hand. This overwrites the evasions, which is why they arrive as a copy.
    stack.uPly = uPly;
    stack.uEnd[uPly] = stack.uBegin[uPly];
    GenerateAllMoves(&stack, Pos());
    const MOVE_LIST all = CopyRange(m_ctx);

    MOVE_LIST expected;
    ULONG uKingMoves = 0;
    for (ULONG uMove : all) {
      MOVE mv{uMove | MOVE_FLAG_ESCAPING_CHECK};
      // Castling out of check is illegal, so it can't belong to the expected set.
      if (IS_CASTLE(mv)) continue;
      if (TryMove(mv)) {
        // Both lists are cut to the low 28 bits, so differing top bits can't make equal moves look
        // different.
        expected.push_back(uMove & 0x0FFFFFFFu);
        if (IS_KING(mv.pMoved)) uKingMoves++;
      }
    }

    MOVE_LIST got;
    for (ULONG uMove : escapes) {
      const MOVE mv{uMove};
      if (!IS_ESCAPING_CHECK(mv)) Fail("evasion " + MoveText(mv) + " without the escaping flag");
      if (TryMove(mv)) {
        // Promotions and en passant captures may be generated as evasions and still be refused by
        // MakeMove; a refusal of any other evasion is a failure.
        got.push_back(uMove & 0x0FFFFFFFu);
      } else if (!IS_PROMOTION(mv) && !IsEnPassant(mv)) {
        Fail("illegal evasion " + MoveText(mv));
      }
    }
    // The two generators may list moves in different orders, and adjacent_find sees duplicates
    // only when they are neighbours.
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    if (std::adjacent_find(got.begin(), got.end()) != got.end()) Fail("duplicate evasion");
    if (got != expected) {
      std::string s = "evasions differ: expected";
      for (ULONG u : expected) s += " " + MoveText(MOVE{u});
      s += "; got";
      for (ULONG u : got) s += " " + MoveText(MOVE{u});
      Fail(s);
    }

    // The counts that mode GENERATE_ESCAPES reports.
    GenerateMoves(m_ctx, GENERATE_ESCAPES, g_mvNone);
    // The word packs three counts, one per byte: evasions lowest, then king moves, then checkers.
    // For example, 0x010305 means one checker, three king moves and five evasions.
    const ULONG uFlags = stack.uGenFlags[uPly];
    if (((uFlags >> 16) & 0xFF) != CountCheckers(Pos())) Fail("wrong checker count");
    if (((uFlags >> 8) & 0xFF) != uKingMoves) Fail("wrong king move count");
    if ((uFlags & 0xFF) != escapes.size()) Fail("mode 2 and mode 5 counts differ");
  }

  void Node(ULONG uDepth) {
    if (!m_failure.empty()) return;
    if (uDepth == 0) {
      m_uLeaves++;
      return;
    }
    // Tested before generating, because it decides whether the moves must all carry the escaping
    // flag or must all lack it.
    const bool fInCheck = InCheck(Pos(), Pos()->uToMove) != 0;
    GenerateMoves(m_ctx, GENERATE_PLAIN, g_mvNone);
    const MOVE_LIST moves = CopyRange(m_ctx);
    if (fInCheck) {
      CheckEvasions(moves);
    } else {
      for (ULONG uMove : moves) {
        if (IS_ESCAPING_CHECK(MOVE{uMove})) Fail("escaping flag on " + MoveText(MOVE{uMove}) + " without check");
      }
    }

    POSITION before;
    std::memcpy(&before, Pos(), sizeof(POSITION));
    for (ULONG uMove : moves) {
      // A failure deeper down returns through here after each level has unmade its own move.
      if (!m_failure.empty()) return;
      const MOVE mv{uMove};
      if (!MakeMove(m_ctx, mv)) {
        if (std::memcmp(&before, Pos(), sizeof(POSITION)) != 0) Fail("refused " + MoveText(mv) + " changed the position");
        continue;
      }
      if (!SignaturesAgree()) Fail("signatures wrong after " + MoveText(mv));
      VerifyPosition(Pos());  // fatal on any inconsistency
      Node(uDepth - 1);
      UnmakeMove(m_ctx, mv);
      // The signatures are recomputed as well, so a wrong signature already present in the
      // snapshot can't pass as restored.
      if (std::memcmp(&before, Pos(), sizeof(POSITION)) != 0 || !SignaturesAgree()) {
        Fail("position not restored after " + MoveText(mv));
      }
    }
  }
};

// Counts match those of the first table, but the deeper case of each position is long here because
// every node costs far more work.
const PerftCase kCheckedCases[] = {
    {"start", kStart, 4, 197281, false},     {"start", kStart, 5, 4865609, true},
    {"kiwipete", kKiwipete, 3, 97862, false}, {"kiwipete", kKiwipete, 4, 4085603, true},
    {"pos3", kPos3, 5, 674624, false},        {"pos3", kPos3, 6, 11030083, true},
    {"pos4", kPos4, 4, 422333, false},        {"pos4", kPos4, 5, 15833292, true},
    {"pos5", kPos5, 3, 62379, false},         {"pos5", kPos5, 4, 2103487, true},
    {"pos6", kPos6, 3, 89890, false},         {"pos6", kPos6, 4, 3894594, true},
};

class PerftCheckedWalk : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftCheckedWalk, EvasionsAndUndoHoldAtEveryNode) {
  const PerftCase& c = GetParam();
  if (c.fLong && !LongTestsEnabled()) GTEST_SKIP() << "long test: set VANTREL_LONG_TESTS=1";
  perft::ContextPtr ctx = perft::NewContext(c.szFen);
  ASSERT_NE(ctx, nullptr);
  CheckedWalk walk(ctx.get());
  const UINT64 uLeaves = walk.Walk(c.uDepth);
  // Must come before the count: a walk cut short by a failure has too few leaves.
  ASSERT_EQ(walk.Failure(), "");
  EXPECT_EQ(uLeaves, c.uLeaves);
  // Each tree passes through positions in check, so the evasion test ran.
  EXPECT_GT(walk.PositionsInCheck(), 0u);
}

INSTANTIATE_TEST_SUITE_P(SixPositions, PerftCheckedWalk, ::testing::ValuesIn(kCheckedCases), CaseName);

}  // namespace
