// The recognizers of won endings against exact answers over every legal
// position of their material, both sides to move: king and pawn against
// king against the Gaviota tables read through their library, and the
// mates with two bishops or bishop and knight against a solve of their own
// (two_minors_solve.h).  A recognizer may leave a position alone, but what
// it answers must hold.
#include <gtb-probe.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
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
  ULONG uDraws = 0;       // drawn positions
  ULONG uExactDraws = 0;  // of those, the ones the recognizer calls an exact draw
  ULONG uWrong = 0;       // answers that do not hold
  std::vector<std::string> examples;       // of the wrong answers
  std::vector<std::string> inexactDraws;   // of the draws not called exact

  void Add(SEARCHER_THREAD_CONTEXT* ctx, RECOGNIZER pfn, TRUTH t) {
    uPositions++;
    INT iScore = 0;
    const ULONG uCode = pfn(ctx, &iScore);
    if (t != DRAWN) {
      uWins++;
      uRecognized += ClaimsDecision(uCode, iScore) && (iScore > 0) == (t == WINS);
    } else {
      uDraws++;
      if (uCode == RECOGNIZED_EXACT && iScore == 0) {
        uExactDraws++;
      } else {
        Note(&inexactDraws, ctx, uCode, iScore);
      }
    }
    if (!Holds(uCode, iScore, t)) {
      uWrong++;
      Note(&examples, ctx, uCode, iScore);
    }
  }

  static void Note(std::vector<std::string>* pList, SEARCHER_THREAD_CONTEXT* ctx, ULONG uCode, INT iScore) {
    if (pList->size() >= 5) return;
    char* szFen = PositionToFen(&ctx->sPosition);
    pList->push_back(std::string(szFen) + " code " + std::to_string(uCode) + " score " + std::to_string(iScore));
    SystemFreeMemory(szFen);
  }

  static std::string Lines(const std::vector<std::string>& list) {
    std::string s;
    for (const auto& e : list) s += "\n  " + e;
    return s;
  }
  std::string Examples() const { return Lines(examples); }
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
// (a win bound, so that the search still looks for the fastest way) and
// every drawn one an exact draw (so that no search scores it by the
// evaluation).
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
      EXPECT_GT(tally.uDraws, 0u) << what;
      EXPECT_EQ(tally.uExactDraws, tally.uDraws) << what << TALLY::Lines(tally.inexactDraws);
    }
  }
}

// ---------------------------------------------------------------- two minor pieces

// Every placement of the stronger side's men is put to the recognizer with
// white the stronger side, every seventh with black (the same code with the
// colours exchanged).  Under the sanitizers a position costs some fifteen
// times as much: there the solve still covers every position, but only one
// placement in 31 of those is checked.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr ULONG SANITIZER_STRIDE = 31;
#else
constexpr ULONG SANITIZER_STRIDE = 1;
#endif

struct MINORS_CASE {
  const char* szName;
  TWO_MINORS_SOLVE::PIECE_KIND first, second;
  // The material with white the stronger side, its two pieces in either
  // order in the piece list (the list order follows the board order).
  const char* szFenFirstListedFirst;
  const char* szFenSecondListedFirst;
  RECOGNIZER pfn;
};

void PrintTo(const MINORS_CASE& c, std::ostream* os) { *os << c.szName; }

class TwoMinorsExhaustiveTest : public RecognizerExhaustiveTest,
                                public ::testing::WithParamInterface<MINORS_CASE> {};

// Every legal position, both sides to move, the two pieces in both list
// orders; with the colours exchanged (the board mirrored top to bottom) a
// sample.  No answer may contradict the solve.
TEST_P(TwoMinorsExhaustiveTest, AnswersAgreeWithTheSolve) {
  const MINORS_CASE& c = GetParam();
  const TWO_MINORS_SOLVE solve(c.first, c.second);
  const bool fSameKinds = c.first == c.second;
  for (const ULONG uStrong : {WHITE, BLACK}) {
    POSITION rgBases[2];
    for (int i = 0; i < 2; i++) {
      SEARCHER_THREAD_CONTEXT* ctxBase = search_test::ContextAt(i == 0 ? c.szFenFirstListedFirst : c.szFenSecondListedFirst);
      if (uStrong == BLACK) {
        // The same men with the colours exchanged.
        char* szFen = PositionToFen(&ctxBase->sPosition);
        std::string fen(szFen);
        SystemFreeMemory(szFen);
        const std::size_t uBoardEnd = fen.find(' ');
        std::string flipped;
        for (std::size_t b = 0, e; b < uBoardEnd; b = e + 1) {
          e = std::min(fen.find('/', b), uBoardEnd);
          std::string rank = fen.substr(b, e - b);
          for (char& ch : rank) ch = std::isupper(static_cast<unsigned char>(ch)) ? std::tolower(ch) : std::toupper(ch);
          flipped = rank + (flipped.empty() ? "" : "/") + flipped;
        }
        ctxBase = search_test::ContextAt((flipped + fen.substr(uBoardEnd)).c_str());
      }
      rgBases[i] = ctxBase->sPosition;
    }
    SEARCHER_THREAD_CONTEXT* ctx = search_test::SharedContext();
    POSITION* pos = &ctx->sPosition;
    *pos = rgBases[0];
    ASSERT_EQ(LookupRecognizer(pos), c.pfn);
    const ULONG w = FLIP(uStrong);
    // The board of the solve, white the stronger side, as the position's.
    auto Square = [&](int q) { return Coor64(static_cast<ULONG>(uStrong == WHITE ? q : q ^ 56)); };

    TALLY tally;
    ULONG uPlacement = 0;
    const ULONG uStride = (uStrong == WHITE ? 1 : 7) * SANITIZER_STRIDE;
    for (int wk = 0; wk < 64; wk++) {
      for (int a = 0; a < 64; a++) {
        for (int b = fSameKinds ? a + 1 : 0; b < 64; b++) {
          if (wk == a || wk == b || a == b) continue;
          if (uPlacement++ % uStride != 0) continue;
          // Which piece comes first in the list alternates from placement to placement.
          const int iOrder = (wk + a + b) & 1;
          *pos = rgBases[iOrder];
          const std::vector<PLACED_MAN> men = MenOf(pos);
          const uint64_t rgLegalSquares[2] = {solve.LegalSquares(true, wk, a, b), solve.LegalSquares(false, wk, a, b)};
          const uint64_t rgWonSquares[2] = {solve.WhiteWins(true, wk, a, b), solve.WhiteWins(false, wk, a, b)};
          for (int bk = 0; bk < 64; bk++) {
            const bool rgLegal[2] = {((rgLegalSquares[0] >> bk) & 1) != 0, ((rgLegalSquares[1] >> bk) & 1) != 0};
            if (!rgLegal[0] && !rgLegal[1]) continue;
            // The men are the stronger side's king and two pieces, then the bare king.
            COOR rgSquares[4];
            const std::size_t uFirst = uStrong == WHITE ? 0 : 1;
            rgSquares[uFirst] = Square(wk);
            rgSquares[uFirst + 1 + iOrder] = Square(a);
            rgSquares[uFirst + 2 - iOrder] = Square(b);
            rgSquares[uStrong == WHITE ? 3 : 0] = Square(bk);
            PlaceMen(pos, men, rgSquares);
            for (const bool fStrongToMove : {true, false}) {
              if (!rgLegal[fStrongToMove ? 0 : 1]) continue;
              SetToMove(pos, fStrongToMove ? uStrong : w);
              const bool fWon = ((rgWonSquares[fStrongToMove ? 0 : 1] >> bk) & 1) != 0;
              tally.Add(ctx, c.pfn, !fWon ? DRAWN : fStrongToMove ? WINS : LOSES);
            }
          }
        }
      }
    }
    const std::string what = std::string(c.szName) + (uStrong == WHITE ? ", white" : ", black") + " the stronger side";
    EXPECT_GT(tally.uPositions, 0u);
    EXPECT_EQ(tally.uWrong, 0u) << what << tally.Examples();
    std::printf("%s: %u positions, %u won, %u of them recognized, %u wrong answers (%d passes)\n", what.c_str(),
                tally.uPositions, tally.uWins, tally.uRecognized, tally.uWrong, solve.Passes());
  }
}

const MINORS_CASE g_MinorsCases[] = {
    {"BishopAndKnight", TWO_MINORS_SOLVE::BISHOP_MAN, TWO_MINORS_SOLVE::KNIGHT_MAN, "k7/8/8/8/8/8/8/BN2K3 w - - 0 1",
     "k7/8/8/8/8/8/8/NB2K3 w - - 0 1", RecognizeMinorPieces},
    {"TwoBishops", TWO_MINORS_SOLVE::BISHOP_MAN, TWO_MINORS_SOLVE::BISHOP_MAN, "k7/8/8/8/8/8/8/BB2K3 w - - 0 1",
     "k7/8/8/8/8/8/8/BB2K3 w - - 0 1", RecognizeBishops},
};

INSTANTIATE_TEST_SUITE_P(Material, TwoMinorsExhaustiveTest, ::testing::ValuesIn(g_MinorsCases),
                         [](const auto& info) { return std::string(info.param.szName); });

}  // namespace
