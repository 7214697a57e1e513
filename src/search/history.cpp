// The history table and the cut-off statistics under the history lock, and
// the killer update rules.
#include "search/history.h"

#include "board/context.h"
#include "platform/spinlock_guard.h"

// Gathers which moves caused cut-offs, so that move ordering can favour them. A cut-off enters
// through UpdateDynamicMoveOrdering, which rewards the move and marks down the quiet moves listed
// before it. History and statistics are shared and changed under one spin lock, while killers live
// in the searcher's own context.
ULONG g_History[14][128];
ULONG g_MoveCutoffStats[CUTOFF_STATS_ENTRIES];
ULONG g_HistoryLock;

namespace {

constexpr ULONG HISTORY_COLUMNS = 120;
constexpr ULONG HISTORY_TOP_BITS = 0xFF000000u;
constexpr ULONG STATS_MAX = 65535;

// Relaxed atomic access keeps single words whole for a reader without the lock; a load followed by
// a store still needs it.
inline std::atomic_ref<ULONG> Word(ULONG& u) { return std::atomic_ref<ULONG>(u); }
inline ULONG Load(ULONG& u) { return Word(u).load(std::memory_order_relaxed); }
inline void Store(ULONG& u, ULONG v) { Word(u).store(v, std::memory_order_relaxed); }

// The caller holds the history lock.
void ShiftHistory(ULONG uBits) {
  for (auto& row : g_History) {
    for (ULONG c = 0; c < HISTORY_COLUMNS; c++) Store(row[c], Load(row[c]) >> uBits);
  }
}

inline ULONG Stats(ULONG uCutoffs, ULONG uTries) { return (uTries << 16) | uCutoffs; }

// One more try, and a cut-off when fCutoff; both halved first when either
// would pass 16 bits.  The caller holds the history lock.
void CountTry(MOVE mv, bool fCutoff) {
  ULONG& w = g_MoveCutoffStats[CUTOFF_STATS_INDEX(mv)];
  ULONG uCutoffs = Load(w) & 0xFFFFu;
  ULONG uTries = Load(w) >> 16;
  // Halving both keeps their ratio: 40001 cut-offs in 65535 tries become 20000 in 32767 before the
  // new try is added.
  if ((fCutoff && uCutoffs == STATS_MAX) || uTries == STATS_MAX) {
    uCutoffs >>= 1;
    uTries >>= 1;
  }
  if (fCutoff) uCutoffs++;
  uTries++;
  Store(w, Stats(uCutoffs, uTries));
}

}  // namespace

FLAG InitializeHistory() {
  g_HistoryLock = 0;
  ClearHistory();
  return 1;
}

void ClearHistory() {
  SPIN_LOCK_GUARD guard(&g_HistoryLock);
  for (auto& row : g_History) {
    for (ULONG& u : row) Store(u, 0);
  }
  // Starting at one cut-off in one try keeps the divisor from being zero.
  for (ULONG& w : g_MoveCutoffStats) Store(w, Stats(1, 1));
}

void AgeHistory() {
  SPIN_LOCK_GUARD guard(&g_HistoryLock);
  ShiftHistory(1);
}

void HistoryIncrement(INT iDepth, MOVE mv) {
  const ULONG uPlies = static_cast<ULONG>(iDepth / ONE_PLY + 1);
  const ULONG uAmount = uPlies * uPlies;
  SPIN_LOCK_GUARD guard(&g_HistoryLock);
  ULONG& u = g_History[mv.pMoved][mv.cTo];
  Store(u, Load(u) + uAmount);
  while (Load(u) & HISTORY_TOP_BITS) ShiftHistory(4);
  // Cut-offs at three plies or less raise the history only.
  if (iDepth > 3 * ONE_PLY) CountTry(mv, true);
}

void HistoryDecrement(INT iDepth, MOVE mv) {
  const ULONG uAmount = static_cast<ULONG>(iDepth / 256 + 1);
  SPIN_LOCK_GUARD guard(&g_HistoryLock);
  ULONG& u = g_History[mv.pMoved][mv.cTo];
  const ULONG uOld = Load(u);
  // Stops at zero, since the unsigned counter would otherwise wrap to a huge value.
  Store(u, uOld > uAmount ? uOld - uAmount : 0);
  CountTry(mv, false);
}

void RecordKillerMove(SEARCHER_THREAD_CONTEXT* ctx, ULONG uPly, MOVE mv, INT iScore) {
  if (IS_ESCAPING_CHECK(mv)) {
    // Answers to check have their own rows, in the second half of the table.
    MOVE* row = ctx->mvKiller[uPly + MAX_PLY_PER_SEARCH];
    if (!IS_SAME_MOVE(mv, row[0])) {
      row[1] = row[0];
      row[0] = mv;
    }
    return;
  }
  MOVE k = mv;
  if (iScore >= INFINITY_SCORE - 200) k.uMove |= MOVE_FLAG_KILLERMATE;
  MOVE* row = ctx->mvKiller[uPly];
  if (!IS_SAME_MOVE(k, row[0])) {
    // While no killer is known, the second place goes to the ply's null-move refutation.
    row[1] = row[0].uMove == 0 ? ctx->mvNullmoveRefutations[uPly] : row[0];
    row[0] = k;
  }
}

void UpdateDynamicMoveOrdering(SEARCHER_THREAD_CONTEXT* ctx, INT iDepth, INT iScore, MOVE mv,
                               ULONG uListPositionAfter) {
  const ULONG uPly = ctx->uPly;
  if (!IS_CAPTURE_OR_PROMOTION(mv)) {
    RecordKillerMove(ctx, uPly, mv, iScore);
    HistoryIncrement(iDepth, mv);
  }
  if (uListPositionAfter == 0) return;
  const MOVE_STACK& stack = ctx->sMoveStack;
  // The position is one past the cut-off move: with a list beginning at 40 and a position of 43,
  // moves 40 and 41 are marked down and 42 is spared.
  for (ULONG u = stack.uBegin[uPly]; u + 1 < uListPositionAfter; u++) {
    const MOVE m = stack.mvf[u].mv;
    if (!IS_CAPTURE_OR_PROMOTION(m)) HistoryDecrement(iDepth, m);
  }
}

ULONG HistorySuccessRate(MOVE mv) {
  const CUTOFF_STATS s = ReadCutoffStats(mv);
  return s.uTries == 0 ? 0 : s.uCutoffs * 100 / s.uTries;
}
