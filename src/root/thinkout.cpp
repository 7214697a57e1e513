/*
 * Turns the state of a search into the lines shown to the user or the chess interface. PrintPv
 * saves the variation text in the context's szLastPv, which PrintSearchStatistics quotes when the
 * move is played. PvToText and AppendHashLineToText walk a line by really making its moves in the
 * searcher's context, since move text depends on the position before each move. Both undo those
 * moves before returning, so the caller finds its position unchanged.
 */
#include "root/thinkout.h"

#include <cstdio>
#include <cstring>

#include "board/move.h"
#include "board/movetext.h"
#include "board/options.h"
#include "platform/posix.h"
#include "root/clock.h"
#include "eval/score_text.h"
#include "search/hash.h"
#include "search/split.h"
#include "search/iteration.h"
#include "search/movetimer.h"

namespace {

constexpr ULONG PV_TEXT_SIZE = 256;
// A variation's moves stop before the text grows past this.
constexpr std::size_t PV_TEXT_MOVES_LIMIT = 246;

// Null text empties the saved line, and text longer than the field is cut.
void CopyLastPv(SEARCHER_THREAD_CONTEXT* ctx, const char* sz) {
  std::snprintf(ctx->szLastPv, sizeof(ctx->szLastPv), "%s", sz != nullptr ? sz : "");
}

// UINT64 can be a different type of the same size; the cast makes it match %llu.
unsigned long long U64(UINT64 u) { return static_cast<unsigned long long>(u); }

}  // namespace

// mv must not yet be made in ctx, because its text is built from the current position.
void PrintPv(SEARCHER_THREAD_CONTEXT* ctx, INT iAlpha, INT iBeta, INT iScore, MOVE mv) {
  const double t = SystemTimeStamp() - g_MoveTimer.SearchStartedTime;
  // Saved ahead of the posting tests below, so szLastPv is current even when nothing is printed. A
  // fail low has no new line and keeps the earlier one.
  if (iAlpha < iScore && iScore < iBeta) {
    CopyLastPv(ctx, PvToText(ctx));
  } else if (iScore >= iBeta) {
    CopyLastPv(ctx, MoveToSan(mv, &ctx->sPosition));
  }

  if (g_Options.ThinkingNow != 1 || g_Options.PostLines != 1) return;
  // Very short searches post nothing: at 0.2 seconds a line appears only with VerbosePosting, at
  // 0.1 seconds not at all.
  if (!(t > 0.35 || (t > 0.15 && g_Options.VerbosePosting))) return;

  const ULONG d = g_uIterateDepth;
  const UINT64 n = ctx->sCounters.uNodeCount;
  if (g_Options.Xboard) {
    // Hundredths of a second, so 1.239 becomes 123. The cap is needed because converting a double
    // beyond the range of ULONG is undefined.
    const ULONG cs = t * 100 >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<ULONG>(t * 100);
    if (iScore <= iAlpha) {
      Trace("%2u %6d %5u %-12llu FL --\n", d, iScore, cs, U64(n));
    } else if (iScore >= iBeta) {
      Trace("%2u %6d %5u %-12llu %s ++\n", d, iScore, cs, U64(n), ctx->szLastPv);
    } else {
      Trace("%2u %6d %5u %-12llu %s\n", d, iScore, cs, U64(n), ctx->szLastPv);
    }
    return;
  }
  // Both texts come from static buffers of different routines.
  const char* szScore = ScoreToString(iScore);
  const char* szTime = TimeToString(t);
  if (iScore <= iAlpha) {
    Trace("%2u- %5s  %-9s  %-11llu  FL --\n", d, szScore, szTime, U64(n));
  } else if (iScore >= iBeta) {
    Trace("%2u+ %5s  %-9s  %-11llu  %s ++\n", d, szScore, szTime, U64(n), ctx->szLastPv);
  } else {
    Trace("%2u  %5s  %-9s  %-11llu  %s\n", d, szScore, szTime, U64(n), ctx->szLastPv);
  }
}

// The text lives in a static buffer that the next call overwrites, so a caller that keeps it must
// copy it.
const char* PvToText(SEARCHER_THREAD_CONTEXT* ctx) {
  static char szText[PV_TEXT_SIZE];
  szText[0] = '\0';
  const ULONG p = ctx->uPly;
  const PLY_INFO* pi = &ctx->rgPlyInfo[p];
  // Moves made so far, to be undone last first, as each undo needs the position its move produced.
  MOVE rgMade[MAX_PLY_PER_SEARCH];
  ULONG uMade = 0;

  // The line is indexed by absolute ply, so it starts at p. pi stays on the starting ply while
  // MakeMove advances ctx->uPly.
  for (ULONG i = p; i < MAX_PLY_PER_SEARCH; i++) {
    const MOVE mv = pi->mvPv[i];
    if (mv.uMove == 0) break;
    const std::size_t uLen = std::strlen(szText);
    // The marks are tested before the sanity check because they are not moves. By now the moves
    // before the mark have been made, so the table walk goes on from the end of the line.
    if (mv.uMove == PV_MARK_HASH) {
      std::snprintf(szText + uLen, sizeof(szText) - uLen, "<TT> ");
      // Measured again to count the marker just written: with 45 characters in the buffer, 211
      // bytes remain, terminator included.
      const std::size_t uNow = std::strlen(szText);
      AppendHashLineToText(ctx, szText, static_cast<ULONG>(sizeof(szText) - uNow));
      break;
    }
    if (mv.uMove == PV_MARK_RECOGNIZED) {
      std::snprintf(szText + uLen, sizeof(szText) - uLen, "<REC>");
      break;
    }
    if (mv.uMove == PV_MARK_DRAW) {
      std::snprintf(szText + uLen, sizeof(szText) - uLen, "<=>");
      break;
    }
    // A move that does not fit the position ends the text; it is never made.
    if (!SanityCheckMove(&ctx->sPosition, mv)) break;
    const char* szSan = MoveToSan(mv, &ctx->sPosition);
    std::snprintf(szText + uLen, sizeof(szText) - uLen, "%s ", szSan != nullptr ? szSan : "");
    if (ctx->uPly >= MAX_PLY_PER_SEARCH || !MakeMove(ctx, mv)) break;
    // Recorded only after MakeMove succeeded, so the loop at the end undoes exactly what was made.
    rgMade[uMade++] = mv;
    // At 246 characters ten bytes are left, enough for one more move of up to eight characters,
    // its space and the terminator.
    if (std::strlen(szText) > PV_TEXT_MOVES_LIMIT) break;
  }
  while (uMade > 0) UnmakeMove(ctx, rgMade[--uMade]);
  return szText;
}

// ctx must stand at the position where szText ends. uRoom is the free space in bytes and includes
// the terminator.
void AppendHashLineToText(SEARCHER_THREAD_CONTEXT* ctx, char* szText, ULONG uRoom) {
  MOVE rgMade[MAX_PLY_PER_SEARCH];
  ULONG uMade = 0;
  for (;;) {
    const MOVE mv = HashProbeBestMove(&ctx->sPosition);
    if (mv.uMove == 0 || !SanityCheckMove(&ctx->sPosition, mv)) break;
    const char* szSan = MoveToSan(mv, &ctx->sPosition);
    if (szSan == nullptr) break;
    const std::size_t uLen = std::strlen(szSan);
    // A move needs its length plus two bytes, for the space and the terminator. "Nf3" fits in 5
    // bytes and leaves uRoom at 1, the terminator's place; with 4 it is not added.
    if (uRoom <= uLen + 1) break;
    char* pEnd = szText + std::strlen(szText);
    std::memcpy(pEnd, szSan, uLen);
    pEnd[uLen] = ' ';
    pEnd[uLen + 1] = '\0';
    uRoom -= static_cast<ULONG>(uLen + 1);
    // Table moves can lead back to an earlier position, so the walk is bounded by the ply limit as
    // well as by the room.
    if (ctx->uPly >= MAX_PLY_PER_SEARCH - 1 || !MakeMove(ctx, mv)) break;
    rgMade[uMade++] = mv;
  }
  while (uMade > 0) UnmakeMove(ctx, rgMade[--uMade]);
}

void PrintSearchStatistics(const SEARCHER_THREAD_CONTEXT* ctx) {
  const COUNTERS& c = ctx->sCounters;
  // The added hundredth keeps the divisions by t defined when the search ended at the moment it
  // started.
  const double t = g_MoveTimer.dSearchEndTime + 0.01 - g_MoveTimer.SearchStartedTime;
  Trace("---------------------------------------------\n"
        "Searched for %5.1f seconds, saw %llu nodes (%llu qnodes) (%6.0f nps).\n",
        t, U64(c.uNodeCount), U64(c.uQNodeCount), static_cast<double>(c.uNodeCount) / t);
  if (g_Options.ThinkingNow) {
    char szLine[512];
    std::snprintf(szLine, sizeof(szLine), "d%u, %s, %3.1fs, %6.0fknps, PV=%s", ctx->uRootDepth / ONE_PLY,
                  ScoreToString(ctx->iRootScore), t,
                  static_cast<double>(c.uNodeCount) / t / 1000, ctx->szLastPv);
    // At most 255 characters of it: a long variation is cut.
    Trace("tellothers %.255s\n", szLine);
  }
  if (c.uSplitCount > 0) {
    Trace("Split %u times total ", c.uSplitCount);
    Trace("(~%7.2fx/sec).\n", c.uSplitCount / t);
    Trace("  ...%u (%5.2f percent) terminated early.\n", c.uSplitsTerminated,
          static_cast<double>(c.uSplitsTerminated) / (c.uSplitCount + 1.0) * 100.0);
    PrintHelperBusy();
  }
  // The 1 added to the whole avoids a division by zero and lowers the result slightly: 50 of 99
  // prints as 50.0 rather than 50.5.
  auto Percent = [](UINT64 uPart, UINT64 uWhole) {
    return static_cast<double>(uPart) / (static_cast<double>(uWhole) + 1.0) * 100.0;
  };
  Trace("Hashing percentages: (%5.3f total, %5.3f useful)\n", Percent(c.uHashHits, c.uHashProbes),
        Percent(c.uHashUseful, c.uHashProbes));
  Trace("Pawn hash hitrate: %5.3f percent.\n", Percent(c.uPawnHashHits, c.uPawnHashProbes));
  Trace("Null move cutoff rate: %5.3f percent.\n", Percent(c.uNullmoveCutoffs, c.uNullmoveTries));
  Trace("First move beta cutoff rate was %5.3f percent.\n",
        Percent(c.uBetaCutoffsOnFirstMove, c.uBetaCutoffs));
  // The total is the sum of the three kinds, so the shares are relative to each other. Counts of
  // 1, 1 and 2 give 20, 20 and 40 percent, short of 100 because of the added 1.
  const double dEvals = static_cast<double>(c.uEvalHashHits) + static_cast<double>(c.uLazyEvals) +
                        static_cast<double>(c.uFullEvals);
  auto EvalShare = [dEvals](UINT64 u) { return static_cast<double>(u) / (dEvals + 1.0) * 100.0; };
  Trace("Eval percentages: (%5.2f hash, %5.2f lazy, %5.2f full)\n", EvalShare(c.uEvalHashHits),
        EvalShare(c.uLazyEvals), EvalShare(c.uFullEvals));
  // Arguments match the labels by position alone, so a counter added or moved must change in both
  // places.
  Trace("Extensions: (%u +, %u q+, %u 1mv, %u !kmvs, %u mult+, %u pawn\n"
        "             %u threat, %u zug, %u sing, %u endg, %u bm, %u recap)\n",
        c.uCheckExtensions, c.uQExtensions, c.uOneLegalMoveExtensions, c.uNoLegalKmovesExtensions,
        c.uMultiCheckExtensions, c.uPawnPushExtensions, c.uThreatExtensions, c.uZugExtensions,
        c.uSingularExtensions, c.uEndgameExtensions, c.uBotvinnikMarkoffExtensions,
        c.uRecaptureExtensions);
}
