// A table of eight binary semaphores, named by slot number (-1: none).
// Each is a flag under a mutex with a condition variable, so that a release
// of a semaphore that is already signalled changes nothing.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>

#include "platform/posix_internal.h"

namespace {

struct SEMAPHORE {
  std::mutex mLock;
  std::condition_variable cvSignalled;
  bool fSignalled = true;  // created signalled: initial count 1, maximum 1
};

constexpr INT kSemaphoreSlots = 8;

// Shared ownership lets a waiter that fetched a semaphore keep it alive even
// if its slot is deleted while it waits.
std::shared_ptr<SEMAPHORE> g_Semaphores[kSemaphoreSlots];

// The semaphore of a slot, or null for an invalid or empty slot.  The
// caller holds g_SystemLock.
std::shared_ptr<SEMAPHORE> SlotSemaphore(INT iSlot) {
  if (iSlot < 0 || iSlot >= kSemaphoreSlots) {
    return nullptr;
  }
  return g_Semaphores[iSlot];
}

}  // namespace

void _SystemClearSemaphoreTable() {
  std::lock_guard<std::recursive_mutex> lock(g_SystemLock);
  for (auto& pSemaphore : g_Semaphores) {
    pSemaphore.reset();
  }
}

INT SystemCreateSemaphore() {
  std::lock_guard<std::recursive_mutex> lock(g_SystemLock);
  for (INT i = 0; i < kSemaphoreSlots; i++) {
    if (!g_Semaphores[i]) {
      SEMAPHORE* pSemaphore = new (std::nothrow) SEMAPHORE;
      if (pSemaphore == nullptr) {
        return -1;
      }
      g_Semaphores[i].reset(pSemaphore);
      return i;
    }
  }
  return -1;
}

void SystemObtainSemaphoreResource(INT iSlot) {
  std::shared_ptr<SEMAPHORE> pSemaphore;
  {
    std::lock_guard<std::recursive_mutex> lock(g_SystemLock);
    pSemaphore = SlotSemaphore(iSlot);
  }
  if (!pSemaphore) {
    return;
  }
  // The wait happens outside the global lock.
  std::unique_lock<std::mutex> lock(pSemaphore->mLock);
  pSemaphore->cvSignalled.wait(lock, [&] { return pSemaphore->fSignalled; });
  pSemaphore->fSignalled = false;
}

void SystemReleaseSemaphoreResource(INT iSlot) {
  std::lock_guard<std::recursive_mutex> lock(g_SystemLock);
  std::shared_ptr<SEMAPHORE> pSemaphore = SlotSemaphore(iSlot);
  if (!pSemaphore) {
    return;
  }
  {
    std::lock_guard<std::mutex> semaphoreLock(pSemaphore->mLock);
    pSemaphore->fSignalled = true;
  }
  pSemaphore->cvSignalled.notify_one();
}

FLAG SystemDeleteSemaphore(INT iSlot) {
  std::lock_guard<std::recursive_mutex> lock(g_SystemLock);
  if (!SlotSemaphore(iSlot)) {
    return 0;
  }
  g_Semaphores[iSlot].reset();
  return 1;
}
