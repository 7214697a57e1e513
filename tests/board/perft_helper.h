// Shared by the board tests and the perft benchmark: one-time table set-up,
// heap-allocated searcher contexts loaded from FEN, and the perft counter
// (every node counted, leaves apart), as the engine's perft command counts.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "board/data.h"
#include "board/fen.h"
#include "board/generate.h"
#include "board/move.h"
#include "platform/posix.h"
#include "board/context.h"
#include "board_tables.h"
#include "context_ptr.h"

namespace perft {

using board_test::EnsureBoardTables;

// The six positions whose perft counts are published and widely checked.
inline constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
inline constexpr const char* kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
inline constexpr const char* kPos3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
inline constexpr const char* kPos4 = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
inline constexpr const char* kPos5 = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
inline constexpr const char* kPos6 = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
inline constexpr const char* kPerftPositions[] = {kStart, kKiwipete, kPos3, kPos4, kPos5, kPos6};

#ifndef VANTREL_LONG_TESTS
#define VANTREL_LONG_TESTS 0
#endif

// The deep cases run when the build registers them or VANTREL_LONG_TESTS=1.
inline bool LongTestsEnabled() {
  if (VANTREL_LONG_TESTS) return true;
  const char* sz = std::getenv("VANTREL_LONG_TESTS");
  return sz != nullptr && std::strcmp(sz, "1") == 0;
}

using board_test::ContextDeleter;
using board_test::ContextPtr;

// A whole zeroed context from the heap (it is far too big for a stack),
// set up with the light initialiser.  Null when the FEN is refused.
inline ContextPtr NewContext(const std::string& fen) {
  EnsureBoardTables();
  POSITION pos{};
  if (!FenToPosition(&pos, fen.c_str())) return nullptr;
  ContextPtr ctx = board_test::AllocateContext();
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
