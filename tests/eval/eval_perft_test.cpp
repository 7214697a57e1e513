// The evaluation at every node of small perft trees: with the caches warm
// (as the search uses it) it agrees with a cold evaluation of the same
// position, narrow windows may exit early but never crash, and with the
// default weights the colour-flipped position scores the same.  Run under
// the sanitizers this also covers every square the evaluator reads, with
// the default weights and with extreme ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/generate.h"
#include "board/move.h"
#include "dna_fixture.h"
#include "eval_fixture.h"

namespace {

struct TreeCase {
  const char* szName;
  const char* szFen;
  ULONG uDepth;
};

const TreeCase kTrees[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
    {"pos3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3},
    {"pos4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3},
    {"pos5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
    {"pos6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 2},
    // Endings: a pawn race against a bare king, and bishops with pawns.
    {"race", "8/4k3/8/P7/8/8/8/7K w - - 0 1", 5},
    {"bishops", "4k3/5p2/3b4/1p6/1P6/3B4/5P2/4K3 w - - 0 1", 3},
};

class EvalTreeTest : public dna_test::WeightsTest {
 protected:
  void SetUp() override {
    dna_test::WeightsTest::SetUp();
    m_tree = eval_test::NewContext();
    m_cold = eval_test::NewContext();
    m_flip = eval_test::NewContext();
  }

  // A cold evaluation of the position in the given context: the two slots
  // it probes are made to miss, so nothing computed before is reused.
  static INT ColdEval(SEARCHER_THREAD_CONTEXT* ctx, const POSITION& pos) {
    InitializeSearcherContext(&pos, ctx);
    const UINT64 sig = pos.sigNonPawn ^ pos.sigPawn;
    ctx->rgEvalHash[EvalHashSlot(sig)].sig = ~sig;
    ctx->rgPawnHash[PawnHashSlot(pos.sigPawn)].sig = ~pos.sigPawn;
    return Eval(ctx, eval_test::kFullAlpha, eval_test::kFullBeta);
  }

  // The colour-flipped position, carrying over what a FEN cannot hold: the
  // castled flags and the king-zone counts of earlier evaluations.
  INT FlippedEval(const POSITION& pos) {
    char* szFen = PositionToFen(&pos);
    const std::string fen = eval_test::FlipFen(szFen);
    SystemFreeMemory(szFen);
    POSITION flipped{};
    EXPECT_TRUE(FenToPosition(&flipped, fen.c_str())) << fen;
    ULONG c;
    FOREACH_COLOR(c) {
      flipped.fCastled[c] = pos.fCastled[FLIP(c)];
      flipped.uKingAttackers[c] = pos.uKingAttackers[FLIP(c)];
    }
    return ColdEval(m_flip.get(), flipped);
  }

  void Visit(bool fCompare) {
    SEARCHER_THREAD_CONTEXT* ctx = m_tree.get();
    m_uNodes++;
    // Narrow windows far from the score, then the full window.  A position
    // met before by transposition comes from the evaluation cache at once,
    // and its king-zone counts stay those of the previous node: a cold
    // evaluation would read those, so such nodes are not compared.
    const COUNTERS& n = ctx->sCounters;
    const UINT64 uCallsBefore = n.uEvalHashHits + n.uLazyEvals + n.uFullEvals;
    const UINT64 uHitsBefore = n.uEvalHashHits;
    Eval(ctx, 30000, 30001);
    const bool fTransposed = n.uEvalHashHits != uHitsBefore;
    Eval(ctx, -30001, -30000);
    const INT iWarm = Eval(ctx, eval_test::kFullAlpha, eval_test::kFullBeta);
    // Every call ends in exactly one way: a cache hit, a lazy exit or a full
    // evaluation.
    if (n.uEvalHashHits + n.uLazyEvals + n.uFullEvals != uCallsBefore + 3) m_uMiscounted++;
    // With extreme weights scores leave the score range, so even the full
    // window may exit lazily depending on the running positional size:
    // warm and cold need not agree.
    if (!fCompare) return;
    POSITION pos;
    std::memcpy(static_cast<void*>(&pos), &ctx->sPosition, sizeof(pos));
    const INT iCold = ColdEval(m_cold.get(), pos);
    // A pawn entry is keyed by the pawns alone but was filled with the
    // pieces of its first position (heavy pieces, a bare king): where those
    // differ, the warm score may differ too.  Otherwise the scores agree.
    const PAWN_HASH_ENTRY& warmPawns = ctx->rgPawnHash[PawnHashSlot(pos.sigPawn)];
    const PAWN_HASH_ENTRY& coldPawns = m_cold->rgPawnHash[PawnHashSlot(pos.sigPawn)];
    if (fTransposed) {
      m_uTranspositions++;
    } else if (std::memcmp(&warmPawns, &coldPawns, sizeof(PAWN_HASH_ENTRY)) != 0) {
      m_uPawnEntriesFromOtherPieces++;
    } else if (iCold != iWarm) {
      m_uWarmColdMismatches++;


    }
    if (FlippedEval(pos) != iCold) m_uFlipMismatches++;
  }

  void Walk(ULONG uDepth, bool fCompare) {
    Visit(fCompare);
    if (uDepth == 0) return;
    SEARCHER_THREAD_CONTEXT* ctx = m_tree.get();
    GenerateMoves(ctx, GENERATE_PLAIN, g_mvNone);
    const ULONG uPly = ctx->uPly;
    std::vector<MOVE> moves;
    for (ULONG u = ctx->sMoveStack.uBegin[uPly]; u < ctx->sMoveStack.uEnd[uPly]; u++) {
      moves.push_back(ctx->sMoveStack.mvf[u].mv);
    }
    for (const MOVE mv : moves) {
      if (MakeMove(ctx, mv)) {
        Walk(uDepth - 1, fCompare);
        UnmakeMove(ctx, mv);
      }
    }
  }

  void SweepAll(bool fCompare) {
    for (const TreeCase& t : kTrees) {
      SCOPED_TRACE(t.szName);
      ASSERT_TRUE(eval_test::Load(m_tree.get(), t.szFen));
      Walk(t.uDepth, fCompare);
    }
  }

  static void SetAllWeights(INT (*pfnValue)(std::size_t)) {
    std::vector<INT> weights(DNA_WEIGHT_COUNT);
    for (std::size_t i = 0; i < weights.size(); i++) weights[i] = pfnValue(i);
    dna_test::SetWeights(weights);
  }

  eval_test::ContextPtr m_tree, m_cold, m_flip;
  UINT64 m_uNodes = 0;
  UINT64 m_uWarmColdMismatches = 0;
  UINT64 m_uFlipMismatches = 0;
  UINT64 m_uPawnEntriesFromOtherPieces = 0;
  UINT64 m_uTranspositions = 0;
  UINT64 m_uMiscounted = 0;
};

TEST_F(EvalTreeTest, DefaultWeightsAgreeWarmAndColdAndUnderTheColourFlip) {
  SweepAll(true);
  EXPECT_GT(m_uNodes, 20000u);
  // Most nodes are compared.
  EXPECT_LT(m_uPawnEntriesFromOtherPieces + m_uTranspositions, m_uNodes / 2);
  EXPECT_EQ(m_uWarmColdMismatches, 0u);
  EXPECT_EQ(m_uFlipMismatches, 0u);
  EXPECT_EQ(m_uMiscounted, 0u);
}

TEST_F(EvalTreeTest, ExtremeWeightsEvaluateEveryNode) {
  const std::vector<INT (*)(std::size_t)> kWeightSets = {
      [](std::size_t) { return 999999999; },
      [](std::size_t) { return -999999999; },
      [](std::size_t i) { return (i & 1) ? 999999999 : -999999999; },
  };
  for (const auto pfn : kWeightSets) {
    SetAllWeights(pfn);
    m_uNodes = 0;
    SweepAll(false);
    EXPECT_GT(m_uNodes, 20000u);
    EXPECT_EQ(m_uMiscounted, 0u);
  }
}

}  // namespace
