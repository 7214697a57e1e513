// Tablebase glue: the EGTBPath option, the cache block, and the translation
// of a POSITION into the component's piece counts and square arrays.
#include "search/egtb.h"

#include "board/context.h"
#include "board/options.h"
#include "platform/posix.h"
#include "search/tablebase.h"

ULONG g_uEgtbMaxMen = 0;
void* g_pEgtbCache = nullptr;
ULONG g_EgtbLock = 0;

namespace {

// At most this many men of one side are probed, whatever the tables hold.
constexpr ULONG MAX_MEN_PER_SIDE = 3;

// The component numbers squares a1 = 0 .. h8 = 63.
INT TablebaseSquare(COOR c) { return static_cast<INT>((c & 7) + 56 - 8 * (c / 16)); }

INT StoredValueToScore(INT v) {
  if (v > 0) return 2 * v - 32766;
  if (v < 0) return 2 * v + 32765;
  return 0;
}

}  // namespace

void InitializeEgtb() {
  if (g_Options.EGTBPath[0] == '\0') return;
  g_uEgtbMaxMen = TablebaseInitialize(g_Options.EGTBPath);
  if (g_uEgtbMaxMen == 0) return;
  Trace("Found %d-men endgame tablebases.\n\n", static_cast<int>(g_uEgtbMaxMen));
  SystemFreeMemoryIfSet(g_pEgtbCache);
  g_pEgtbCache = SystemAllocateMemory(EGTB_CACHE_BYTES);
  TablebaseSetCache(g_pEgtbCache, EGTB_CACHE_BYTES);
}

void CleanupEgtb() {
  // Also removes the component's private folder of links, if it made one.
  TablebaseShutdown();
  g_uEgtbMaxMen = 0;
  if (g_pEgtbCache == nullptr) return;
  // The component must not go on writing into the freed block.
  TablebaseSetCache(nullptr, 0);
  SystemFreeMemory(g_pEgtbCache);
  g_pEgtbCache = nullptr;
}

FLAG ProbeEgtb(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore) {
  const POSITION* pos = &ctx->sPosition;
  const ULONG uWhiteMen = pos->uNonPawnCount[WHITE][0] + pos->uPawnCount[WHITE];
  const ULONG uBlackMen = pos->uNonPawnCount[BLACK][0] + pos->uPawnCount[BLACK];
  if (uWhiteMen + uBlackMen > g_uEgtbMaxMen || uWhiteMen > MAX_MEN_PER_SIDE ||
      uBlackMen > MAX_MEN_PER_SIDE) {
    return 0;
  }
  // A king off the board would index the tables with a wild square.
  if (pos->uNonPawnCount[WHITE][0] == 0 || pos->uNonPawnCount[BLACK][0] == 0 ||
      !IS_ON_BOARD(pos->cNonPawns[WHITE][0]) || !IS_ON_BOARD(pos->cNonPawns[BLACK][0])) {
    return 0;
  }
  ctx->sCounters.uEgtbProbes++;

  INT rgCounts[10] = {};
  INT rgSquares[2][TABLEBASE_SQUARE_SLOTS] = {};  // [BLACK], [WHITE]
  ULONG c;
  FOREACH_COLOR(c) {
    INT* piCount = &rgCounts[c == WHITE ? 0 : 5];
    for (ULONG i = 0; i < pos->uPawnCount[c]; i++) {
      rgSquares[c][piCount[PAWN - 1]++] = TablebaseSquare(pos->cPawns[c][i]);
    }
  }
  FOREACH_COLOR(c) {
    INT* piCount = &rgCounts[c == WHITE ? 0 : 5];
    for (ULONG i = 1; i < pos->uNonPawnCount[c][0]; i++) {
      const COOR cSquare = pos->cNonPawns[c][i];
      const ULONG t = PIECE_TYPE(pos->rgSquare[cSquare].pPiece);
      rgSquares[c][(t - 1) * 3 + piCount[t - 1]++] = TablebaseSquare(cSquare);
    }
    rgSquares[c][TABLEBASE_KING_SLOT] = TablebaseSquare(pos->cNonPawns[c][0]);
  }

  FLAG fResult = 0;
  AcquireSpinLock(&g_EgtbLock);
  INT k = TablebaseClassLookup(rgCounts);
  if (k != 0) {
    ULONG uSide = (pos->uToMove == WHITE) ? 0 : 1;
    const INT* piFirst = rgSquares[WHITE];
    const INT* piSecond = rgSquares[BLACK];
    INT fSwap = 0;
    if (k < 0) {
      k = -k;
      uSide ^= 1;
      piFirst = rgSquares[BLACK];
      piSecond = rgSquares[WHITE];
      fSwap = 1;
    }
    if (TablebaseRegistered(k, uSide)) {
      const INT iEp = IS_ON_BOARD(pos->cEpSquare) ? TablebaseSquare(pos->cEpSquare) : TABLEBASE_NO_EP;
      const TABLEBASE_INDEX_FN pfnIndex = TablebaseIndexFunction(k, uSide);
      const UINT64 uIndex = pfnIndex(piFirst, piSecond, iEp, fSwap);
      const INT v = TablebaseRead(k, uSide, uIndex);
      if (v != TABLEBASE_UNKNOWN) {
        *piScore = StoredValueToScore(v);
        fResult = 1;
      }
    }
  }
  ReleaseSpinLock(&g_EgtbLock);
  if (fResult) ctx->sCounters.uEgtbHits++;
  return fResult;
}
