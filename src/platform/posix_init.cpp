// Start-up of the platform layer.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_internal.h"

std::recursive_mutex g_SystemLock;
LIST_ENTRY g_ThreadList = {&g_ThreadList, &g_ThreadList};
SYSTEM_INFORMATION g_SystemInformation;
unsigned g_uFileCreationMask = 022;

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
  // Nor may a file-size limit: a write past it fails as on a full disk, and
  // the writer cleans up after itself.
  signal(SIGXFSZ, SIG_IGN);

  // The mask can only be read by setting it; start-up runs before any other
  // thread, so no file is made while it is 0.
  const mode_t uMask = umask(0);
  umask(uMask);
  g_uFileCreationMask = static_cast<unsigned>(uMask);

  _SystemChooseTimeSource();
  {
    std::lock_guard<std::recursive_mutex> lock(g_SystemLock);
    InitializeListHead(&g_ThreadList);
  }
  return 1;
}
