// Paths removed on the way out: at the orderly exit, and on SIGTERM and
// SIGHUP.  A signal handler may only do async-signal-safe work, so the paths
// are copied into plain buffers when they are added, and the handler does
// nothing but unlink, rmdir and re-raise.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <mutex>

#include "platform/posix_internal.h"

namespace {

constexpr std::size_t MAX_EXIT_PATHS = 1024;
constexpr int EXIT_SIGNALS[] = {SIGTERM, SIGHUP};

struct EXIT_PATH {
  char* szPath;  // null: a free slot
  FLAG fDirectory;
};

// Guarded by g_ExitPathsLock.
EXIT_PATH g_rgExitPaths[MAX_EXIT_PATHS];
std::atomic_flag g_ExitPathsLock = ATOMIC_FLAG_INIT;

std::once_flag g_HandlersOnce;
std::atomic<bool> g_rgfHandlerInstalled[sizeof(EXIT_SIGNALS) / sizeof(EXIT_SIGNALS[0])];

void BlockExitSignals(sigset_t* pOld) {
  sigset_t s;
  sigemptyset(&s);
  for (const int iSignal : EXIT_SIGNALS) sigaddset(&s, iSignal);
  pthread_sigmask(SIG_BLOCK, &s, pOld);
}

void SpinForTable() {
  while (g_ExitPathsLock.test_and_set(std::memory_order_acquire)) {
  }
}

// Holds the table with the exit signals blocked in this thread: their
// handler takes the lock too, and must never wait for its own thread.
class ExitPathsGuard {
 public:
  ExitPathsGuard() {
    BlockExitSignals(&m_old);
    SpinForTable();
  }
  ~ExitPathsGuard() {
    g_ExitPathsLock.clear(std::memory_order_release);
    pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
  }
  ExitPathsGuard(const ExitPathsGuard&) = delete;
  ExitPathsGuard& operator=(const ExitPathsGuard&) = delete;

 private:
  sigset_t m_old;
};

// Async-signal-safe: the files first, so that the directories are empty
// when their turn comes.
void RemoveTablePaths() {
  for (const bool fDirectories : {false, true}) {
    for (const EXIT_PATH& e : g_rgExitPaths) {
      if (e.szPath == nullptr || (e.fDirectory != 0) != fDirectories) continue;
      if (fDirectories) {
        rmdir(e.szPath);
      } else {
        unlink(e.szPath);
      }
    }
  }
}

void OnExitSignal(int iSignal) {
  const int iErrno = errno;
  // Whoever else holds the table is another thread, and only for a moment.
  // The lock is kept: nothing is to change the table any more.
  SpinForTable();
  RemoveTablePaths();
  signal(iSignal, SIG_DFL);
  // Delivered once this handler returns, with the signal's own action, so
  // that the process still ends as killed by it.
  raise(iSignal);
  errno = iErrno;
}

void InstallHandlers() {
  for (std::size_t i = 0; i < sizeof(EXIT_SIGNALS) / sizeof(EXIT_SIGNALS[0]); i++) {
    struct sigaction old {};
    if (sigaction(EXIT_SIGNALS[i], nullptr, &old) != 0) continue;
    // A signal that whoever started the process told it to ignore (nohup)
    // stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = OnExitSignal;
    // Both signals blocked in the handler: one arriving on the thread that
    // runs the other's handler would wait for the lock for ever.
    sigemptyset(&sa.sa_mask);
    for (const int iSignal : EXIT_SIGNALS) sigaddset(&sa.sa_mask, iSignal);
    sa.sa_flags = SA_RESTART;
    if (sigaction(EXIT_SIGNALS[i], &sa, nullptr) == 0) g_rgfHandlerInstalled[i].store(true);
  }
}

}  // namespace

INT SystemAddExitPath(const char* szPath, FLAG fDirectory) {
  if (szPath == nullptr || szPath[0] == '\0') return -1;
  std::call_once(g_HandlersOnce, InstallHandlers);
  char* szCopy = SystemStrDup(szPath);
  INT iSlot = -1;
  {
    ExitPathsGuard guard;
    for (std::size_t i = 0; i < MAX_EXIT_PATHS; i++) {
      if (g_rgExitPaths[i].szPath == nullptr) {
        g_rgExitPaths[i] = {szCopy, fDirectory};
        iSlot = static_cast<INT>(i);
        break;
      }
    }
  }
  if (iSlot < 0) SystemFreeMemory(szCopy);
  return iSlot;
}

void SystemRemoveExitPath(INT iSlot) {
  if (iSlot < 0 || static_cast<std::size_t>(iSlot) >= MAX_EXIT_PATHS) return;
  char* szPath = nullptr;
  {
    ExitPathsGuard guard;
    EXIT_PATH& e = g_rgExitPaths[iSlot];
    szPath = e.szPath;
    if (szPath != nullptr) {
      if (e.fDirectory) {
        rmdir(szPath);
      } else {
        unlink(szPath);
      }
    }
    e = {nullptr, 0};
  }
  SystemFreeMemoryIfSet(szPath);
}

void _SystemRemoveExitPaths() {
  ExitPathsGuard guard;
  RemoveTablePaths();
  for (EXIT_PATH& e : g_rgExitPaths) {
    SystemFreeMemoryIfSet(e.szPath);
    e = {nullptr, 0};
  }
}

void _SystemDropExitSignalHandlers() {
  for (std::size_t i = 0; i < sizeof(EXIT_SIGNALS) / sizeof(EXIT_SIGNALS[0]); i++) {
    if (g_rgfHandlerInstalled[i].load()) signal(EXIT_SIGNALS[i], SIG_DFL);
  }
}
