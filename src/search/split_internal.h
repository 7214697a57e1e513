// What the split-point code and the helper threads share beyond split.h.
#pragma once

#include <atomic>

#include "search/split.h"

// uNumThreadsHere, read with the given ordering.
ULONG SplitThreadCount(const SPLIT_INFO* pSplit, std::memory_order order);
// fTerminate, a relaxed load: a late view only delays the reaction.
bool SplitTerminated(const SPLIT_INFO* pSplit);
// One step of a busy-wait loop, uSpin the step's number in the loop: a
// pause hint to the processor, and every SPINS_PER_YIELD steps the
// processor is offered to other runnable threads (no sleep: with nothing
// else to run the thread goes on at once).
constexpr ULONG SPINS_PER_YIELD = 64;
void CpuRelax(ULONG uSpin);
