// The constant tables: geometry, exchange outcomes, distances, square
// colours and piece data.

#include <gtest/gtest.h>

#include <cstdlib>

#include "board/data.h"

namespace {

// Checks the constant board tables against hand-worked values, a recomputation by walking the
// board and their own symmetries. The fixture fills the global tables, and its tests then only
// read them. Vector entries are looked up by attacker square minus target square, on a board where
// a8 is 0, h1 is 119 and one rank down adds 16. The last test needs no fixture, since it reads
// only piece data and castling move words.
class DataTables : public ::testing::Test {
 protected:
  // Google Test calls this once before the first test of the suite, which is enough because the
  // tables are globals.
  static void SetUpTestSuite() {
    InitializeSquareColors();
    InitializeVectorDelta();
    InitializeExchangeTable();
    InitializeDistanceTable();
  }
};

COOR Sq(const char* sz) { return COORD_FROM_FILE_RANK(sz[0] - 'a', sz[1] - '0'); }

TEST_F(DataTables, VectorDeltaChecksumAndPartExamples) {
  INT64 iSum = 0;
  // Weighting each entry by its index makes the sum notice two different entries that changed
  // places, which a plain sum would miss. iNegDelta is not in the sum; the cases below check it.
  for (INT i = 0; i < 256; i++) {
    iSum += i * (g_VectorDelta[i].iVector[BLACK] + g_VectorDelta[i].iVector[WHITE] +
                 g_VectorDelta[i].iDelta);
  }
  EXPECT_EQ(iSum, 727896);
  EXPECT_EQ(g_pVectorDelta, &g_VectorDelta[128]);

  // The vectors are masks with bit 1 << type for each piece type. Difference 15 gives white 106 =
  // 64 + 32 + 8 + 2: king, queen, bishop and pawn; black lacks the pawn and has 104. Difference 33
  // is a knight jump: mask 4, and step 0 because no line joins the squares.
  struct Case {
    INT d;
    int iBlack, iWhite, iDelta;
  } const cases[] = {
      {1, 112, 112, -1},    {-1, 112, 112, 1},   {15, 104, 106, -15}, {-15, 106, 104, 15},
      {17, 104, 106, -17},  {-17, 106, 104, 17}, {16, 112, 112, -16}, {-16, 112, 112, 16},
      {33, 4, 4, 0},        {14, 4, 4, 0},       {119, 40, 40, -17},  {0, 0, 0, 0},
      {2, 48, 48, -1},      {34, 40, 40, -17},   {8, 0, 0, 0},        {-112, 48, 48, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    const VECTOR_DELTA& vd = g_pVectorDelta[c.d];
    EXPECT_EQ(vd.iVector[BLACK], c.iBlack);
    EXPECT_EQ(vd.iVector[WHITE], c.iWhite);
    EXPECT_EQ(vd.iDelta, c.iDelta);
    EXPECT_EQ(vd.iNegDelta, -c.iDelta);
  }
  // Unsigned squares go through the signed helper.
  EXPECT_EQ(VectorDelta(Sq("h1"), Sq("a8")).iDelta, -17);
  EXPECT_EQ(VectorDelta(Sq("a8"), Sq("h1")).iDelta, 17);
}

// Every on-board pair against an attack computed by walking the board, so a
// wrong direction list or step rule shows up for the exact pair.
TEST_F(DataTables, VectorDeltaAgreesWithBoardWalkForEveryPair) {
  const INT knight[] = {-33, -31, -18, -14, 14, 18, 31, 33};
  const INT diag[] = {-17, -15, 15, 17};
  const INT ortho[] = {-16, -1, 1, 16};
  // Walks from a in each direction until b is met or the board ends. With slide false it stops
  // after one step, which serves knights and kings; pStep is written only on success.
  auto reaches = [](INT a, INT b, const INT* dirs, int n, bool slide, INT* pStep) {
    for (int i = 0; i < n; i++) {
      for (INT s = a + dirs[i]; IS_ON_BOARD(s); s += dirs[i]) {
        if (s == b) {
          *pStep = dirs[i];
          return true;
        }
        if (!slide) break;
      }
    }
    return false;
  };
  for (INT a = 0; a < 120; a++) {
    if (!IS_ON_BOARD(a)) continue;
    for (INT b = 0; b < 120; b++) {
      if (!IS_ON_BOARD(b) || a == b) continue;
      // Knight and king hits overwrite iStep too, so the step is copied to iLine only after a
      // sliding hit. A knight pair thus keeps iLine at 0, which is what iDelta must hold.
      INT iStep = 0, iLine = 0;
      unsigned uBits = 0;
      if (reaches(a, b, knight, 8, false, &iStep)) uBits |= 1u << KNIGHT;
      if (reaches(a, b, diag, 4, true, &iStep)) uBits |= (1u << BISHOP) | (1u << QUEEN), iLine = iStep;
      if (reaches(a, b, ortho, 4, true, &iStep)) uBits |= (1u << ROOK) | (1u << QUEEN), iLine = iStep;
      if (reaches(a, b, diag, 4, false, &iStep) || reaches(a, b, ortho, 4, false, &iStep)) {
        uBits |= 1u << KING;
      }
      unsigned uWhite = uBits, uBlack = uBits;
      // Square numbers fall towards rank 8, so a white pawn captures to a lower number: e4 (68) to
      // d5 (51) is 17 and to f5 (53) is 15. Black has the same two differences negated.
      if (a - b == 15 || a - b == 17) uWhite |= 1u << PAWN;
      if (a - b == -15 || a - b == -17) uBlack |= 1u << PAWN;
      const VECTOR_DELTA& vd = g_pVectorDelta[a - b];
      ASSERT_EQ(vd.iVector[WHITE], uWhite) << a << " " << b;
      ASSERT_EQ(vd.iVector[BLACK], uBlack) << a << " " << b;
      ASSERT_EQ(vd.iDelta, iLine) << a << " " << b;
      ASSERT_EQ(vd.iNegDelta, -iLine) << a << " " << b;
    }
  }
}

TEST_F(DataTables, ExchangeTableExamples) {
  // Bits of an attacker summary, one summary per colour; five bits make the index range 0 to 31.
  // Outcomes count in pawns from White's side: the queen case loses 9 and wins back a pawn, -8,
  // and the pawn case loses 1 and wins a rook, +4.
  enum { K = 1, Q = 2, R = 4, M = 8, P = 16 };
  struct Case {
    const char* szWhat;
    PIECE p;
    ULONG w, b;
    int iExpected;
  } const cases[] = {
      {"black knight attacked by a white pawn", BLACK_KNIGHT, P, 0, 3},
      {"white queen, black pawn attacks, white rook defends", WHITE_QUEEN, R, P, -8},
      {"empty square, white pawn against black minor", EMPTY, P, M, 1},
      {"empty square, equal summaries", EMPTY, R, R, 0},
      {"empty square, white king against black pawn", EMPTY, K, P, -1},
      {"undefended, unattacked white knight", WHITE_KNIGHT, 0, 0, 0},
      {"white knight defended by a rook, not attacked", WHITE_KNIGHT, R, 0, 1},
      {"black king attacked by a white queen", BLACK_KING, Q, 0, 127},
      {"white king attacked by a black queen", WHITE_KING, 0, Q, -127},
      {"defended black rook taken by a king: illegal", BLACK_ROOK, K, P, -1},
      {"undefended black rook taken by a king", BLACK_ROOK, K, 0, 5},
      {"white pawn: black rook takes, white pawn retakes", WHITE_PAWN, P, R, 4},
      {"black bishop: white pawn takes, black queen retakes the pawn", BLACK_BISHOP, P, Q, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szWhat);
    EXPECT_EQ(g_ExchangeTable[c.p][c.w][c.b], c.iExpected);
  }
  // Colour symmetry: mirroring piece colour and summaries negates the outcome.
  for (PIECE p = BLACK_PAWN; p <= WHITE_KING; p++) {
    // p ^ 1 gives the same type in the other colour, since black codes are even and white ones
    // odd. With w and b swapped as well, the whole exchange is mirrored.
    for (ULONG w = 0; w < 32; w++) {
      for (ULONG b = 0; b < 32; b++) {
        ASSERT_EQ(g_ExchangeTable[p][w][b], -g_ExchangeTable[p ^ 1][b][w]) << p << " " << w << " " << b;
      }
    }
  }
}

TEST_F(DataTables, DistanceAndSquareColors) {
  struct Case {
    const char *a, *b;
    ULONG uDistance;
  } const cases[] = {{"a1", "h8", 7}, {"h8", "a1", 7}, {"e4", "f6", 2}, {"e4", "e4", 0},
                     {"a8", "h1", 7}, {"h1", "a2", 7}, {"b2", "a1", 1}, {"c3", "h3", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + "-" + c.b);
    EXPECT_EQ(Distance(Sq(c.a), Sq(c.b)), c.uDistance);
    // The table pointer takes negative offsets, so both squares are made signed first: a8 minus h1
    // must be -119, not a huge unsigned number.
    EXPECT_EQ(g_pDistance[static_cast<INT>(Sq(c.a)) - static_cast<INT>(Sq(c.b))], c.uDistance);
  }

  EXPECT_EQ(g_SquareColor[Sq("a8")], 1u);
  EXPECT_EQ(g_SquareColor[Sq("h1")], 1u);
  EXPECT_EQ(g_SquareColor[Sq("e4")], 1u);
  EXPECT_EQ(g_SquareColor[Sq("a1")], 0u);
  EXPECT_EQ(g_SquareColor[Sq("h8")], 0u);
  EXPECT_EQ(g_SquareColor[Sq("d4")], 0u);
  ULONG uLight = 0;
  for (COOR c = 0; c < 128; c++) {
    if (!IS_ON_BOARD(c)) {
      EXPECT_EQ(g_SquareColor[c], 0u) << c;
    } else {
      uLight += g_SquareColor[c];
    }
  }
  EXPECT_EQ(uLight, 32u);
}

TEST(BoardModel, PieceDataAndCastlingMoveWords) {
  const ULONG uValues[8] = {0, 100, 300, 300, 500, 975, 32767, 0};
  const ULONG uPawns[8] = {0, 1, 3, 3, 5, 9, 100, 0};
  for (ULONG t = 0; t < 8; t++) {
    EXPECT_EQ(g_PieceData[t].uValue, uValues[t]) << t;
    EXPECT_EQ(g_PieceData[t].uValueOver100, uPawns[t]) << t;
  }
  EXPECT_STREQ(g_PieceData[KNIGHT].szName, "KNIGHT");
  EXPECT_EQ(PIECE_VALUE(BLACK_QUEEN), 975u);

  struct Case {
    ULONG uWord;
    COOR cFrom, cTo;
    PIECE pMoved;
  } const cases[] = {{WHITE_OO_MOVE, E1, G1, WHITE_KING},
                     {WHITE_OOO_MOVE, E1, C1, WHITE_KING},
                     {BLACK_OO_MOVE, E8, G8, BLACK_KING},
                     {BLACK_OOO_MOVE, E8, C8, BLACK_KING}};
  // Read from the low byte up: 0x74 is e1, 0x76 is g1, 0x0D is the white king (13) with nothing
  // captured, and 0x10 is flag 1 with no promotion.
  EXPECT_EQ(WHITE_OO_MOVE, 0x100D7674u);
  for (const Case& c : cases) {
    MOVE mv;
    mv.uMove = c.uWord;
    EXPECT_EQ(mv.cFrom, c.cFrom);
    EXPECT_EQ(mv.cTo, c.cTo);
    EXPECT_EQ(mv.pMoved, c.pMoved);
    EXPECT_EQ(mv.pCaptured, EMPTY);
    EXPECT_EQ(mv.pPromoted, EMPTY);
    EXPECT_EQ(mv.bvFlags, 1);
    EXPECT_EQ(MAKE_MOVE(c.cFrom, c.cTo, c.pMoved, 0, 0, MOVE_FLAG_SPECIAL), c.uWord);
    EXPECT_TRUE(IS_CASTLE(mv));
  }
}

}  // namespace
