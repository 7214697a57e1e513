// The recognizers of won endings against exact answers over every legal
// position of their material, both sides to move: king and pawn against
// king against the Gaviota tables read through their library, and the
// mates with two bishops or bishop and knight against a solve of their own
// (two_minors_solve.h).  A recognizer may leave a position alone, but what
// it answers must hold.
#include <gtb-probe.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/move.h"
#include "eval/eval.h"
#include "placed_men.h"
#include "search/recognizer.h"
#include "search_fixture.h"
#include "two_minors_solve.h"

namespace {

using search_test::Coor64;
using search_test::MenOf;
using search_test::PLACED_MAN;
using search_test::PlaceMen;
using search_test::SetToMove;
using search_test::TWO_MINORS_SOLVE;

// The true value of a position for the side to move.
enum TRUTH { LOSES = -1, DRAWN = 0, WINS = 1 };

// An answer holds when the true value lies within what it claims; a won
// or lost position lies beyond any score a recognizer gives.
bool Holds(ULONG uCode, INT iScore, TRUTH t) {
  switch (uCode) {
    case RECOGNIZED_NOTHING:
      return true;
    case RECOGNIZED_LOWER:
      return t == WINS || (t == DRAWN && iScore <= 0);
    case RECOGNIZED_UPPER:
      return t == LOSES || (t == DRAWN && iScore >= 0);
    default:
      return t == DRAWN && iScore == 0;
  }
}

// The answer says that the side to move wins or loses.
bool ClaimsDecision(ULONG uCode, INT iScore) {
  return (uCode == RECOGNIZED_LOWER && iScore > 0) || (uCode == RECOGNIZED_UPPER && iScore < 0);
}

struct TALLY {
  ULONG uPositions = 0;
  ULONG uWins = 0;        // positions the stronger side wins
  ULONG uRecognized = 0;  // of those, the ones the recognizer calls won
  ULONG uWrong = 0;       // answers that do not hold
  std::vector<std::string> examples;

  void Add(SEARCHER_THREAD_CONTEXT* ctx, RECOGNIZER pfn, TRUTH t) {
    uPositions++;
    INT iScore = 0;
    const ULONG uCode = pfn(ctx, &iScore);
    if (t != DRAWN) {
      uWins++;
      uRecognized += ClaimsDecision(uCode, iScore) && (iScore > 0) == (t == WINS);
    }
    if (!Holds(uCode, iScore, t)) {
      uWrong++;
      if (examples.size() < 5) {
        char* szFen = PositionToFen(&ctx->sPosition);
        examples.push_back(std::string(szFen) + " code " + std::to_string(uCode) + " score " + std::to_string(iScore));
        SystemFreeMemory(szFen);
      }
    }
  }

  std::string Examples() const {
    std::string s;
    for (const auto& e : examples) s += "\n  " + e;
    return s;
  }
};

// ---------------------------------------------------------------- king and pawn

constexpr const char* GAVIOTA_TABLES = "/usr/share/gaviotatb/gtb4";

// The library as the oracle: set up here unless the engine's glue already
// did, and shut down again only when set up here.
class KpkOracle {
 public:
  KpkOracle() {
    if (tb_is_initialized()) return;
    m_ppPaths = tbpaths_add(tbpaths_init(), GAVIOTA_TABLES);
    tb_init(0, tb_CP4, m_ppPaths);
    tbcache_init(4u << 20, 0);
  }
  ~KpkOracle() {
    if (m_ppPaths == nullptr) return;
    tbcache_done();
    tb_done();
    tbpaths_done(m_ppPaths);
  }
  bool Available() const { return tb_availability() != 0; }

  // Squares a1 = 0 ... h8 = 63; FALSE when the tables do not answer.
  bool Probe(ULONG uToMove, ULONG uPawnColor, unsigned uPawn, unsigned uWhiteKing, unsigned uBlackKing, TRUTH* pTruth) const {
    unsigned rgWhite[3] = {uWhiteKing, tb_NOSQUARE, tb_NOSQUARE};
    unsigned rgBlack[3] = {uBlackKing, tb_NOSQUARE, tb_NOSQUARE};
    unsigned char rgWhitePieces[3] = {tb_KING, tb_NOPIECE, tb_NOPIECE};
    unsigned char rgBlackPieces[3] = {tb_KING, tb_NOPIECE, tb_NOPIECE};
    (uPawnColor == WHITE ? rgWhite : rgBlack)[1] = uPawn;
    (uPawnColor == WHITE ? rgWhitePieces : rgBlackPieces)[1] = tb_PAWN;
    unsigned uInfo = tb_UNKNOWN, uPlies = 0;
    if (!tb_probe_hard(uToMove == WHITE ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE, tb_NOSQUARE, tb_NOCASTLE, rgWhite, rgBlack,
                       rgWhitePieces, rgBlackPieces, &uInfo, &uPlies)) {
      return false;
    }
    if (uInfo == tb_DRAW) {
      *pTruth = DRAWN;
    } else if (uInfo == tb_WMATE || uInfo == tb_BMATE) {
      *pTruth = (uInfo == tb_WMATE) == (uToMove == WHITE) ? WINS : LOSES;
    } else {
      return false;
    }
    return true;
  }

 private:
  const char** m_ppPaths = nullptr;
};

class RecognizerExhaustiveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeRecognizers(); }
};

// Every legal position of king and pawn against king, the pawn of either
// colour and either side to move, first with the pawn structure not
// cached and then with it cached (the cache's race verdict must not
// override the table).  The recognizer must call every won position won
// and no drawn one.
TEST_F(RecognizerExhaustiveTest, KingAndPawnAgreesWithTheTablebases) {
  const KpkOracle oracle;
  ASSERT_TRUE(oracle.Available()) << "the gaviotatb package's tables are missing";
  for (const bool fWarm : {false, true}) {
    for (const ULONG uPawnColor : {WHITE, BLACK}) {
      SEARCHER_THREAD_CONTEXT* ctx =
          search_test::ContextAt(uPawnColor == WHITE ? "8/8/8/8/8/8/4P3/k3K3 w - - 0 1" : "k3K3/4p3/8/8/8/8/8/8 w - - 0 1");
      POSITION* pos = &ctx->sPosition;
      const RECOGNIZER pfn = LookupRecognizer(pos);
      ASSERT_EQ(pfn, RecognizeKingPawns);
      const std::vector<PLACED_MAN> men = MenOf(pos);  // white king, (pawn), black king, (pawn)
      TALLY tally;
      for (unsigned uPawn = 8; uPawn < 56; uPawn++) {
        for (unsigned wk = 0; wk < 64; wk++) {
          for (unsigned bk = 0; bk < 64; bk++) {
            if (wk == bk || wk == uPawn || bk == uPawn) continue;
            if (Distance(Coor64(wk), Coor64(bk)) <= 1) continue;
            const COOR rgSquares[3] = {Coor64(wk), Coor64(uPawnColor == WHITE ? uPawn : bk),
                                       Coor64(uPawnColor == WHITE ? bk : uPawn)};
            PlaceMen(pos, men, rgSquares);
            if (fWarm) {
              FLAG fFromCache = FALSE;
              EvalPawns(ctx, &fFromCache);
            }
            for (const ULONG uToMove : {WHITE, BLACK}) {
              SetToMove(pos, uToMove);
              if (InCheck(pos, FLIP(uToMove))) continue;
              TRUTH t = DRAWN;
              ASSERT_TRUE(oracle.Probe(uToMove, uPawnColor, uPawn, wk, bk, &t));
              tally.Add(ctx, pfn, t);
            }
          }
        }
      }
      const std::string what = std::string(fWarm ? "warm" : "cold") + " cache, " + (uPawnColor == WHITE ? "white" : "black") + " pawn";
      EXPECT_EQ(tally.uPositions, 662704u / 2) << what;
      EXPECT_EQ(tally.uWrong, 0u) << what << tally.Examples();
      EXPECT_EQ(tally.uRecognized, tally.uWins) << what;
    }
  }
}

}  // namespace
