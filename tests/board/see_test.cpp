// Static exchange evaluation: the worked examples, the attacker heaps, and a
// comparison with a brute-force exchange played out on a board copy.
#include "board/see.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "board/data.h"
#include "board/fen.h"
#include "board/generate.h"
#include "board/move.h"
#include "board/movetext.h"
#include "platform/posix.h"
#include "board/context.h"
#include "board_fixture.h"

namespace {

using board_test::Fen;

// Checks See, which scores the exchange that a move starts on its target square, in three ways.
// Table cases pair a FEN and a move with an expected gain, and BoardMove fills in the pieces from
// the board. Heap tests call SeeHeapSiftDown and SeeHeapRemove directly on small lists of tagged
// items. The last test generates moves for a set of positions, plays each exchange out by
// recursion on a BruteBoard and wants the same number from See. Squares are 0x88 indices with rank
// 8 first, so e4 is 0x44 and white pawns move towards lower numbers.
COOR Square(const char* sz) { return COORD_FROM_FILE_RANK((COOR)(sz[0] - 'a'), (COOR)(sz[1] - '0')); }

// A move built from the board, as a generator would give it (promotion
// letter optional as the fifth character).
MOVE BoardMove(const POSITION& pos, const char* szMove) {
  const COOR from = Square(szMove);
  const COOR to = Square(szMove + 2);
  PIECE promoted = EMPTY;
  ULONG flags = 0;
  const PIECE moved = pos.rgSquare[from].pPiece;
  // In a four-character move this reads the string's terminator, so no promotion is set; 'Q' is
  // the one letter recognised.
  if (szMove[4] == 'Q') {
    promoted = MAKE_PIECE(QUEEN, PIECE_COLOR(moved));
    flags = MOVE_FLAG_SPECIAL;
  }
  MOVE mv;
  // The captured piece comes from the target square, so a quiet move carries EMPTY there.
  mv.uMove = MAKE_MOVE(from, to, moved, pos.rgSquare[to].pPiece, promoted, flags);
  return mv;
}

struct SEE_CASE {
  const char* szName;
  const char* szFen;
  const char* szMove;
  // The gain is seen from the side that moves, whichever colour that is: the black move a8d8
  // expects -1475, a loss for Black.
  INT iExpected;
};

// Gains add up from 100, 300, 300, 500, 975 and 32767 for pawn to king. With the bishop on a2,
// e3d5 wins a knight (+300), loses one (-300) and then wins the pawn that took back (+100), giving
// 100. In the last-rank case the rook is lost to a pawn that promotes as it captures: -500 - 975 =
// -1475.
const SEE_CASE kSeeCases[] = {
    {"pawn takes undefended knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 300},
    {"queen takes pawn defended by pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -875},
    {"knight takes knight defended by pawn", "4k3/8/2p5/3n4/8/4N3/8/4K3 w - - 0 1", "e3d5", 0},
    {"the bishop takes the recapturing pawn", "4k3/8/2p5/3n4/8/4N3/B7/4K3 w - - 0 1", "e3d5", 100},
    {"rear rook joins as x-ray", "3r2k1/8/8/3p4/8/8/3R4/3RK3 w - - 0 1", "d2d5", 100},
    {"lone rook loses to the defender", "3r2k1/8/8/3p4/8/8/3R4/4K3 w - - 0 1", "d2d5", -400},
    {"quiet knight onto a pawn's square", "4k3/8/8/1N2p3/8/8/8/4K3 w - - 0 1", "b5d4", -300},
    {"the same square defended by a pawn", "4k3/8/8/1N2p3/8/2P5/8/4K3 w - - 0 1", "b5d4", -200},
    {"king may not recapture while attacked", "8/8/4k3/3p4/8/8/6B1/3RK3 w - - 0 1", "d1d5", 100},
    {"king recaptures the last attacker", "8/8/4k3/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", -400},
    {"king takes a defended pawn", "4k3/8/8/8/8/3p4/2p5/3K4 w - - 0 1", "d1c2", 100 - 32767},
    {"pinned defender is not used", "8/k1n4R/8/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", 100},
    {"the same defender unpinned", "8/k1n5/8/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", -200},
    {"pinned piece takes its pinner", "7k/6n1/8/4Qp2/8/8/8/4K3 w - - 0 1", "e5f5", -875},
    {"pawn recapture on the last rank", "r7/4P2k/8/8/8/8/8/4K3 b - - 0 1", "a8d8", -1475},
    {"quiet promotion to a free square", "7k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8Q", 975},
    {"quiet promotion onto a rook's square", "r6k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8Q", -100},
    {"quiet move to a safe square", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", 0},
};

// Test names show the case, not a byte dump of it.
void PrintTo(const SEE_CASE& c, std::ostream* os) { *os << c.szName; }

class SeeTableTest : public ::testing::TestWithParam<SEE_CASE> {};

TEST_P(SeeTableTest, GivesTheExpectedGain) {
  const SEE_CASE& c = GetParam();
  const POSITION pos = Fen(c.szFen);
  POSITION before;
  // memcpy carries padding bytes along, which a plain struct copy need not do, so the memcmp below
  // can differ only if See wrote to the board.
  std::memcpy(&before, &pos, sizeof(pos));
  EXPECT_EQ(See(&pos, BoardMove(pos, c.szMove)), c.iExpected);
  EXPECT_EQ(std::memcmp(&before, &pos, sizeof(pos)), 0) << "See changed the board";
}

INSTANTIATE_TEST_SUITE_P(See, SeeTableTest, ::testing::ValuesIn(kSeeCases),
                         [](const ::testing::TestParamInfo<SEE_CASE>& info) {
                           // The index in front keeps names unique even if two descriptions become
                           // equal once their punctuation is replaced.
                           std::string s = std::to_string(info.index) + "_" + info.param.szName;
                           for (char& ch : s) {
                             // gtest wants names of letters, digits and underscores. The cast
                             // matters because isalnum is undefined for negative char values.
                             if (!std::isalnum((unsigned char)ch)) ch = '_';
                           }
                           return s;
                         });

// ---------------------------------------------------------------- heaps

bool IsHeap(const SEE_LIST& l) {
  // The smallest value sits at the root and the parent of item i is (i - 1) / 2, so items 3 and 4
  // both hang under item 1. The loop starts at 1 because the root has no parent; equal values are
  // in order.
  for (ULONG i = 1; i < l.uCount; i++) {
    if (l.rgItems[i].uVal < l.rgItems[(i - 1) / 2].uVal) return false;
  }
  return true;
}

// Fills the list in the given order, then sifts down from the last parent to the root. The values
// must fit into rgItems.
SEE_LIST MakeHeap(const std::vector<ULONG>& values) {
  SEE_LIST l;
  std::memset(&l, 0, sizeof(l));
  for (ULONG v : values) {
    l.rgItems[l.uCount].uVal = v;
    // The tag is the position before heapifying. It travels with the item, so equal values can
    // still be told apart.
    l.rgItems[l.uCount].cLoc = l.uCount;  // tags the item
    l.uCount++;
  }
  // Seven items start at 7 / 2 - 1 = 2, the last item with a child; one item starts at -1 and
  // skips the loop. The index is signed because an unsigned one would always be >= 0.
  for (INT i = (INT)l.uCount / 2 - 1; i >= 0; i--) SeeHeapSiftDown(&l, (ULONG)i);
  return l;
}

TEST(SeeHeap, RemovingAnyItemKeepsTheHeapOrder) {
  // The first list is already a heap. If item 3 is removed and the last value, 300, fills the
  // hole, it lands under a parent of 500, so a removal may have to move a value up as well as
  // down. The one-item list covers removal down to empty.
  const std::vector<std::vector<ULONG>> lists = {
      {100, 500, 300, 975, 975, 300, 300},
      {100, 300, 975, 500, 500, 975, 975, 32767},
      {300, 975, 500, 975, 32767, 500, 500},
      {100, 100, 300, 300, 300, 500, 500, 975, 975, 32767, 300, 100},
      {500, 300},
      {975},
  };
  for (const auto& values : lists) {
    const SEE_LIST heap = MakeHeap(values);
    ASSERT_TRUE(IsHeap(heap));
    for (ULONG i = 0; i < heap.uCount; i++) {
      SEE_LIST l = heap;
      const ULONG uRemovedTag = l.rgItems[i].cLoc;
      SeeHeapRemove(&l, i);
      EXPECT_EQ(l.uCount, heap.uCount - 1);
      EXPECT_TRUE(IsHeap(l)) << "list " << values.size() << " removing item " << i;

      // Popping the root again and again yields the remaining values in order.
      std::vector<ULONG> expected;
      for (ULONG k = 0; k < heap.uCount; k++) {
        // Skipping by tag leaves out exactly one item; skipping by value would drop all three 300s
        // of the first list.
        if (heap.rgItems[k].cLoc != uRemovedTag) expected.push_back(heap.rgItems[k].uVal);
      }
      std::sort(expected.begin(), expected.end());
      std::vector<ULONG> popped;
      while (l.uCount > 0) {
        popped.push_back(l.rgItems[0].uVal);
        SeeHeapRemove(&l, 0);
      }
      EXPECT_EQ(popped, expected) << "list " << values.size() << " removing item " << i;
    }
  }
}

// ---------------------------------------------------------------- brute force

// An exchange on one square played out on a plain board: each side may take
// with any piece that attacks the square (a king only where it is not taken
// back, no capture that leaves the own king attacked) or stop.
struct BruteBoard {
  std::array<PIECE, 128> sq{};

  // The piece type is the index. An empty target is worth 0, so a quiet move starts the exchange
  // with nothing won.
  static INT Value(PIECE p) {
    static const INT v[] = {0, 100, 300, 300, 500, 975, 32767, 0};
    return v[PIECE_TYPE(p)];
  }
  // A step off the side of the board sets bit 0x08 and a step past the bottom sets 0x80: h4 is
  // 0x47, and one to the right is 0x48, which fails the test.
  static bool On(INT s) { return s >= 0 && s < 128 && (s & 0x88) == 0; }

  // Looks at movement and blockers only; whether the piece is pinned is left to Exchange. Two
  // squares on a 0x88 board differ by a number that fixes their relative position, so h4 and a3
  // are 9 apart and cannot pass for neighbours.
  bool Attacks(INT from, INT to) const {
    const PIECE p = sq[from];
    const INT d = to - from;
    switch (PIECE_TYPE(p)) {
      case PAWN:
        // From e4 (0x44) a white pawn attacks d5 (0x33), which is -17, and f5 (0x35), which is
        // -15.
        return PIECE_COLOR(p) == WHITE ? (d == -15 || d == -17) : (d == 15 || d == 17);
      case KNIGHT:
        for (INT k : {14, 18, 31, 33}) {
          if (d == k || d == -k) return true;
        }
        return false;
      case KING:
        for (INT k : {1, 15, 16, 17}) {
          if (d == k || d == -k) return true;
        }
        return false;
      default: break;
    }
    std::vector<INT> dirs;
    if (PIECE_TYPE(p) == BISHOP || PIECE_TYPE(p) == QUEEN) dirs.insert(dirs.end(), {15, 17, -15, -17});
    if (PIECE_TYPE(p) == ROOK || PIECE_TYPE(p) == QUEEN) dirs.insert(dirs.end(), {1, 16, -1, -16});
    for (INT step : dirs) {
      for (INT s = from + step; On(s); s += step) {
        // The target is tested before the blocker, since it normally holds the piece to be taken.
        if (s == to) return true;
        if (sq[s] != EMPTY) break;
      }
    }
    return false;
  }

  bool Attacked(INT target, ULONG byColor) const {
    for (INT s = 0; s < 128; s++) {
      if (On(s) && sq[s] != EMPTY && PIECE_COLOR(sq[s]) == byColor && Attacks(s, target)) return true;
    }
    return false;
  }

  // Exchange passes the result straight to Attacked as a square, so its board must hold both
  // kings.
  INT King(ULONG color) const {
    for (INT s = 0; s < 128; s++) {
      if (On(s) && sq[s] == MAKE_PIECE(KING, color)) return s;
    }
    return -1;
  }

  // The best that `side` can make of the square, given what stands on it.
  INT Exchange(INT to, ULONG side) {
    // Starting from 0 is the choice to stop, so the result is never negative.
    INT best = 0;
    for (INT s = 0; s < 128; s++) {
      if (!On(s) || sq[s] == EMPTY || PIECE_COLOR(sq[s]) != side || !Attacks(s, to)) continue;
      const PIECE captured = sq[to];
      const PIECE mover = sq[s];
      sq[to] = mover;
      // Emptying the origin lets a piece behind it join in: once the d2 rook has left, the d1
      // rook's ray reaches d5 in the next call.
      sq[s] = EMPTY;
      // One test covers pins and king captures, because a king that has just taken is found on the
      // target square itself.
      if (!Attacked(King(side), side ^ 1)) {
        best = std::max(best, Value(captured) - Exchange(to, side ^ 1));
      }
      sq[s] = mover;
      sq[to] = captured;
    }
    return best;
  }
};

// The two king-and-pawn positions differ in White's king. From c3 it does not guard d5, so exd5
// Kxd5 gives 100 - 100 = 0; from c4 it does, Black's king may not take back, and exd5 gains 100.
const char* const kExchangePositions[] = {
    "3r2k1/1b3ppp/8/3p4/4P3/2N2N2/1B3PPP/3R2K1 w - - 0 1",
    "2q1r1k1/1b3ppp/8/4p3/3P4/5N2/1B3PPP/2Q1R1K1 w - - 0 1",
    "3r2k1/5ppp/8/3q4/8/1B3N2/Q4PPP/6K1 w - - 0 1",
    "8/8/3k4/3p4/4P3/2K5/8/8 w - - 0 1",
    "8/8/3k4/3p4/2K1P3/8/8/8 w - - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2r3k1/1q1r1ppp/8/3p4/3R4/3R4/3Q1PPP/6K1 w - - 0 1",
    "6k1/5ppp/4n3/3rb3/2N1P3/1Q3B2/5PPP/3R2K1 w - - 0 1",
};

// The position with the other side to move, when that is a position.
bool OtherSideToMove(const std::string& szFen, POSITION* pos) {
  std::string s = szFen;
  const std::size_t i = s.find(s.find(" w ") != std::string::npos ? " w " : " b ");
  // i is the space before the side letter, and the first i + 3 characters keep the placement, the
  // letter and the space after it.
  s[i + 1] = (s[i + 1] == 'w') ? 'b' : 'w';
  // No castling rights or en-passant square carry over.
  s = s.substr(0, i + 3) + "- - 0 1";
  board_test::EnsureBoardTables();
  std::memset(pos, 0, sizeof(*pos));
  // A refused FEN is an ordinary result here, and the caller then leaves the position out.
  return FenToPosition(pos, s.c_str()) != 0;
}

TEST(SeeBruteForce, MatchesAPlayedOutExchangeOnEveryMove) {
  ULONG uCompared = 0;
  std::vector<POSITION> positions;
  for (const char* szFen : kExchangePositions) {
    positions.push_back(Fen(szFen));
    POSITION other;
    if (OtherSideToMove(szFen, &other)) positions.push_back(other);
  }
  for (const POSITION& pos : positions) {
    char* szFenText = PositionToFen(&pos);
    const std::string szFen = szFenText;
    SystemFreeMemory(szFenText);
    SEARCHER_THREAD_CONTEXT* ctx =
        static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
    InitializeSearcherContext(&pos, ctx);
    GenerateMoves(ctx, GENERATE_PLAIN, g_mvNone);
    for (ULONG i = ctx->sMoveStack.uBegin[0]; i < ctx->sMoveStack.uEnd[0]; i++) {
      const MOVE mv = ctx->sMoveStack.mvf[i].mv;
      // Captures and quiet moves; no promotions (counted as a gain of 975 by
      // the static evaluator and as a real queen by the board), castling or
      // en passant.
      if (IS_SPECIAL_MOVE(mv)) continue;
      // Used as a legality filter: a refused move is skipped without UnmakeMove, an accepted one
      // is taken back at once.
      if (!MakeMove(ctx, mv)) continue;
      UnmakeMove(ctx, mv);

      BruteBoard b;
      for (INT s = 0; s < 128; s++) b.sq[s] = BruteBoard::On(s) ? pos.rgSquare[s].pPiece : EMPTY;
      b.sq[mv.cTo] = mv.pMoved;
      b.sq[mv.cFrom] = EMPTY;
      // The first move is forced, so the total can be negative although Exchange cannot: a rook
      // that takes a defended pawn and is lost scores 100 - 500 = -400.
      const INT iBrute = BruteBoard::Value(mv.pCaptured) - b.Exchange(mv.cTo, PIECE_COLOR(mv.pMoved) ^ 1);
      EXPECT_EQ(See(&pos, mv), iBrute) << szFen << " " << MoveToCoordinate(mv);
      uCompared++;
    }
    SystemFreeMemory(ctx);
  }
  // Guards against a pass with hardly any moves compared.
  EXPECT_GT(uCompared, 500u);
}

}  // namespace
