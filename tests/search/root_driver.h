// Driving the main search without the root layer: the engine's tables set
// up as at start-up, heap contexts loaded from a FEN (at the root, or at
// ply 1 as the main search expects), and a small root loop that searches to
// a fixed depth the way iterative deepening would.  Shared by the search
// tests and the search benchmark.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "../board/board_tables.h"
#include "../board/perft_helper.h"
#include "board/context.h"
#include "board/fen.h"
#include "board/generate.h"
#include "board/move.h"
#include "board/options.h"
#include "board/threat_table.h"
#include "platform/posix.h"
#include "search/hash.h"
#include "search/history.h"
#include "search/iteration.h"
#include "search/movetimer.h"
#include "search/recognizer.h"
#include "search/search.h"

namespace search_test {

using board_test::ContextDeleter;
using board_test::ContextPtr;
using perft::MoveText;

// Everything a search reads besides its context, reset to the state of a
// fresh engine: tables, history, an empty transposition table of the given
// size, no stop bit, no clock check.
inline void ResetEngine(ULONG uHashEntries = 1u << 16) {
  board_test::EnsureBoardTables();
  static std::once_flag s_once;
  std::call_once(s_once, [] { ClearThreatTable(); });
  ClearThreatTable();
  InitializePlyMoveThresholds();
  InitializeRecognizers();
  InitializeHistory();
  g_Options.uMainHashEntries = uHashEntries;
  InitializeHashSystem();
  ClearHashTable();
  std::atomic_ref<ULONG>(g_MoveTimer.bvFlags).store(0);
  g_MoveTimer.SearchNodesBetweenTimeCheck = 0xFFFFFFFFu;
  g_pfnCheckSearchClock = nullptr;
  g_pfnIsInGameHistory = nullptr;
  g_iLastRootScore[0] = g_iLastRootScore[1] = 0;
}

inline ContextPtr NewContext(const std::string& fen) {
  board_test::EnsureBoardTables();
  POSITION pos{};
  if (!FenToPosition(&pos, fen.c_str())) return nullptr;
  ContextPtr ctx = board_test::AllocateContext();
  PrepareSearcherContext(&pos, ctx.get());
  return ctx;
}

// The context as the main search sees a node at ply 1: the move into it is
// a null move (with the checking flag when the side to move is in check).
inline ContextPtr NewContextAtPly1(const std::string& fen) {
  ContextPtr ctx = NewContext(fen);
  if (ctx == nullptr) return ctx;
  POSITION* pos = &ctx->sPosition;
  ctx->rgPlyInfo[0].mv.uMove = InCheck(pos, pos->uToMove) ? MOVE_FLAG_CHECKING : 0;
  ctx->rgPlyInfo[0].sig = ~(pos->sigNonPawn ^ pos->sigPawn);
  ctx->uPly = 1;
  ctx->sMoveStack.uBegin[1] = 0;
  return ctx;
}

struct ROOT_RESULT {
  INT iScore = -INFINITY_SCORE;
  MOVE mvBest{0};
  bool fStopped = false;
};

// A plain root loop: iterations 1..uDepth, each searching every legal root
// move (best of the last iteration first) with the full window above the
// best score so far.
inline ROOT_RESULT SearchRoot(SEARCHER_THREAD_CONTEXT* ctx, ULONG uDepth) {
  ROOT_RESULT result;
  POSITION* pos = &ctx->sPosition;
  const bool fInCheck = InCheck(pos, pos->uToMove) != 0;
  ctx->rgPlyInfo[0].fInCheck = fInCheck;
  for (ULONG d = 1; d <= uDepth; d++) {
    SetIterationTables(d);
    GenerateMoves(ctx, fInCheck ? GENERATE_ESCAPES : GENERATE_SEARCH, g_mvNone);
    MOVE_STACK& stack = ctx->sMoveStack;
    for (ULONG u = stack.uBegin[0]; u < stack.uEnd[0]; u++) {
      stack.mvf[u].mv.bvFlags |= MoveGivesCheck(ctx, stack.mvf[u].mv);
      if (IS_SAME_MOVE(stack.mvf[u].mv, result.mvBest)) std::swap(stack.mvf[u], stack.mvf[stack.uBegin[0]]);
    }
    INT iBest = -INFINITY_SCORE;
    MOVE mvBest{0};
    for (ULONG u = stack.uBegin[0]; u < stack.uEnd[0]; u++) {
      const MOVE mv = stack.mvf[u].mv;
      if (!MakeMove(ctx, mv)) continue;
      const INT s = -Search(ctx, -INFINITY_SCORE, -iBest, static_cast<INT>(d) * ONE_PLY - ONE_PLY);
      UnmakeMove(ctx, mv);
      if (SearchStopped()) {
        result.fStopped = true;
        return result;
      }
      if (s > iBest || mvBest.uMove == 0) {
        iBest = s;
        mvBest = mv;
      }
    }
    result.iScore = iBest;
    result.mvBest = mvBest;
  }
  return result;
}

}  // namespace search_test
