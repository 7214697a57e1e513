// perft and test.
#include "frontend/cmd_perft.h"

#include <strings.h>

#include <cstdlib>

#include "board/generate.h"
#include "board/move.h"
#include "board/movetext.h"
#include "board/options.h"
#include "board/see.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "board/context.h"

// Generates and total run on over all depths of one perft command, while leaves starts again at 0
// for each depth.
UINT64 g_uPerftGenerates = 0;
UINT64 g_uPerftTotal = 0;
UINT64 g_uPerftLeaves = 0;

void PerftCount(SEARCHER_THREAD_CONTEXT* ctx, ULONG uDepth) {
  // Counts every call, root and inner nodes included. From the usual starting position depth 1
  // adds 1 + 20 = 21 and depth 2 adds 1 + 20 + 400 = 421, so "perft 2" ends with 442 in total and
  // 22 generates, but 400 leaves at depth 2.
  g_uPerftTotal++;
  if (uDepth == 0) {
    g_uPerftLeaves++;
    return;
  }
  // A deep count runs for hours: a quit must end it.  One relaxed load per
  // interior node costs nothing beside the move generation.
  if (g_fExit.load(std::memory_order_relaxed)) return;
  g_uPerftGenerates++;
  GenerateMoves(ctx, GENERATE_PLAIN, MOVE{0});
  // The node keeps its own ply, so the loop bounds stay on this node's range of the move stack.
  const ULONG uPly = ctx->uPly;
  for (ULONG u = ctx->sMoveStack.uBegin[uPly]; u < ctx->sMoveStack.uEnd[uPly]; u++) {
    MOVE mv = ctx->sMoveStack.mvf[u].mv;
    // The generator may offer illegal moves; MakeMove refuses those, and a refused move must not
    // be unmade. Only accepted moves are descended into, so the leaves are those of the legal
    // tree.
    if (MakeMove(ctx, mv)) {
      PerftCount(ctx, uDepth - 1);
      UnmakeMove(ctx, mv);
    }
  }
}

static SEARCHER_THREAD_CONTEXT* _NewContext(const POSITION* pos) {
  // The context is too big for the stack; the caller owns it and must release it with
  // SystemFreeMemory.
  auto* ctx =
      static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
  InitializeSearcherContext(pos, ctx);
  return ctx;
}

static const char* _Plural(UINT64 u) { return u > 1 ? "s" : ""; }

COMMAND(PerftCommand) {
  if (argc < 2) {
    Trace("Usage: perft <required_depth>\n");
    return;
  }
  // Negative text reads as a huge number.  A context holds 64 plies, so
  // nothing deeper can be counted.
  unsigned long uDepthRead = std::strtoul(argv[1], nullptr, 10);
  // Checked while still an unsigned long, since the cast to ULONG could turn a huge number into a
  // small, valid-looking depth.
  if (uDepthRead >= 4096 || uDepthRead > MAX_PLY_PER_SEARCH) {
    Trace("Error: invalid depth.\n");
    return;
  }
  const ULONG uDepth = static_cast<ULONG>(uDepthRead);

  SEARCHER_THREAD_CONTEXT* ctx = _NewContext(pos);
  g_uPerftGenerates = 0;
  g_uPerftTotal = 0;
  const double dStart = SystemTimeStamp();
  // Each depth is counted from the root again, so results for shallow depths appear while the deep
  // ones still run.
  for (ULONG d = 1; d <= uDepth; d++) {
    g_uPerftLeaves = 0;
    PerftCount(ctx, d);
    // After a quit PerftCount returns early at every inner node, so the recursion unwinds quickly.
    if (g_fExit.load()) {
      // The count of this depth is incomplete and nobody waits for it.
      SystemFreeMemory(ctx);
      return;
    }
    Trace("%u. %llu node%s, %llu generate%s.\n", d,
          static_cast<unsigned long long>(g_uPerftLeaves), _Plural(g_uPerftLeaves),
          static_cast<unsigned long long>(g_uPerftGenerates), _Plural(g_uPerftGenerates));
  }
  const double dTime = SystemTimeStamp() - dStart;
  Trace("%llu total nodes, %llu total generates in %6.2f seconds.\n",
        static_cast<unsigned long long>(g_uPerftTotal),
        static_cast<unsigned long long>(g_uPerftGenerates), dTime);
  // Too fast to time: no rate can be given.
  Trace("That's approx %.0f moves/sec\n",
        dTime > 0.0 ? static_cast<double>(g_uPerftTotal) / dTime : 0.0);
  SystemFreeMemory(ctx);
}

static void _TestGenerate(POSITION* pos) {
  SEARCHER_THREAD_CONTEXT* ctx = _NewContext(pos);
  // A side in check needs the escape generator; other positions use the one of the search, whose
  // move values are printed too.
  const FLAG fInCheck = InCheck(&ctx->sPosition, ctx->sPosition.uToMove);
  GenerateMoves(ctx, fInCheck ? GENERATE_ESCAPES : GENERATE_SEARCH, MOVE{0});
  ULONG uCount = 0;
  for (ULONG u = ctx->sMoveStack.uBegin[0]; u < ctx->sMoveStack.uEnd[0]; u++) {
    const MOVE_STACK_ENTRY& e = ctx->sMoveStack.mvf[u];
    // Made and at once unmade, purely to test legality. The unmake has to come before MoveToSan,
    // which names the move from the position it is played in.
    if (!MakeMove(ctx, e.mv)) continue;
    UnmakeMove(ctx, e.mv);
    uCount++;
    Trace("%2u. %s (%d)\t", uCount, TextOrNull(MoveToSan(e.mv, &ctx->sPosition)), e.iValue);
    if (uCount % 3 == 0) Trace("\n");
  }
  Trace("\n%u legal move(s).\n", uCount);
  SystemFreeMemory(ctx);
}

// The move a typed text names, when it is legal in the position; else 0.
static MOVE _ParseLegalMove(const char* szText, POSITION* pos) {
  // The legality test plays the move on a throwaway context, so the game position stays as it is.
  // Unreadable text and an illegal move both come back as 0, and callers need only one test.
  const MOVE mv = TypedTextToMove(szText, pos);
  if (mv.uMove == 0) return mv;
  SEARCHER_THREAD_CONTEXT* ctx = _NewContext(pos);
  const FLAG fLegal = MakeMatchingLegalMove(ctx, mv);
  SystemFreeMemory(ctx);
  return fLegal ? mv : MOVE{0};
}

static void _TestSee(ULONG argc, char* argv[], POSITION* pos) {
  if (argc < 3) {
    Trace("Usage: test see <required-move>\n");
    return;
  }
  // See gets legal moves only; all others end in the error line.
  const MOVE mv = _ParseLegalMove(argv[2], pos);
  if (mv.uMove == 0) {
    Trace("Error (invalid move): '%s'\n", argv[2]);
    return;
  }
  Trace("SEE says that the value of move '%s' is %d\n", argv[2], See(pos, mv));
}

COMMAND(TestCommand) {
  if (argc < 2) {
    Trace("Error (missing argument)\n");
    return;
  }
  // The three checks work on the game position without changing it; an unknown word prints
  // nothing.
  if (strcasecmp(argv[1], "generate") == 0) {
    _TestGenerate(pos);
  } else if (strcasecmp(argv[1], "draw") == 0) {
    Trace("drawcount = %u\n", CountRepetitions(PositionKey(pos)));
  } else if (strcasecmp(argv[1], "see") == 0) {
    _TestSee(argc, argv, pos);
  }
}
