// Thread creation and the short sleep.

#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/posix_internal.h"

namespace {

// Search threads recurse deeply; give them room well beyond the 1 MB minimum.
constexpr std::size_t kThreadStackSize = 4u << 20;

ULONG g_uLastThreadId = 0;  // under g_SystemLock

void* ThreadTrampoline(void* pRecord) {
  THREAD_ENTRY* pThread = static_cast<THREAD_ENTRY*>(pRecord);
  // The creator holds the global lock until it has recorded this thread and
  // stored its id; wait for that before starting the work.
  {
    std::lock_guard<std::recursive_mutex> lock(g_SystemLock);
  }
  ULONG uResult = pThread->pfnEntry(pThread->pArgument);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(uResult));
}

}  // namespace

FLAG SystemCreateThread(THREAD_ENTRYPOINT pfnEntry, void* pArgument, ULONG* puThreadId) {
  // A record that cannot be had is the caller's to handle, not a panic.
  THREAD_ENTRY* pThread = static_cast<THREAD_ENTRY*>(std::calloc(1, sizeof(THREAD_ENTRY)));
  if (pThread == nullptr) {
    *puThreadId = 0;
    return 0;
  }

  std::lock_guard<std::recursive_mutex> lock(g_SystemLock);
  pThread->pfnEntry = pfnEntry;
  pThread->pArgument = pArgument;
  pThread->uThreadId = ++g_uLastThreadId;

  pthread_attr_t attr;
  bool fCreated = false;
  if (pthread_attr_init(&attr) == 0) {
    if (pthread_attr_setstacksize(&attr, kThreadStackSize) == 0 &&
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0) {
      fCreated = pthread_create(&pThread->hThread, &attr, ThreadTrampoline, pThread) == 0;
    }
    pthread_attr_destroy(&attr);
  }
  if (!fCreated) {
    std::free(pThread);
    *puThreadId = 0;
    return 0;
  }

  pThread->uThreadIdCopy = pThread->uThreadId;
  *puThreadId = pThread->uThreadId;
  InsertHeadList(&g_ThreadList, &pThread->sLinks);
  return 1;
}

void SystemShortSleep() {
  struct timespec ts = {0, 100 * 1000 * 1000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
