// The one way out of the process.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/posix_internal.h"

namespace {

std::atomic<bool> g_fExiting{false};
thread_local bool t_fExiting = false;

void FlushEverything() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (std::FILE* pLog = g_pLogFile) {
    std::fflush(pLog);
  }
}

}  // namespace

void SystemExitProcess(int iStatus) {
  _SystemRemoveExitPaths();
  FlushEverything();
  if (t_fExiting) {
    // Called again from inside exit() on this thread (an exit handler):
    // a second exit() would be undefined, so leave at once.
    _exit(iStatus);
  }
  t_fExiting = true;
  if (g_fExiting.exchange(true)) {
    // Another thread is already ending the process; it takes this one too.
    for (;;) {
      pause();
    }
  }
  std::exit(iStatus);
}
