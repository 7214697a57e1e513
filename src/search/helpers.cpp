// The helper threads: start-up, the idle loop, joining a split point by
// rebuilding its node, the busy-time statistics and shutdown.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#include "board/move.h"
#include "board/options.h"
#include "platform/posix.h"
#include "search/split.h"
#include "search/split_internal.h"

ULONG g_uNumHelperThreads = 0;
HELPER_THREAD* g_pHelperThreads = nullptr;

namespace {

// Polls between two entries of the idle time into the statistics.
constexpr ULONG IDLE_POLLS_PER_PERIOD = 1000;

// Set by CleanupHelperThreads: the helpers end as on the exit flag.
std::atomic<ULONG> g_fEndHelpers{0};

bool HelpersMustEnd() {
  return g_fExit.load(std::memory_order_relaxed) != 0 || g_fEndHelpers.load(std::memory_order_relaxed) != 0;
}

ULONG HelperThreadEntry(void* pArgument) {
  return HelperThreadLoop(static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(pArgument)));
}

std::atomic_ref<INT> SplitIndexOf(HELPER_THREAD* pHelper) { return std::atomic_ref<INT>(pHelper->iSplitIndex); }

void AddCycles(UINT64* pCounter, UINT64 uCycles) {
  std::atomic_ref<UINT64>(*pCounter).fetch_add(uCycles, std::memory_order_relaxed);
}

// An idle helper that has seen the exit flag leaves the pool under the
// split lock, so that no master can recruit it in the same moment and then
// wait for it forever.  False when a master was quicker: the helper then
// works first.
bool LeavePool(HELPER_THREAD* pHelper) {
  AcquireSpinLock(&g_SplitLock);
  const bool fIdle = SplitIndexOf(pHelper).load(std::memory_order_relaxed) == HELPER_IDLE;
  if (fIdle) SplitIndexOf(pHelper).store(HELPER_ENDING, std::memory_order_relaxed);
  ReleaseSpinLock(&g_SplitLock);
  return fIdle;
}

}  // namespace

// ---------------------------------------------------------------- start-up

FLAG InitializeParallelSearch() {
  const ULONG uThreads = g_Options.uSearcherThreads;
  if (uThreads < 2) return 0;

  g_SplitLock = 0;
  std::memset(static_cast<void*>(g_SplitInfo), 0, sizeof(g_SplitInfo));
  g_fEndHelpers.store(0, std::memory_order_relaxed);
  g_uNumHelperThreads = uThreads - 1;
  g_pHelperThreads = static_cast<HELPER_THREAD*>(SystemAllocateMemory(sizeof(HELPER_THREAD) * g_uNumHelperThreads));
  for (ULONG u = 0; u < g_uNumHelperThreads; u++) {
    g_pHelperThreads[u].iSplitIndex = HELPER_IDLE;
  }
  // Counted before they start: a helper is idle from its first poll on.
  g_uNumIdleHelpers.store(g_uNumHelperThreads, std::memory_order_relaxed);
  for (ULONG u = 0; u < g_uNumHelperThreads; u++) {
    HELPER_THREAD* pHelper = &g_pHelperThreads[u];
    if (!SystemCreateThread(HelperThreadEntry, reinterpret_cast<void*>(static_cast<std::uintptr_t>(u)),
                            &pHelper->uThreadId)) {
      Panic(3, 0, "creating a thread", 0, 0, "split", 356);
    }
  }
  return 1;
}

// ---------------------------------------------------------------- one helper

void LoadSplitNode(SEARCHER_THREAD_CONTEXT* ctx, const SPLIT_INFO* pSplit) {
  ReInitializeSearcherContext(&pSplit->sRootPosition, ctx);
  ctx->iPositional = pSplit->iPositional;
  for (ULONG u = 0; u < MAX_PLY_PER_SEARCH && pSplit->mvPathToHere[u].uMove != SPLIT_PATH_END; u++) {
    const MOVE mv = pSplit->mvPathToHere[u];
    if (!MakeMove(ctx, mv)) {
      Panic(1, &ctx->sPosition, mv.uMove, pSplit, u, "split", 219);
    }
  }

  // The node as its master's search entered it: a main-search node with
  // an empty variation and its moves as the ply's list.
  const ULONG uPly = ctx->uPly;
  PLY_INFO* pPly = &ctx->rgPlyInfo[uPly];
  pPly->fInCheck = uPly > 0 && IS_CHECKING_MOVE(ctx->rgPlyInfo[uPly - 1].mv);
  pPly->fInQsearch = 0;
  pPly->iExtend = 0;
  pPly->mvBest.uMove = 0;
  pPly->mvPv[uPly].uMove = 0;

  MOVE_STACK* pStack = &ctx->sMoveStack;
  pStack->uBegin[uPly] = 0;
  pStack->uEnd[uPly] = pSplit->uNumMoves;
  if (uPly + 1 < MAX_PLY_PER_SEARCH) pStack->uBegin[uPly + 1] = pSplit->uNumMoves;
  std::memcpy(pStack->mvf, pSplit->mvf, pSplit->uNumMoves * sizeof(MOVE_STACK_ENTRY));
}

ULONG HelperThreadLoop(ULONG uIndex) {
  HELPER_THREAD* pHelper = &g_pHelperThreads[uIndex];
  SEARCHER_THREAD_CONTEXT* ctx = &pHelper->sContext;
  PrepareSearcherContext(nullptr, ctx);
  ctx->uThreadNumber = uIndex + 1;

  UINT64 uPeriodStart = ReadTimeStampCounter();
  ULONG uPolls = 0;
  for (;;) {
    const INT iSplit = SplitIndexOf(pHelper).load(std::memory_order_acquire);
    if (iSplit == HELPER_IDLE) {
      if (++uPolls > IDLE_POLLS_PER_PERIOD) {
        const UINT64 uNow = ReadTimeStampCounter();
        AcquireSpinLock(&g_SplitLock);
        AddCycles(&pHelper->uIdleCycles, uNow - uPeriodStart);
        ReleaseSpinLock(&g_SplitLock);
        uPolls = 0;
        uPeriodStart = uNow;
      }
      if (HelpersMustEnd() && LeavePool(pHelper)) break;
      CpuRelax(uPolls);
      continue;
    }

    SPLIT_INFO* pSplit = &g_SplitInfo[iSplit];
    LoadSplitNode(ctx, pSplit);
    ctx->pSplitInfo[0] = pSplit;
    SearchAtSplitPoint(ctx, static_cast<ULONG>(iSplit));
    ctx->pSplitInfo[0] = nullptr;

    AcquireSpinLock(&g_SplitLock);
    SplitIndexOf(pHelper).store(HELPER_IDLE, std::memory_order_relaxed);
    g_uNumIdleHelpers.fetch_add(1, std::memory_order_relaxed);
    ReleaseSpinLock(&g_SplitLock);
    const UINT64 uNow = ReadTimeStampCounter();
    AddCycles(&pHelper->uBusyCycles, uNow - uPeriodStart);
    uPolls = 0;
    uPeriodStart = uNow;
  }

  Trace("HELPER THREAD: thread terminating.\n");
  std::atomic_ref<FLAG>(pHelper->fEnded).store(1, std::memory_order_release);
  return 0;
}

// ---------------------------------------------------------------- statistics

void ClearHelperCounters() {
  AcquireSpinLock(&g_SplitLock);
  for (ULONG u = 0; u < g_uNumHelperThreads; u++) {
    std::atomic_ref<UINT64>(g_pHelperThreads[u].uIdleCycles).store(0, std::memory_order_relaxed);
    std::atomic_ref<UINT64>(g_pHelperThreads[u].uBusyCycles).store(0, std::memory_order_relaxed);
  }
  ReleaseSpinLock(&g_SplitLock);
}

void PrintHelperBusy() {
  for (ULONG u = 0; u < g_uNumHelperThreads; u++) {
    const double dIdle = static_cast<double>(
        std::atomic_ref<UINT64>(g_pHelperThreads[u].uIdleCycles).load(std::memory_order_relaxed));
    const double dBusy = static_cast<double>(
        std::atomic_ref<UINT64>(g_pHelperThreads[u].uBusyCycles).load(std::memory_order_relaxed));
    // Right after the counters were cleared nothing has been measured:
    // that reads as not busy.
    const double dTotal = dIdle + dBusy;
    Trace("Helper thread %u: %5.2f percent busy.\n", u, dTotal > 0.0 ? 100.0 * dBusy / dTotal : 0.0);
  }
}

// ---------------------------------------------------------------- shutdown

FLAG CleanupHelperThreads() {
  if (g_pHelperThreads != nullptr) {
    g_fEndHelpers.store(1, std::memory_order_relaxed);
    for (ULONG u = 0; u < g_uNumHelperThreads; u++) {
      while (std::atomic_ref<FLAG>(g_pHelperThreads[u].fEnded).load(std::memory_order_acquire) == 0) {
        std::this_thread::yield();
      }
    }
    SystemFreeMemory(g_pHelperThreads);
    g_pHelperThreads = nullptr;
  }
  g_uNumHelperThreads = 0;
  g_uNumIdleHelpers.store(0, std::memory_order_relaxed);
  g_fEndHelpers.store(0, std::memory_order_relaxed);
  return 1;
}
