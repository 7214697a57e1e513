// Shared by the board tests and the perft benchmark: one-time table set-up,
// heap-allocated searcher contexts loaded from FEN, and the perft counter
// (every node counted, leaves apart), as the engine's perft command counts.
#pragma once

#include <memory>
#include <string>

#include "board/data.h"
#include "board/fen.h"
#include "board/generate.h"
#include "board/move.h"
#include "platform/posix.h"
#include "board/context.h"
#include "board_tables.h"

namespace perft {

using board_test::EnsureBoardTables;

struct ContextDeleter {
  void operator()(SEARCHER_THREAD_CONTEXT* ctx) const { SystemFreeMemory(ctx); }
};
using ContextPtr = std::unique_ptr<SEARCHER_THREAD_CONTEXT, ContextDeleter>;

// A whole zeroed context from the heap (it is far too big for a stack),
// set up with the light initialiser.  Null when the FEN is refused.
inline ContextPtr NewContext(const std::string& fen) {
  EnsureBoardTables();
  POSITION pos{};
  if (!FenToPosition(&pos, fen.c_str())) return nullptr;
  ContextPtr ctx(static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT))));
  InitializeSearcherContext(&pos, ctx.get());
  return ctx;
}

struct COUNTS {
  UINT64 uLeaves = 0;
  UINT64 uTotal = 0;  // every node, the root included: the moves made plus one
};

inline void Count(SEARCHER_THREAD_CONTEXT* ctx, ULONG uDepth, COUNTS* pCounts) {
  pCounts->uTotal++;
  if (uDepth == 0) {
    pCounts->uLeaves++;
    return;
  }
  GenerateMoves(ctx, GENERATE_PLAIN, g_mvNone);
  const MOVE_STACK& stack = ctx->sMoveStack;
  const ULONG uPly = ctx->uPly;
  for (ULONG u = stack.uBegin[uPly]; u < stack.uEnd[uPly]; u++) {
    const MOVE mv = stack.mvf[u].mv;
    if (MakeMove(ctx, mv)) {
      Count(ctx, uDepth - 1, pCounts);
      UnmakeMove(ctx, mv);
    }
  }
}

// Coordinate text of a move: e2e4, e7e8q, e1g1.
inline std::string MoveText(MOVE mv) {
  std::string s;
  s += static_cast<char>('a' + FILE(mv.cFrom));
  s += static_cast<char>('0' + RANK(mv.cFrom));
  s += static_cast<char>('a' + FILE(mv.cTo));
  s += static_cast<char>('0' + RANK(mv.cTo));
  if (mv.pPromoted != EMPTY) s += " pnbrqk"[PIECE_TYPE(mv.pPromoted)];
  return s;
}

// The move with that coordinate text among the plain generation of the
// context's position (so it carries the generator's flags), or 0.
inline MOVE FindMove(SEARCHER_THREAD_CONTEXT* ctx, const std::string& text) {
  GenerateMoves(ctx, GENERATE_PLAIN, g_mvNone);
  const MOVE_STACK& stack = ctx->sMoveStack;
  for (ULONG u = stack.uBegin[ctx->uPly]; u < stack.uEnd[ctx->uPly]; u++) {
    if (MoveText(stack.mvf[u].mv) == text) return stack.mvf[u].mv;
  }
  return MOVE{0};
}

inline COUNTS Perft(SEARCHER_THREAD_CONTEXT* ctx, ULONG uDepth) {
  COUNTS counts;
  Count(ctx, uDepth, &counts);
  return counts;
}

}  // namespace perft
