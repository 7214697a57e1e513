// Start-up of the platform layer.

#include <signal.h>
#include <unistd.h>

#include "platform/posix_internal.h"

std::recursive_mutex g_SystemLock;
LIST_ENTRY g_ThreadList = {&g_ThreadList, &g_ThreadList};
SYSTEM_INFORMATION g_SystemInformation;

void _SystemPopulateSystemInformationBuffer() {
  long lProcessors = sysconf(_SC_NPROCESSORS_ONLN);
  long lPages = sysconf(_SC_PHYS_PAGES);
  long lPageSize = sysconf(_SC_PAGE_SIZE);
  g_SystemInformation.uProcessors = lProcessors > 0 ? static_cast<ULONG>(lProcessors) : 1;
  g_SystemInformation.uTotalMemory =
      (lPages > 0 && lPageSize > 0) ? static_cast<UINT64>(lPages) * static_cast<UINT64>(lPageSize) : 0;
  g_SystemInformation.fFilled = 1;
}

FLAG SystemDependentInitialization() {
  // The global lock is a static std::recursive_mutex: it exists before main
  // runs and its construction cannot fail, so there is no failure to report.
  _SystemClearSemaphoreTable();
  _SystemPopulateSystemInformationBuffer();

  // An interface that closes our pipe must not kill the engine in the middle
  // of a write; the write just fails instead.
  signal(SIGPIPE, SIG_IGN);

  _SystemChooseTimeSource();
  {
    std::lock_guard<std::recursive_mutex> lock(g_SystemLock);
    InitializeListHead(&g_ThreadList);
  }
  return 1;
}
