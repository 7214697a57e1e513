// Move text: SAN and coordinate reading and writing, the token classifier,
// the legality matcher, and a round trip of every legal move in the perft
// trees.
#include "board/movetext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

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

std::string Text(const char* sz) { return sz ? sz : "(null)"; }

// A whole searcher context on the heap, for generating and making moves.
struct Context {
  SEARCHER_THREAD_CONTEXT* ctx;
  explicit Context(const POSITION& pos) {
    ctx = static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
    InitializeSearcherContext(&pos, ctx);
  }
  ~Context() { SystemFreeMemory(ctx); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // The legal moves of the current position, in generation order.
  std::vector<MOVE> LegalMoves() {
    std::vector<MOVE> legal;
    GenerateMoves(ctx, GENERATE_PLAIN, g_mvNone);
    const ULONG b = ctx->sMoveStack.uBegin[ctx->uPly];
    const ULONG e = ctx->sMoveStack.uEnd[ctx->uPly];
    std::vector<MOVE> all;
    for (ULONG i = b; i < e; i++) all.push_back(ctx->sMoveStack.mvf[i].mv);
    for (MOVE mv : all) {
      if (MakeMove(ctx, mv)) {
        UnmakeMove(ctx, mv);
        legal.push_back(mv);
      }
    }
    return legal;
  }
};

// The legal move that the coordinate text names (found without the parsers
// under test), or the null move.
MOVE FindLegal(const POSITION& pos, const char* szCoordinate) {
  Context c(pos);
  for (MOVE mv : c.LegalMoves()) {
    if (Text(MoveToCoordinate(mv)) == szCoordinate) return mv;
  }
  MOVE none;
  none.uMove = 0;
  return none;
}

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
const char* const kKiwipeteBlack = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1";
// Knights b1 and f3 reach d2.
const char* const kFileKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
// Knights d2 and d4 reach f3.
const char* const kRankKnights = "4k3/8/8/8/3N4/8/3N4/4K3 w - - 0 1";
// Queens a1, a3 and c1 reach b2.
const char* const kThreeQueens = "4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1";
// Knights c3 and g1 reach e2, but the bishop on a5 pins c3.
const char* const kPinnedKnight = "4k3/8/8/b7/8/2N5/8/4K1N1 w - - 0 1";
// e7 promotes by a push to e8 or by taking the rook on d8.
const char* const kPromotion = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
const char* const kBlackPromotion = "4k3/8/8/8/8/8/p7/4K3 b - - 0 1";
const char* const kEnPassant = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1";
// Pawns c4 and e4 can both take d5.
const char* const kTwoPawnCaptures = "4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1";
// Only c4 can take d5.
const char* const kOnePawnCapture = "4k3/8/8/3p4/2P5/8/8/4K3 w - - 0 1";
// Pawn b2 and bishop e5 both take c3.
const char* const kPawnOrBishop = "4k3/8/8/4B3/8/2n5/1P6/4K3 w - - 0 1";
// White in check from the rook on e8.
const char* const kInCheck = "4r1k1/8/8/8/8/8/3N4/4K2R w K - 0 1";
// White O-O through f1 attacked by the rook on f8; b1 occupied for O-O-O.
const char* const kCastleBlocked = "4kr2/8/8/8/8/8/8/RN2K2R w KQ - 0 1";
// The b1 square attacked by the bishop on e4 does not stop O-O-O.
const char* const kCastleB1Attacked = "4k3/8/8/8/4b3/8/8/R3K3 w Q - 0 1";

// Bishops on d1 and d3 both reach c2 and e2; the queen on b1 reaches c2 too,
// so the SAN text B1c2 is also the coordinate text of a legal queen move.
const char* const kFileBishops = "4k3/8/8/8/8/3B4/8/1Q1BK3 w - - 0 1";

enum NOTATION { SAN, COORDINATE };

struct READ_CASE {
  const char* szName;
  const char* szFen;
  NOTATION eNotation;
  const char* szText;
  const char* szExpected;  // coordinate text of the move, or nullptr for a refusal
};

const READ_CASE kReadCases[] = {
    // Plain moves and decorations.
    {"knight", kStart, SAN, "Nf3", "g1f3"},
    {"decorated", kStart, SAN, "Nxf3+!?", "g1f3"},
    {"mate mark", kStart, SAN, "Nf3#", "g1f3"},
    {"lower-case piece is no move", kStart, SAN, "nf3", nullptr},
    {"pawn push", kStart, SAN, "e4", "e2e4"},
    {"coordinate text is not SAN", kStart, SAN, "e2e4", nullptr},
    {"coordinate push", kStart, COORDINATE, "e2e4", "e2e4"},
    {"coordinate upper case", kStart, COORDINATE, "G1F3", "g1f3"},
    // Disambiguation.
    {"by file b", kFileKnights, SAN, "Nbd2", "b1d2"},
    {"by file f", kFileKnights, SAN, "Nfd2", "f3d2"},
    {"file ambiguous", kFileKnights, SAN, "Nd2", nullptr},
    {"by rank 2", kRankKnights, SAN, "N2f3", "d2f3"},
    {"by rank 4", kRankKnights, SAN, "N4f3", "d4f3"},
    {"rank ambiguous", kRankKnights, SAN, "Nf3", nullptr},
    {"by square", kThreeQueens, SAN, "Qa1b2", "a1b2"},
    {"file still ambiguous", kThreeQueens, SAN, "Qab2", nullptr},
    {"rank still ambiguous", kThreeQueens, SAN, "Q1b2", nullptr},
    {"rank unique", kThreeQueens, SAN, "Q3b2", "a3b2"},
    {"bishop by rank 1", kFileBishops, SAN, "B1e2", "d1e2"},
    {"bishop by rank 3", kFileBishops, SAN, "B3c2", "d3c2"},
    {"bishop by rank where b1c2 is legal too", kFileBishops, SAN, "B1c2", "d1c2"},
    {"bishop by rank, decorated", kFileBishops, SAN, "B3xe2+", "d3e2"},
    {"bishops on one file ambiguous", kFileBishops, SAN, "Bc2", nullptr},
    {"file unique", kThreeQueens, SAN, "Qcb2", "c1b2"},
    {"pin makes it unique", kPinnedKnight, SAN, "Ne2", "g1e2"},
    {"pinned knight by squares", kPinnedKnight, SAN, "Nc3e2", nullptr},
    {"pinned knight named", kPinnedKnight, SAN, "Nce2", nullptr},
    // Promotions.
    {"promote queen", kPromotion, SAN, "e8=Q", "e7e8Q"},
    {"promote rook", kPromotion, SAN, "e8=R", "e7e8R"},
    {"promote bishop", kPromotion, SAN, "e8=B", "e7e8B"},
    {"promote knight", kPromotion, SAN, "e8N", "e7e8N"},
    {"capture promote queen", kPromotion, SAN, "exd8=Q+", "e7d8Q"},
    {"capture promote knight", kPromotion, SAN, "exd8=N", "e7d8N"},
    {"promotion without piece", kPromotion, SAN, "e8", nullptr},
    {"lower-case promotion piece", kPromotion, SAN, "e8=q", nullptr},
    {"black promotes", kBlackPromotion, SAN, "a1=N", "a2a1N"},
    {"coordinate promote queen", kPromotion, COORDINATE, "e7e8q", "e7e8Q"},
    {"coordinate capture promote knight", kPromotion, COORDINATE, "e7d8n", "e7d8N"},
    {"coordinate promotion letter upper", kPromotion, COORDINATE, "e7e8R", "e7e8R"},
    {"coordinate bad promotion letter", kPromotion, COORDINATE, "e7e8k", nullptr},
    {"coordinate promotion off the last rank", kStart, COORDINATE, "e2e4q", nullptr},
    // Castling.
    {"white O-O", kKiwipete, SAN, "O-O", "e1g1"},
    {"white O-O-O", kKiwipete, SAN, "O-O-O", "e1c1"},
    {"zeros", kKiwipete, SAN, "0-0-0", "e1c1"},
    {"lower case", kKiwipete, SAN, "o-o", "e1g1"},
    {"black O-O", kKiwipeteBlack, SAN, "O-O", "e8g8"},
    {"black O-O-O", kKiwipeteBlack, SAN, "O-O-O", "e8c8"},
    {"white e1g1", kKiwipete, COORDINATE, "e1g1", "e1g1"},
    {"white e1c1", kKiwipete, COORDINATE, "e1c1", "e1c1"},
    {"white O-O as coordinate text", kKiwipete, COORDINATE, "O-O", "e1g1"},
    {"black e8g8", kKiwipeteBlack, COORDINATE, "e8g8", "e8g8"},
    {"black e8c8", kKiwipeteBlack, COORDINATE, "e8c8", "e8c8"},
    {"black's castling squares with white to move", kKiwipete, COORDINATE, "e8g8", nullptr},
    {"black's long castling with white to move", kKiwipete, COORDINATE, "e8c8", nullptr},
    {"white's castling squares with black to move", kKiwipeteBlack, COORDINATE, "e1g1", nullptr},
    {"castling while in check", kInCheck, SAN, "O-O", nullptr},
    {"castling through an attacked square", kCastleBlocked, SAN, "O-O", nullptr},
    {"long castling with b1 occupied", kCastleBlocked, SAN, "O-O-O", nullptr},
    {"b1 attacked does not matter", kCastleB1Attacked, SAN, "O-O-O", "e1c1"},
    {"castling without the right", kStart, COORDINATE, "e1g1", nullptr},
    // En passant.
    {"en passant SAN", kEnPassant, SAN, "exd6", "e5d6"},
    {"en passant coordinate", kEnPassant, COORDINATE, "e5d6", "e5d6"},
    // Pawn captures and files.
    {"pawn capture from e", kTwoPawnCaptures, SAN, "exd5", "e4d5"},
    {"pawn capture ambiguous without file", kTwoPawnCaptures, SAN, "xd5", nullptr},
    {"upper-case file E", kTwoPawnCaptures, SAN, "Exd5", "e4d5"},
    {"upper-case file C", kTwoPawnCaptures, SAN, "Cxd5", "c4d5"},
    {"upper-case file of no capturing pawn", kOnePawnCapture, SAN, "Exd5", nullptr},
    {"upper-case file of the capturing pawn", kOnePawnCapture, SAN, "Cxd5", "c4d5"},
    {"lower-case b is a pawn", kPawnOrBishop, SAN, "bxc3", "b2c3"},
    {"upper-case B is a bishop", kPawnOrBishop, SAN, "Bxc3", "e5c3"},
    // Characters that name no square.
    {"file beyond h", kStart, COORDINATE, "i2i4", nullptr},
    {"rank 9", kStart, COORDINATE, "a9a8", nullptr},
    {"rank 0", kStart, COORDINATE, "e2e0", nullptr},
    {"letter that would alias onto a2", kStart, COORDINATE, "q3a4", nullptr},
    {"digit as file", kStart, COORDINATE, "12a3", nullptr},
    {"too short", kStart, COORDINATE, "e2", nullptr},
    {"SAN file beyond h", kStart, SAN, "Nj3", nullptr},
    {"SAN rank 9", kStart, SAN, "Nf9", nullptr},
    // Plausibility of a coordinate move.
    {"empty from-square", kStart, COORDINATE, "e3e4", nullptr},
    {"piece of the side not to move", kStart, COORDINATE, "e7e5", nullptr},
    {"onto an own piece", kStart, COORDINATE, "d1d2", nullptr},
};

// Test names show the case, not a byte dump of it.
void PrintTo(const READ_CASE& c, std::ostream* os) { *os << c.szName; }

class ReadTest : public ::testing::TestWithParam<READ_CASE> {};

TEST_P(ReadTest, ParsesToTheExpectedMove) {
  const READ_CASE& c = GetParam();
  const POSITION pos = Fen(c.szFen);
  const MOVE mv = (c.eNotation == SAN) ? SanToMove(c.szText, &pos) : CoordinateToMove(c.szText, &pos);
  if (c.szExpected == nullptr) {
    // A coordinate move may be well-formed but unplayable; a refusal is
    // either no move or a move that matches no legal move.
    if (mv.uMove != 0) {
      Context ctx(pos);
      EXPECT_FALSE(MakeMatchingLegalMove(ctx.ctx, mv)) << Text(MoveToCoordinate(mv));
    }
    return;
  }
  ASSERT_NE(mv.uMove, 0u);
  const MOVE legal = FindLegal(pos, c.szExpected);
  ASSERT_NE(legal.uMove, 0u) << "fixture: no legal move " << c.szExpected;
  EXPECT_TRUE(IS_SAME_MOVE(mv, legal)) << std::hex << mv.uMove << " vs " << legal.uMove;
  Context ctx(pos);
  EXPECT_TRUE(MakeMatchingLegalMove(ctx.ctx, mv));
}

INSTANTIATE_TEST_SUITE_P(MoveText, ReadTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<READ_CASE>& info) {
                           std::string s = std::to_string(info.index) + "_" + info.param.szName;
                           for (char& ch : s) {
                             if (!std::isalnum((unsigned char)ch)) ch = '_';
                           }
                           return s;
                         });

// A typed token: coordinates first; an upper-case B text that is no legal
// coordinate move is a bishop disambiguated by rank.
TEST(MoveTextRead, TypedTokensTryCoordinatesThenBishopSan) {
  const struct {
    const char* szFen;
    const char* szText;
    const char* szExpected;  // coordinate text, or nullptr for no move
  } cases[] = {
      {kFileBishops, "B1c2", "b1c2"},  // the queen: b1c2 is legal as it stands
      {kFileBishops, "B3c2", "d3c2"},  // b3 is empty
      {kFileBishops, "B1e2", "d1e2"},  // the queen cannot go b1-e2
      {kFileBishops, "B1e3", nullptr},  // neither reading is a legal move
      {kStart, "b1c3", "b1c3"},
      {kStart, "Nc3", "b1c3"},
      {kStart, "hello", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szText);
    const POSITION pos = Fen(c.szFen);
    const MOVE mv = TypedTextToMove(c.szText, &pos);
    if (c.szExpected == nullptr) {
      if (mv.uMove != 0) {
        Context ctx(pos);
        EXPECT_FALSE(MakeMatchingLegalMove(ctx.ctx, mv)) << Text(MoveToCoordinate(mv));
      }
      continue;
    }
    const MOVE legal = FindLegal(pos, c.szExpected);
    ASSERT_NE(legal.uMove, 0u) << "fixture: no legal move " << c.szExpected;
    EXPECT_TRUE(IS_SAME_MOVE(mv, legal)) << Text(MoveToCoordinate(mv));
  }
}

TEST(MoveTextRead, CastlingWordsAreExact) {
  struct {
    const char* szFen;
    const char* szText;
    NOTATION eNotation;
    ULONG uMove;
  } cases[] = {
      {kKiwipete, "O-O", SAN, WHITE_OO_MOVE},
      {kKiwipete, "O-O-O", SAN, WHITE_OOO_MOVE},
      {kKiwipeteBlack, "O-O", SAN, BLACK_OO_MOVE},
      {kKiwipeteBlack, "O-O-O", SAN, BLACK_OOO_MOVE},
      {kKiwipete, "e1g1", COORDINATE, WHITE_OO_MOVE},
      {kKiwipete, "e1c1", COORDINATE, WHITE_OOO_MOVE},
      {kKiwipeteBlack, "e8g8", COORDINATE, BLACK_OO_MOVE},
      {kKiwipeteBlack, "e8c8", COORDINATE, BLACK_OOO_MOVE},
  };
  for (const auto& c : cases) {
    const POSITION pos = Fen(c.szFen);
    const MOVE mv = (c.eNotation == SAN) ? SanToMove(c.szText, &pos) : CoordinateToMove(c.szText, &pos);
    EXPECT_EQ(mv.uMove, c.uMove) << c.szText;
  }
}

TEST(MoveTextRead, SpecialFlagsAndCapturedPieces) {
  const POSITION ep = Fen(kEnPassant);
  const MOVE mvEp = CoordinateToMove("e5d6", &ep);
  EXPECT_EQ(mvEp.pCaptured, (ULONG)BLACK_PAWN);
  EXPECT_TRUE(IS_SPECIAL_MOVE(mvEp));
  EXPECT_EQ(SanToMove("exd6", &ep).uMove, mvEp.uMove);

  const POSITION start = Fen(kStart);
  EXPECT_TRUE(IS_SPECIAL_MOVE(CoordinateToMove("e2e4", &start)));
  EXPECT_FALSE(IS_SPECIAL_MOVE(CoordinateToMove("e2e3", &start)));
  EXPECT_TRUE(IS_SPECIAL_MOVE(SanToMove("e4", &start)));

  const POSITION promo = Fen(kPromotion);
  const MOVE mvN = CoordinateToMove("e7e8n", &promo);
  EXPECT_EQ(mvN.pPromoted, (ULONG)WHITE_KNIGHT);
  EXPECT_TRUE(IS_SPECIAL_MOVE(mvN));
}

TEST(MoveTextRead, InCheckTheMoveEscapesCheck) {
  const POSITION pos = Fen(kInCheck);
  const MOVE san = SanToMove("Ne4", &pos);
  ASSERT_NE(san.uMove, 0u);
  EXPECT_TRUE(IS_ESCAPING_CHECK(san));
  const MOVE coord = CoordinateToMove("d2e4", &pos);
  EXPECT_TRUE(IS_ESCAPING_CHECK(coord));
  const POSITION start = Fen(kStart);
  EXPECT_FALSE(IS_ESCAPING_CHECK(SanToMove("Nf3", &start)));
}

struct WRITE_CASE {
  const char* szFen;
  const char* szMove;  // coordinate text of a legal move
  bool fChecking;      // set MOVE_FLAG_CHECKING on the move
  const char* szSan;
  const char* szCoordinate;
};

const WRITE_CASE kWriteCases[] = {
    {kStart, "g1f3", false, "Nf3", "g1f3"},
    {kStart, "e2e4", false, "e4", "e2e4"},
    {kStart, "g1f3", true, "Nf3+", "g1f3"},
    {kFileKnights, "b1d2", false, "Nbd2", "b1d2"},
    {kFileKnights, "f3d2", false, "Nfd2", "f3d2"},
    {kRankKnights, "d2f3", false, "N2f3", "d2f3"},
    {kRankKnights, "d4f3", false, "N4f3", "d4f3"},
    {kThreeQueens, "a1b2", false, "Qa1b2", "a1b2"},
    {kThreeQueens, "a3b2", false, "Q3b2", "a3b2"},
    {kThreeQueens, "c1b2", false, "Qcb2", "c1b2"},
    // B1e2 would read as coordinates when typed: the whole square instead.
    {kFileBishops, "d1e2", false, "Bd1e2", "d1e2"},
    {kFileBishops, "d3c2", false, "Bd3c2", "d3c2"},
    {kPinnedKnight, "g1e2", false, "Ne2", "g1e2"},
    {kPromotion, "e7e8Q", false, "e8=Q", "e7e8Q"},
    {kPromotion, "e7e8R", false, "e8=R", "e7e8R"},
    {kPromotion, "e7e8B", false, "e8=B", "e7e8B"},
    {kPromotion, "e7e8N", false, "e8=N", "e7e8N"},
    {kPromotion, "e7d8Q", true, "exd8=Q+", "e7d8Q"},
    {kPromotion, "e7d8N", false, "exd8=N", "e7d8N"},
    {kBlackPromotion, "a2a1R", false, "a1=R", "a2a1R"},
    {kKiwipete, "e1g1", false, "O-O", "e1g1"},
    {kKiwipete, "e1c1", false, "O-O-O", "e1c1"},
    {kKiwipete, "e1g1", true, "O-O+", "e1g1"},
    {kKiwipeteBlack, "e8g8", false, "O-O", "e8g8"},
    {kKiwipeteBlack, "e8c8", false, "O-O-O", "e8c8"},
    {kEnPassant, "e5d6", false, "exd6", "e5d6"},
    {kTwoPawnCaptures, "c4d5", false, "cxd5", "c4d5"},
    {kKiwipete, "e5f7", false, "Nxf7", "e5f7"},
    {kKiwipete, "e2a6", false, "Bxa6", "e2a6"},
    {kKiwipete, "d2h6", false, "Bh6", "d2h6"},
};

TEST(MoveTextWrite, SanAndCoordinateTexts) {
  for (const WRITE_CASE& c : kWriteCases) {
    const POSITION pos = Fen(c.szFen);
    MOVE mv = FindLegal(pos, c.szMove);
    ASSERT_NE(mv.uMove, 0u) << "fixture: " << c.szMove;
    if (c.fChecking) mv.uMove |= MOVE_FLAG_CHECKING;
    EXPECT_EQ(Text(MoveToSan(mv, &pos)), c.szSan) << c.szMove;
    EXPECT_EQ(Text(MoveToCoordinate(mv)), c.szCoordinate);
  }
}

TEST(MoveTextWrite, NullIllegalAndBadMoves) {
  const POSITION pos = Fen(kStart);
  MOVE none;
  none.uMove = 0;
  EXPECT_EQ(MoveToSan(none, &pos), nullptr);
  EXPECT_EQ(MoveToCoordinate(none), nullptr);

  // A knight move the position does not allow.
  MOVE bad;
  bad.uMove = MAKE_MOVE(B1, 0x45 /* f4 */, WHITE_KNIGHT, EMPTY, EMPTY, 0);
  EXPECT_EQ(Text(MoveToSan(bad, &pos)), "ILLEGAL");
  // A castling word with a destination that castling never has.
  MOVE castle;
  castle.uMove = MAKE_MOVE(E1, F1, WHITE_KING, EMPTY, EMPTY, MOVE_FLAG_SPECIAL);
  EXPECT_EQ(Text(MoveToSan(castle, &pos)), "ILLEGAL");
  // A promotion to a king has no coordinate text.
  MOVE promo;
  promo.uMove = MAKE_MOVE(0x14, E8, WHITE_PAWN, EMPTY, WHITE_KING, MOVE_FLAG_SPECIAL);
  EXPECT_EQ(MoveToCoordinate(promo), nullptr);
  // The writer never invents a check or mate mark of its own.
  const POSITION mate = Fen("6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1");
  const MOVE ra8 = FindLegal(mate, "a1a8");
  EXPECT_EQ(Text(MoveToSan(ra8, &mate)), "Ra8");
}

TEST(MoveTextWrite, SquareNames) {
  EXPECT_EQ(Text(SquareToText(ILLEGAL_COORD)), "-");
  EXPECT_EQ(Text(SquareToText(0x74)), "e1");
  EXPECT_EQ(Text(SquareToText(A8)), "a8");
  EXPECT_EQ(Text(SquareToText(H1)), "h1");
  EXPECT_EQ(Text(SquareToText(0x08)), "-");
  EXPECT_EQ(Text(SquareToText(0x100)), "-");
}

TEST(MoveTextClassify, LooksLikeMove) {
  struct {
    const char* szText;
    ULONG uExpected;
  } cases[] = {
      {"e2e4", MOVE_TEXT_COORDINATE}, {"e7e8q", MOVE_TEXT_COORDINATE}, {"E2E4", MOVE_TEXT_COORDINATE},
      {"e4", MOVE_TEXT_SAN},          {"exd5", MOVE_TEXT_SAN},         {"Nf3", MOVE_TEXT_SAN},
      {"N1d2", MOVE_TEXT_SAN},        {"Nbd2", MOVE_TEXT_SAN},         {"O-O", MOVE_TEXT_SAN},
      {"0-0-0", MOVE_TEXT_SAN},       {"e8=Q", MOVE_TEXT_SAN},         {"Exd5", MOVE_TEXT_SAN},
      {"a", MOVE_TEXT_NONE},          {"hello", MOVE_TEXT_NONE},       {"draw", MOVE_TEXT_NONE},
      {"nf3", MOVE_TEXT_NONE},        {"i2i4", MOVE_TEXT_NONE},        {"e9e4", MOVE_TEXT_NONE},
      {"Qa1b2c3d", MOVE_TEXT_NONE},   {"", MOVE_TEXT_NONE},            {"?!+#", MOVE_TEXT_NONE},
  };
  for (const auto& c : cases) EXPECT_EQ(LooksLikeMove(c.szText), c.uExpected) << '"' << c.szText << '"';
  EXPECT_EQ(LooksLikeMove(nullptr), (ULONG)MOVE_TEXT_NONE);
}

TEST(MoveTextClassify, StripAndSquareText) {
  EXPECT_EQ(Text(StripMoveText("Nxf3+!?")), "Nf3");
  EXPECT_EQ(Text(StripMoveText("O-O-O\r\n")), "OOO");
  EXPECT_EQ(Text(StripMoveText("abcdefghijk")), "abcdefgh");  // at most 8 kept
  EXPECT_TRUE(IsSquareText("e4"));
  EXPECT_TRUE(IsSquareText("H8x"));
  EXPECT_FALSE(IsSquareText("i4"));
  EXPECT_FALSE(IsSquareText("e9"));
  EXPECT_FALSE(IsSquareText("e"));
}

TEST(MoveTextMatch, MakesTheGeneratedMoveWithItsFlags) {
  const POSITION pos = Fen(kKiwipete);
  Context c(pos);
  MOVE mv = FindLegal(pos, "e5f7");
  ASSERT_NE(mv.uMove, 0u);
  mv.uMove = (mv.uMove & 0x0FFFFFFFu) | MOVE_FLAG_KILLERMATE;  // other flags than the generator's
  EXPECT_TRUE(MakeMatchingLegalMove(c.ctx, mv));
  EXPECT_EQ(c.ctx->uPly, 1u);
  EXPECT_EQ(c.ctx->sPosition.rgSquare[0x15].pPiece, (ULONG)WHITE_KNIGHT);  // f7
  EXPECT_EQ(c.ctx->rgPlyInfo[0].mv.uMove & 0x0FFFFFFFu, mv.uMove & 0x0FFFFFFFu);
}

TEST(MoveTextMatch, NoMatchLeavesTheContextAlone) {
  const POSITION pos = Fen(kPinnedKnight);
  Context c(pos);
  POSITION before;
  std::memcpy(&before, &c.ctx->sPosition, sizeof(before));
  struct {
    ULONG uMove;
  } cases[] = {
      {MAKE_MOVE(0x52 /* c3 */, 0x64 /* e2 */, WHITE_KNIGHT, EMPTY, EMPTY, 0)},  // pinned
      {MAKE_MOVE(B1, 0x45, WHITE_KNIGHT, EMPTY, EMPTY, 0)},                      // no such piece
      {MAKE_MOVE(E1, 0x64, WHITE_QUEEN, EMPTY, EMPTY, 0)},                       // wrong piece code
  };
  for (const auto& k : cases) {
    MOVE mv;
    mv.uMove = k.uMove;
    EXPECT_FALSE(MakeMatchingLegalMove(c.ctx, mv)) << std::hex << k.uMove;
    EXPECT_EQ(c.ctx->uPly, 0u);
    EXPECT_EQ(std::memcmp(&before, &c.ctx->sPosition, sizeof(before)), 0);
  }
}

// Every legal move of every node in the first plies of the perft trees
// writes to SAN and coordinate text that read back to the same move.

void RoundTrip(Context& c, int iPlies, ULONG* puChecked, std::string* pszFirstFailure) {
  const std::vector<MOVE> legal = c.LegalMoves();
  const POSITION& pos = c.ctx->sPosition;
  for (MOVE mv : legal) {
    const std::string san = Text(MoveToSan(mv, &pos));
    const MOVE back = SanToMove(san.c_str(), &pos);
    const std::string coord = Text(MoveToCoordinate(mv));
    const MOVE backCoord = CoordinateToMove(coord.c_str(), &pos);
    ++*puChecked;
    if ((!IS_SAME_MOVE(back, mv) || !IS_SAME_MOVE(backCoord, mv)) && pszFirstFailure->empty()) {
      char* szFen = PositionToFen(&pos);
      *pszFirstFailure = std::string(szFen) + " : " + coord + " / " + san;
      SystemFreeMemory(szFen);
    }
    if (iPlies > 1) {
      ASSERT_TRUE(MakeMove(c.ctx, mv));
      RoundTrip(c, iPlies - 1, puChecked, pszFirstFailure);
      UnmakeMove(c.ctx, mv);
    }
  }
}

TEST(MoveTextRoundTrip, EveryLegalMoveOfThePerftTrees) {
  for (const char* szFen : perft::kPerftPositions) {
    const POSITION pos = Fen(szFen);
    Context c(pos);
    ULONG uChecked = 0;
    std::string szFailure;
    RoundTrip(c, 3, &uChecked, &szFailure);
    EXPECT_EQ(szFailure, "") << szFen;
    EXPECT_GT(uChecked, 100u) << szFen;
  }
}

}  // namespace
