// FEN reading and writing: round trips, the lenient repairs with their exact
// messages, the refused boards, and hostile text.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "board/data.h"
#include "board/fen.h"
#include "platform/posix.h"
#include "board_fixture.h"
#include "perft_helper.h"

namespace {

// Feeds FenToPosition tables of good, repairable and refused text as well as generated garbage,
// and judges the resulting position, the exact printed messages and the text PositionToFen writes
// back. ReadFen captures the messages, WriteFen takes the written text, and ExpectConsistent
// recounts an accepted position from its board. The main rule is a fixed point: text written from
// a position reads back to the same bytes. Positions compared by bytes therefore start from the
// same empty state. The fixture builds the shared board tables before its first test.
class Fen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { board_test::EnsureBoardTables(); }
};

// Files count from 0 and ranks from 1, so "h2" becomes file 7, rank 2.
COOR Sq(const char* sz) { return COORD_FROM_FILE_RANK(sz[0] - 'a', sz[1] - '0'); }

// Reads a FEN and returns what it printed.
FLAG ReadFen(POSITION* pos, const std::string& fen, std::string* pOutput) {
  ::testing::internal::CaptureStdout();
  // No return or assertion may come between the start and the end of the capture: gtest allows one
  // stdout capture at a time, and a capture left open would break the next call.
  const FLAG f = FenToPosition(pos, fen.c_str());
  *pOutput = ::testing::internal::GetCapturedStdout();
  return f;
}

std::string WriteFen(const POSITION& pos) {
  // The returned string belongs to the caller and goes back through SystemFreeMemory, so it is
  // copied before it is released.
  char* sz = PositionToFen(&pos);
  std::string s(sz);
  SystemFreeMemory(sz);
  return s;
}

// The invariants that make-move, generation and evaluation rely on, checked
// against the board itself.
void ExpectConsistent(const POSITION& pos) {
  for (ULONG c = BLACK; c <= WHITE; c++) {
    SCOPED_TRACE(c == WHITE ? "white" : "black");
    ULONG uPawns = 0, uOthers = 0, uLightBishops = 0, uMaterial = 0;
    ULONG uTypes[8] = {};
    // The array has 128 cells for 64 squares. The off-board ones are skipped here and checked to
    // be zero further down.
    for (COOR s = 0; s < 128; s++) {
      if (!IS_ON_BOARD(s)) continue;
      const PIECE p = pos.rgSquare[s].pPiece;
      if (p == EMPTY || PIECE_COLOR(p) != c) continue;
      ASSERT_TRUE(IS_VALID_PIECE(p)) << s;
      if (IS_PAWN(p)) {
        // An ASSERT rather than an EXPECT, because the index is used as a subscript on the next
        // line and 8 or more would read past the pawn list. It leaves only this function; the
        // calling test goes on.
        ASSERT_LT(pos.rgSquare[s].uIndex, 8u);
        // Board and list must point at each other: if square s stores index i, slot i must hold s.
        // Two pawns that share an index cannot both pass.
        EXPECT_EQ(pos.cPawns[c][pos.rgSquare[s].uIndex], s);
        EXPECT_NE(RANK(s), 1u);
        EXPECT_NE(RANK(s), 8u);
        uPawns++;
      } else {
        ASSERT_LT(pos.rgSquare[s].uIndex, 16u);
        EXPECT_EQ(pos.cNonPawns[c][pos.rgSquare[s].uIndex], s);
        // This works in both directions: the king must be in slot 0, and no other piece may be.
        EXPECT_EQ(IS_KING(p), pos.rgSquare[s].uIndex == 0);
        uTypes[PIECE_TYPE(p)]++;
        uOthers++;
        // The king's value is part of this sum, and so of uNonPawnMaterial.
        uMaterial += PIECE_VALUE(p);
        // Ranks count from 1 and files from 0, so an even sum is a light square: f1 gives 1 + 5 =
        // 6 and is light, c1 gives 1 + 2 = 3 and is dark.
        if (IS_BISHOP(p) && ((RANK(s) + FILE(s)) & 1) == 0) uLightBishops++;
      }
    }
    EXPECT_EQ(pos.uPawnCount[c], uPawns);
    EXPECT_EQ(pos.uPawnMaterial[c], 100 * uPawns);
    // Slot 0 is the total of all pieces other than pawns, king included. Slot 1 stays 0, since
    // pawns are counted in uPawnCount, and the slots from KNIGHT to KING hold one type each.
    EXPECT_EQ(pos.uNonPawnCount[c][0], uOthers);
    EXPECT_EQ(pos.uNonPawnCount[c][1], 0u);
    for (ULONG t = KNIGHT; t <= KING; t++) EXPECT_EQ(pos.uNonPawnCount[c][t], uTypes[t]) << t;
    EXPECT_EQ(uTypes[KING], 1u);
    EXPECT_EQ(pos.uNonPawnMaterial[c], uMaterial);
    EXPECT_EQ(pos.uWhiteSqBishopCount[c], uLightBishops);
    // Together with the cross-check above this proves the list has no gaps: with three pawns,
    // slots 3 to 7 must be illegal, so the three distinct indexes can only be 0, 1 and 2.
    for (ULONG i = uPawns; i < 8; i++) EXPECT_EQ(pos.cPawns[c][i], static_cast<COOR>(ILLEGAL_COORD));
    for (ULONG i = uOthers; i < 16; i++) EXPECT_EQ(pos.cNonPawns[c][i], static_cast<COOR>(ILLEGAL_COORD));
  }
  for (COOR s = 0; s < 128; s++) {
    if (!IS_ON_BOARD(s)) {
      EXPECT_EQ(pos.rgSquare[s].pPiece, 0u) << s;
    }
  }
  // The totals are cast to signed before they are subtracted; in unsigned arithmetic 800 - 900
  // would wrap to a huge number. Each side's balance is seen from that side, so the two entries
  // are negatives of each other.
  const INT iWhite = static_cast<INT>(pos.uPawnMaterial[WHITE] + pos.uNonPawnMaterial[WHITE]);
  const INT iBlack = static_cast<INT>(pos.uPawnMaterial[BLACK] + pos.uNonPawnMaterial[BLACK]);
  EXPECT_EQ(pos.iMaterialBalance[WHITE], iWhite - iBlack);
  EXPECT_EQ(pos.iMaterialBalance[BLACK], iBlack - iWhite);
  // The stored signatures are compared with ones computed afresh from the board, which catches a
  // piece placed without its key being mixed in.
  EXPECT_EQ(pos.sigNonPawn, ComputeNonPawnSignature(&pos));
  EXPECT_EQ(pos.sigPawn, ComputePawnSignature(&pos));
  if (pos.cEpSquare != ILLEGAL_COORD) {
    // The square lies behind the pawn that has just moved two steps, hence on the opponent's side:
    // rank 6 when White is to move, rank 3 when Black is.
    EXPECT_EQ(RANK(pos.cEpSquare), pos.uToMove == WHITE ? 6u : 3u);
  }
  // Four castling rights make at most 1 + 2 + 4 + 8 = 15. The counter stops at 99 because the
  // reader turns 100 and above into 0.
  EXPECT_LE(pos.bvCastleInfo, 15u);
  EXPECT_LE(pos.uFifty, 99u);
}

// The first line reports a character that is skipped; the second follows only when the field ends
// without a side. So "x" prints both, while "?b" prints the first alone and then finds Black.
const char kBadSide[] =
    "FenToPosition: Ignoring invalid side to move 'x'.\n"
    "FenToPosition: Never figured out a side to move, defaulting to WHITE to move.\n";

// The printed text must match exactly, so an empty szOutput demands silence. Several repairs are
// silent, such as a counter of 150 becoming 0 or a castling right dropped for want of its rook.
struct RoundTrip {
  const char* szIn;
  const char* szOut;     // what PositionToFen writes
  const char* szOutput;  // what the reader prints
};

// A castling right survives only with king and rook at home: in 1r2k2r/.../R3K1R1 the corners a8
// and h1 have no rook, so KQkq shrinks to Qk. An en-passant square needs a pawn that can capture,
// the enemy pawn beside it, and both the target and the square behind it empty: with White on e5
// and Black on d5, d6 is kept only while d6 and d7 are free.
const RoundTrip kRoundTrips[] = {
    // The perft positions.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0", ""},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 0", ""},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 0", ""},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
     "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 0", ""},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
     "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 0", ""},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
     "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 0", ""},
    // The engine's own start text with dashes for empty ranks.
    {"rnbqkbnr/pppppppp/--------/8/8/--------/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0", ""},
    // Castling: partial rights, any letter order, rights without their pieces.
    {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 5 20", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 5 0", ""},
    {"r3k2r/8/8/8/8/8/8/R3K2R b qkQK - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 0", ""},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1KNR w KQkq - 0 1",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1KNR w kq - 0 0", ""},
    {"1r2k2r/8/8/8/8/8/8/R3K1R1 w KQkq - 0 1", "1r2k2r/8/8/8/8/8/8/R3K1R1 w Qk - 0 0", ""},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KzQ - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQ - 0 0",
     "FenToPosition: Ignoring invalid castling option character 'z'.\n"},
    // En passant that can really be played is kept, either colour, either case.
    {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
     "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 0", ""},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq F6 0 3",
     "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 0", ""},
    {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 2",
     "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 0", ""},
    {"4k3/8/8/8/Pp6/8/8/4K3 b - a3 0 1", "4k3/8/8/8/Pp6/8/8/4K3 b - a3 0 0", ""},
    {"4k3/8/8/6pP/8/8/8/4K3 w - g6 0 1", "4k3/8/8/6pP/8/8/8/4K3 w - g6 0 0", ""},
    // En passant that cannot be played is dropped.
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
     "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 0",
     "FenToPosition: Ignoring bogus en-passant coordinate 'd6'\n"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4 0 1",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0",
     "FenToPosition: Ignoring bogus enpassant coord 'e4'\n"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1",  // rank for black to move
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0",
     "FenToPosition: Ignoring bogus enpassant coord 'e3'\n"},
    {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq d6 0 2",
     "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 0",
     "FenToPosition: Ignoring bogus enpassant coord 'd6'\n"},
    {"rnbqkbnr/ppp1pppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",  // no pawn on d5
     "rnbqkbnr/ppp1pppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 0",
     "FenToPosition: Ignoring bogus en-passant coordinate 'd6'\n"},
    {"rn1qkbnr/ppp1pppp/3b4/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",  // d6 occupied
     "rn1qkbnr/ppp1pppp/3b4/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 0",
     "FenToPosition: Ignoring bogus en-passant coordinate 'd6'\n"},
    {"rnbqkbnr/ppppp1pp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",  // d7 occupied
     "rnbqkbnr/ppppp1pp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 0",
     "FenToPosition: Ignoring bogus en-passant coordinate 'd6'\n"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - i6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 0",
     "FenToPosition: Ignoring bogus enpassant coord 'i6'\n"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - e 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 0",
     "FenToPosition: Ignoring bogus enpassant coord 'e'\n"},
    // Side to move.
    {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 0", kBadSide},
    {"4k3/8/8/8/8/8/8/4K3 B - - 0 1", "4k3/8/8/8/8/8/8/4K3 b - - 0 0", ""},
    {"4k3/8/8/8/8/8/8/4K3 - - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 0", ""},
    {"4k3/8/8/8/8/8/8/4K3 ?b - - 0 1", "4k3/8/8/8/8/8/8/4K3 b - - 0 0",
     "FenToPosition: Ignoring invalid side to move '?'.\n"},
    // The fifty-move counter: 1 to 99 only; the full-move number is written as 0.
    {"4k3/8/8/8/8/8/8/4K3 w - - 12 40", "4k3/8/8/8/8/8/8/4K3 w - - 12 0", ""},
    {"4k3/8/8/8/8/8/8/4K3 w - - 150 40", "4k3/8/8/8/8/8/8/4K3 w - - 0 0", ""},
    {"4k3/8/8/8/8/8/8/4K3 w - -", "4k3/8/8/8/8/8/8/4K3 w - - 0 0", ""},
    {"4k3/8/8/8/8/8/8/4K3 w - - -3 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 0", ""},
    {"4k3/8/8/8/8/8/8/4K3 w - - +7 1", "4k3/8/8/8/8/8/8/4K3 w - - 7 0", ""},
    {"4k3/8/8/8/8/8/8/4K3 w - - 99x bm Kd2;", "4k3/8/8/8/8/8/8/4K3 w - - 99 0", ""},
    {"4k3/8/8/8/8/8/8/4K3 w - - 100", "4k3/8/8/8/8/8/8/4K3 w - - 0 0", ""},
    {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999999 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 0", ""},
    // Board field repairs.
    {"4k3/8/8/8/8/8/8/4K3X w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 0",
     "FenToPosition: Ignoring bad piece 'X' in FEN information.\n"},
    {"4k3\\8\\8\\8\\8\\8\\8\\4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 0", ""},
    {"4k3/8/8/8/8/8/8/4K39N w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 0",
     "FenToPosition: Ignoring extra piece/board information.\n"},
    {"4k3/8/8/8/8/8/8/4K3/8/8 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 0",
     "FenToPosition: Ignoring extra piece/board information.\n"},
    {"  \t4k3/8/8/8/8/8/8/4K3\n w\t-  -  0 1 ", "4k3/8/8/8/8/8/8/4K3 w - - 0 0", ""},
    {"k7/8/8/8/8/8/8/K7 w - - 0 1", "k7/8/8/8/8/8/8/K7 w - - 0 0", ""},  // short board ends early
    // Capacity: 8 pawns and 15 pieces besides the king per colour.
    {"KQQQQQQQ/QQQQQQQQ/8/8/8/8/pppppppp/k7 b - - 0 1",
     "KQQQQQQQ/QQQQQQQQ/8/8/8/8/pppppppp/k7 b - - 0 0", ""},
    // 16 men, a side's whole army, with the king last in board order.
    {"NNNNNNNN/PPPPPPP1/8/8/8/8/8/k6K w - - 0 1", "NNNNNNNN/PPPPPPP1/8/8/8/8/8/k6K w - - 0 0", ""},
    // The side to move may be in check; only the other side may not.
    {"k7/8/8/8/8/8/8/R6K b - - 0 1", "k7/8/8/8/8/8/8/R6K b - - 0 0", ""},
    {"k7/p7/8/8/8/8/8/R6K w - - 0 1", "k7/p7/8/8/8/8/8/R6K w - - 0 0", ""},
};

// Each row is read, written and read again. The second read must be silent and give the same
// bytes, which shows that one pass makes every repair and that the text carries all that the
// position holds.
TEST_F(Fen, RoundTripTable) {
  for (const RoundTrip& rt : kRoundTrips) {
    SCOPED_TRACE(rt.szIn);
    POSITION pos{}, again{};
    std::string output;
    // A refused row ends the whole test here, as the later checks would mean nothing. A mismatch
    // in an EXPECT lets the remaining rows run.
    ASSERT_TRUE(ReadFen(&pos, rt.szIn, &output));
    EXPECT_EQ(output, rt.szOutput);
    ExpectConsistent(pos);
    const std::string written = WriteFen(pos);
    EXPECT_EQ(written, rt.szOut);

    ASSERT_TRUE(ReadFen(&again, written, &output));
    EXPECT_EQ(output, "");
    EXPECT_EQ(std::memcmp(&pos, &again, sizeof(POSITION)), 0);
    EXPECT_EQ(WriteFen(again), written);
  }
}

TEST_F(Fen, StartPositionContents) {
  POSITION pos{}, dashes{};
  ASSERT_TRUE(FenToPosition(&pos, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  ASSERT_TRUE(FenToPosition(&dashes, "rnbqkbnr/pppppppp/--------/8/8/--------/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  EXPECT_EQ(std::memcmp(&pos, &dashes, sizeof(POSITION)), 0);

  EXPECT_EQ(pos.uToMove, static_cast<ULONG>(WHITE));
  EXPECT_EQ(pos.uFifty, 0u);
  EXPECT_EQ(pos.bvCastleInfo, 15u);
  EXPECT_EQ(pos.cEpSquare, static_cast<COOR>(ILLEGAL_COORD));
  EXPECT_EQ(pos.fCastled[WHITE] | pos.fCastled[BLACK], 0u);
  // The king counts 32767 and the other seven pieces 3175 together; pawns are kept apart, at 8 *
  // 100 = 800.
  EXPECT_EQ(pos.uNonPawnMaterial[WHITE], 32767u + 3175u);
  EXPECT_EQ(pos.uPawnMaterial[BLACK], 800u);
  EXPECT_EQ(pos.iMaterialBalance[WHITE], 0);
  EXPECT_EQ(pos.uNonPawnCount[WHITE][0], 8u);
  EXPECT_EQ(pos.uWhiteSqBishopCount[WHITE], 1u);  // f1
  EXPECT_EQ(pos.uWhiteSqBishopCount[BLACK], 1u);  // c8

  // Lists in board order, the king always first.
  EXPECT_EQ(pos.cNonPawns[BLACK][0], E8);
  // Taking the king out to slot 0 leaves no hole in the order: a8, b8, c8 and d8 fill slots 1 to
  // 4, and f8, the next piece after the king, gets 5.
  EXPECT_EQ(pos.cNonPawns[BLACK][1], A8);
  EXPECT_EQ(pos.cNonPawns[BLACK][2], B8);
  EXPECT_EQ(pos.rgSquare[B8].uIndex, 2u);
  EXPECT_EQ(pos.cNonPawns[BLACK][5], F8);
  EXPECT_EQ(pos.cNonPawns[WHITE][0], E1);
  EXPECT_EQ(pos.cNonPawns[WHITE][1], A1);
  EXPECT_EQ(pos.cPawns[WHITE][0], Sq("a2"));
  EXPECT_EQ(pos.rgSquare[Sq("h2")].uIndex, 7u);
}

// The reader must not touch the caller's position until the text has been accepted in full, so
// each case reads over a valid position and compares it with a copy taken before.
TEST_F(Fen, RefusedFensLeaveThePositionAlone) {
  // An empty szOutput is a refusal without a message. The limits on men are tested apart from each
  // other: one pawn, fifteen knights and a king fit both lists, yet make 17 men, so only the limit
  // on the total can refuse them.
  struct Case {
    const char* szFen;
    const char* szOutput;
  } const cases[] = {
      // Missing fields: no message.
      {"4k3/8/8/8/8/8/8/4K3 w -", ""},
      {"4k3/8/8/8/8/8/8/4K3", ""},
      {"", ""},
      {" \t\n ", ""},
      {"w - -", ""},
      {"4k3/8/8/8/8/8/8/K3K3 w - - 0 1",
       "_FenToPosition: I can't handle positions with more than one king, sorry.\n"},
      {"k7/8/8/8/8/8/8/8 w - - 0 1", "FenToPosition: Refusing a board without a white king.\n"},
      {"8/8/8/8/8/8/8/K7 w - - 0 1", "FenToPosition: Refusing a board without a black king.\n"},
      {"k7/8/8/8/8/P7/PPPPPPPP/K7 w - - 0 1",
       "FenToPosition: Refusing a board with more than 8 white pawns.\n"},
      {"kqqqqqqq/qqqqqqqq/n7/8/8/8/8/K7 b - - 0 1",
       "FenToPosition: Refusing a board with more than 15 black pieces besides the king.\n"},
      // More men than a side starts with, though each list has room: the
      // seventeenth is refused, whatever kind it is.
      {"k7/7P/8/8/4NNNN/4NNNN/4NNNN/K2NNN2 w - - 0 1",
       "FenToPosition: Refusing a board with more than 16 white men.\n"},
      {"rnbqkbnr/pppppppp/n7/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "FenToPosition: Refusing a board with more than 16 black men.\n"},
      {"NNNNNNNN/PPPPPPPP/8/8/8/8/8/k6K w - - 0 1",
       "FenToPosition: Refusing a board with more than 16 white men.\n"},
      {"k7/8/8/8/8/8/8/K6P w - - 0 1", "FenToPosition: Refusing a pawn on the first or last rank.\n"},
      {"k6p/8/8/8/8/8/8/K7 w - - 0 1", "FenToPosition: Refusing a pawn on the first or last rank.\n"},
      {"k7/8/8/8/8/8/8/K7/N7 w - - 0 1", "FenToPosition: Refusing piece 'N' placed off the board.\n"},
      {"k7/8/8/8/8/8/8/K7N w - - 0 1", "FenToPosition: Refusing piece 'N' placed off the board.\n"},
      {"kbbbbbbbb/8/8/8/8/8/8/K7 w - - 0 1", "FenToPosition: Refusing piece 'b' placed off the board.\n"},
      {"k7/8/44K/8/8/8/8/8 w - - 0 1", "FenToPosition: Refusing piece 'K' placed off the board.\n"},
      // A digit run that reaches into the next row: 'p' would land on b7,
      // which the second rank then fills again.
      {"k6q9p/pppp4/8/8/8/8/8/K7 w - - 0 1", "FenToPosition: Refusing piece 'p' placed off the board.\n"},
      // The side not to move in check: rook, pawn, knight, bishop, king.
      {"k7/8/8/8/8/8/8/R6K w - - 0 1",
       "FenToPosition: Refusing a position where the side not to move is in check.\n"},
      {"8/8/8/3k4/4P3/8/8/K7 w - - 0 1",
       "FenToPosition: Refusing a position where the side not to move is in check.\n"},
      {"7k/8/8/8/8/8/1p6/K7 b - - 0 1",
       "FenToPosition: Refusing a position where the side not to move is in check.\n"},
      {"k7/2N5/8/8/8/8/8/7K w - - 0 1",
       "FenToPosition: Refusing a position where the side not to move is in check.\n"},
      {"k7/8/8/8/8/8/8/6KB w - - 0 1",
       "FenToPosition: Refusing a position where the side not to move is in check.\n"},
      {"8/8/8/8/8/8/k7/K7 b - - 0 1",
       "FenToPosition: Refusing a position where the side not to move is in check.\n"},
  };
  // A full middlegame position rather than an empty one, so that any field cleared or half written
  // by a refused read shows up in the byte comparison.
  const char* kBefore = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szFen);
    POSITION pos{}, saved{};
    ASSERT_TRUE(FenToPosition(&pos, kBefore));
    saved = pos;
    std::string output;
    EXPECT_FALSE(ReadFen(&pos, c.szFen, &output));
    EXPECT_EQ(output, c.szOutput);
    EXPECT_EQ(std::memcmp(&pos, &saved, sizeof(POSITION)), 0);
  }
}

// The most men a side may have still leaves room for a promotion: the
// pawn's slot gives way to the new piece's, so all four are generated.
TEST_F(Fen, SixteenMenCanStillPromote) {
  // White has 14 knights, the king and one pawn: 15 entries in the piece list and 16 men. The
  // promotion removes the pawn and adds a sixteenth entry, which fills that list to its last slot.
  perft::ContextPtr ctx = perft::NewContext("k7/7P/8/8/4NNNN/4NNNN/4NNNN/K2NN3 w - - 0 1");
  ASSERT_NE(ctx, nullptr);
  for (const char* szMove : {"h7h8q", "h7h8r", "h7h8b", "h7h8n"}) {
    const MOVE mv = perft::FindMove(ctx.get(), szMove);
    ASSERT_NE(mv.uMove, 0u) << szMove;
    ASSERT_TRUE(MakeMove(ctx.get(), mv)) << szMove;
    EXPECT_EQ(ctx->sPosition.uNonPawnCount[WHITE][0], 16u) << szMove;
    // Each promotion is taken back, so that the next one starts from the same board with the pawn
    // still on h7.
    UnmakeMove(ctx.get(), mv);
  }
}

// A plain TEST without the fixture: these functions work on text and flags, and nothing here
// builds the board tables for them.
TEST(FenText, CastleInfoStringAndNthToken) {
  struct {
    BITV bv;
    const char* sz;
  } const castles[] = {{0, "-"}, {15, "KQkq"}, {9, "Kq"}, {6, "Qk"}, {1, "K"}, {8, "q"}};
  // K is bit 1 and q is bit 8, so 9 gives "Kq"; 6 holds the two middle bits and gives "Qk".
  // Letters come out in the fixed order KQkq, and no rights at all give "-".
  for (const auto& c : castles) EXPECT_STREQ(CastleInfoString(c.bv), c.sz) << c.bv;

  // Tokens count from 1, and 0 returns the string itself with its leading blanks. The results
  // point into the original text: "ab" starts at offset 2, "cd" at 5 and "ef" at 9. Trailing
  // blanks make no fourth token, so asking for one gives null.
  const char* sz = "  ab\tcd\n ef  ";
  EXPECT_EQ(NthToken(sz, 0), sz);
  EXPECT_EQ(NthToken(sz, 1), sz + 2);
  EXPECT_EQ(NthToken(sz, 2), sz + 5);
  EXPECT_EQ(NthToken(sz, 3), sz + 9);
  EXPECT_EQ(NthToken(sz, 4), nullptr);
  EXPECT_EQ(NthToken("", 1), nullptr);
  const char* szOne = "x";
  EXPECT_EQ(NthToken(szOne, 1), szOne);
}

// Hostile text must neither crash nor leave an unusable position; run this
// under AddressSanitizer as well.
TEST_F(Fen, HostileTextIsSafe) {
  // The long rows swell one field after another: board, side, castling, en passant, counter and
  // trailing blanks. They would expose a fixed buffer, a board cursor that runs on unchecked, or a
  // number that overflows.
  std::vector<std::string> fens = {
      std::string(100000, 'p') + " w - - 0 1",
      std::string(100000, '1') + "k w - - 0 1",
      std::string(100000, '/') + "K w - - 0 1",
      std::string(1000, '-') + " w - - 0 1",
      "4k3/8/8/8/8/8/8/4K3 " + std::string(100000, 'q') + " KQkq - 0 1",
      "4k3/8/8/8/8/8/8/4K3 w " + std::string(100000, 'z') + " - 0 1",
      "4k3/8/8/8/8/8/8/4K3 w - " + std::string(100000, 'e') + " 0 1",
      "4k3/8/8/8/8/8/8/4K3 w - - " + std::string(100000, '9'),
      "4k3/8/8/8/8/8/8/4K3 w - -" + std::string(100000, ' '),
      "\xff\xfe\x80 \x01 \x7f \xc3\xa9",
      "99999999999k/K w - -",
      "k/K7 w - -",
      "K/k7 b - e3",
      "4k3/8/8/8/8/8/8/4K3 w - \x80",
  };
  // Random text over the FEN alphabet, with a fixed seed.
  std::mt19937 rng(12345);
  const std::string alphabet = "pPnNbBrRqQkK0123456789/\\- wbKQkqa3e6x";
  for (int i = 0; i < 3000; i++) {
    std::string s;
    // Lengths run from 0 to 119, so empty text is tried too. The C++ standard fixes the sequence
    // of mt19937, and a plain remainder keeps the text the same with every library, which the
    // standard distributions do not promise.
    const int n = static_cast<int>(rng() % 120);
    for (int j = 0; j < n; j++) s += alphabet[rng() % alphabet.size()];
    fens.push_back(s);
    // Random text rarely holds a valid board. Behind a fixed board with both kings, the same text
    // gets as far as the side, castling, en-passant and counter fields.
    fens.push_back("k7/8/8/8/8/8/8/7K " + s);
  }
  // Mutations of real positions.
  const std::string kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq e3 0 1";
  for (int i = 0; i < 3000; i++) {
    // Up to three characters change, since a place may be drawn twice or receive the character it
    // had. The text names e3 with White to move, the wrong rank, so even an unchanged copy goes
    // through the en-passant repair.
    std::string s = kiwipete;
    for (int k = 0; k < 3; k++) s[rng() % s.size()] = alphabet[rng() % alphabet.size()];
    fens.push_back(s);
  }

  int iAccepted = 0;
  for (const std::string& fen : fens) {
    POSITION pos{};
    std::string output;
    // Refusal is a valid outcome for any of these texts; only accepted ones are checked further.
    // The count guards against a reader that refuses everything and so passes without a single
    // check.
    if (!ReadFen(&pos, fen, &output)) continue;
    iAccepted++;
    // The trace is cut to 200 characters, because some inputs are 100000 long and would swamp a
    // failure report.
    SCOPED_TRACE(fen.substr(0, 200));
    ExpectConsistent(pos);
    const std::string written = WriteFen(pos);
    // The bound is generous: 64 squares and 7 slashes make 71, and side, castling, en passant,
    // counter and the final 0, each with its blank, add at most 2 + 5 + 3 + 3 + 2, for 86 in all.
    EXPECT_LT(written.size(), 128u);
    POSITION again{};
    ASSERT_TRUE(ReadFen(&again, written, &output)) << written;
    EXPECT_EQ(std::memcmp(&pos, &again, sizeof(POSITION)), 0);
    // The first bad text is enough; going on could repeat one fault for thousands of inputs.
    if (HasFailure()) break;
  }
  // The mutations must also have produced positions that were accepted.
  EXPECT_GT(iAccepted, 100);
}

}  // namespace
