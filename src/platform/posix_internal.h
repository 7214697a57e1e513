// State shared by the files of the platform layer (and read by its tests).
// Nothing outside src/platform and tests/platform includes this header.
#pragma once

#include <pthread.h>

#include <mutex>

#include "platform/posix.h"

// The global lock: guards the semaphore table and the thread list, nothing
// else.  Recursive, so a holder may enter it again.
extern std::recursive_mutex g_SystemLock;

// The record of a thread that the layer started.  Allocated zero-filled and
// never freed: the threads are detached and nothing waits for them.
struct THREAD_ENTRY {
  LIST_ENTRY sLinks;          // place in g_ThreadList
  ULONG uThreadIdCopy;        // copy of uThreadId, set once the thread is recorded
  ULONG uThreadId;            // the layer's id of the thread (1, 2, 3, ...)
  void* pArgument;
  THREAD_ENTRYPOINT pfnEntry;
  pthread_t hThread;
};
extern LIST_ENTRY g_ThreadList;

// What start-up learns about the machine.  Nothing in the engine depends on
// it; it is kept for diagnostics.
struct SYSTEM_INFORMATION {
  FLAG fFilled;
  ULONG uProcessors;     // processors online
  UINT64 uTotalMemory;   // bytes of physical memory
};
extern SYSTEM_INFORMATION g_SystemInformation;

// The process's umask, read at start-up (022 until then): the bits that a
// file made now would not get.
extern unsigned g_uFileCreationMask;

// The time-stamp source: 0 not chosen yet, 1 the monotonic nanosecond clock,
// 2 the millisecond fallback; g_dTimerScale is seconds per tick.
extern ULONG g_uTimerKind;
extern double g_dTimerScale;
void _SystemChooseTimeSource();

// Start-up parts kept in their own files.
void _SystemClearSemaphoreTable();
void _SystemPopulateSystemInformationBuffer();

// The paths added with SystemAddExitPath: removed and forgotten by the
// orderly exit; a forked child drops the signal handlers that would remove
// them, since they are its parent's to remove.
void _SystemRemoveExitPaths();
void _SystemDropExitSignalHandlers();
