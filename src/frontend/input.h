// The input system: an input thread reads standard input and queues its
// lines, cut at semicolons outside double quotes; the main thread takes them
// off the queue when idle and peeks at them while it searches.  In batch mode
// there is no thread and the queue is filled once from --command.
#pragma once

#include <atomic>
#include <cstddef>

#include "board/options.h"
#include "platform/posix.h"
#include "platform/types.h"

// One queued command text.
struct INPUT_EVENT {
  LIST_ENTRY sLinks;
  char* szText;  // heap copy, owned by the event until it is dequeued
};

// The number of queued events; all bits set once the input thread has ended
// on a quit.  Read without the lock only to compare with 0.
extern ULONG PendingInputEvents;

// 1 once the input thread has ended (end of file, read error or quit): no
// more lines will come from standard input.
extern std::atomic<ULONG> g_fInputClosed;

// The longest input line taken, newline included; a longer one is refused
// whole with one error line.
constexpr std::size_t INPUT_LINE_LIMIT = 65536;

// Slot of the queue's semaphore, -1 when there is none.
extern INT g_iInputSemaphore;

// Starts the input thread (after the common set-up).  Its id, or -1 when it
// cannot be started.
INT StartInputThread();

// Batch mode: the common set-up without a thread; needs an initial command.
void InitInputSystemInBatchMode();

// Set-up shared by both modes: unbuffered streams, semaphore, empty queue,
// and the initial --command text queued.
void _InitInputSystemCommonCode();

// The input thread's body.
ULONG InputThreadLoop(void* pArgument);

// Cuts a line into pieces at semicolons outside double quotes and queues
// them in order; a piece that starts (after blanks) with "quit" in any case
// raises g_fExit and the rest of the line is dropped.
void QueueInputLine(const char* szText);

// The next non-empty command text, waiting for it (heap; the caller frees
// it).  NULL once g_fExit is set; at the end of standard input with nothing
// left queued it raises g_fExit itself.
char* ReadInputLine();

// The first queued text taken off the queue (heap, caller frees), or NULL.
char* DequeueInputLine();

// A heap copy of the first queued text (the event stays queued), or NULL.
char* PeekNextInputLine();

ULONG NumberOfPendingInputEvents();
