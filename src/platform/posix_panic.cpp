// The fatal-error report.

#include <unistd.h>

#include <atomic>

#include "platform/posix.h"

namespace {

std::atomic<PANIC_BANNER_HOOK> g_pfnPanicBanner{nullptr};
std::atomic<PANIC_DUMP_HOOK> g_pfnPanicDump{nullptr};
std::atomic<bool> g_fPanicking{false};
thread_local bool t_fInPanic = false;

}  // namespace

void SystemSetPanicHooks(PANIC_BANNER_HOOK pfnBanner, PANIC_DUMP_HOOK pfnDump) {
  g_pfnPanicBanner.store(pfnBanner);
  g_pfnPanicDump.store(pfnDump);
}

void Panic(ULONG uCode, PANIC_VALUE v1, PANIC_VALUE v2, PANIC_VALUE v3, PANIC_VALUE v4,
           const char* szModule, ULONG uLine) {
  if (t_fInPanic) {
    // A hook of this very report failed: the report cannot be finished, and
    // starting it again would never end.
    SystemExitProcess(-1);
  }
  t_fInPanic = true;
  if (g_fPanicking.exchange(true)) {
    // Another thread is already reporting; its exit ends this thread too.
    for (;;) {
      pause();
    }
  }

  TraceError("Vantrel PANIC 0x%x (%p, %p, %p, %p)\nLocation: %s at line %u\n\n", uCode,
             reinterpret_cast<void*>(v1.u), reinterpret_cast<void*>(v2.u),
             reinterpret_cast<void*>(v3.u), reinterpret_cast<void*>(v4.u), TextOrNull(szModule),
             uLine);
  if (PANIC_BANNER_HOOK pfnBanner = g_pfnPanicBanner.load()) {
    pfnBanner();
  }
  TraceError("----------------------------------------------------------------\n");
  switch (uCode) {
    case 1:
    case 6:
      if (PANIC_DUMP_HOOK pfnDump = g_pfnPanicDump.load()) {
        pfnDump(v1.u, v2.u);
      }
      break;
    case 11:
      TraceError("%s\n", TextOrNull(reinterpret_cast<const char*>(v2.u)));
      break;
    default:
      break;
  }
  SystemExitProcess(-1);
}
