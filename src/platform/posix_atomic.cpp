// The engine's two atomic operations and the spin lock built on them.

#include <atomic>

#include "platform/posix.h"

ULONG CompareAndSwap(ULONG* pWord, ULONG uNew, ULONG uComparand) {
  ULONG uOld = uComparand;
  // On failure compare_exchange stores the value found into uOld; on success
  // that value was the comparand.  Either way uOld is the old value.
  std::atomic_ref<ULONG>(*pWord).compare_exchange_strong(uOld, uNew, std::memory_order_seq_cst);
  return uOld;
}

ULONG AtomicIncrement(ULONG* pWord) {
  return std::atomic_ref<ULONG>(*pWord).fetch_add(1, std::memory_order_seq_cst) + 1;
}

// A plain busy-wait on the word: every try is one compare-exchange, with no
// pause, yield or back-off in between.
ULONG AcquireSpinLock(ULONG* pLock) {
  ULONG uFailedTries = 0;
  while (CompareAndSwap(pLock, 1, 0) != 0) {
    ++uFailedTries;
  }
  return uFailedTries;
}

void ReleaseSpinLock(ULONG* pLock) {
  CompareAndSwap(pLock, 0, 1);
}
