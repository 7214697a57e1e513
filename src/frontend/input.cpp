// The input queue, its semaphore, the input thread and the batch-mode set-up.
//
// The semaphore is kept signalled exactly while a reader would find
// something: a queued event, or the end of standard input.  The second case
// lets the main thread wake up once the input is gone, run what is still
// queued, and then end the engine instead of waiting forever.
#include "frontend/input.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/startup.h"

ULONG PendingInputEvents = 0;
std::atomic<ULONG> g_fInputClosed{0};
INT g_iInputSemaphore = -1;

static LIST_ENTRY g_InputQueue = {&g_InputQueue, &g_InputQueue};
static ULONG g_InputQueueLock = 0;
// What the semaphore should currently hold; changed only under the lock.
static bool g_fSemaphoreSignalled = false;

static void _SetPendingCount(ULONG u) {
  std::atomic_ref<ULONG>(PendingInputEvents).store(u, std::memory_order_relaxed);
}

// Called under the queue lock after every change of the queue or of the
// closed flag: one release or one take on each change of "something to read".
static void _SyncSemaphoreLocked() {
  bool fWanted = (PendingInputEvents != 0) || g_fInputClosed.load();
  if (fWanted == g_fSemaphoreSignalled) return;
  g_fSemaphoreSignalled = fWanted;
  if (g_iInputSemaphore < 0) return;
  if (fWanted) {
    SystemReleaseSemaphoreResource(g_iInputSemaphore);
  } else {
    // Signalled at this point (the reader always puts it back), so this
    // never blocks.
    SystemObtainSemaphoreResource(g_iInputSemaphore);
  }
}

ULONG NumberOfPendingInputEvents() {
  return std::atomic_ref<ULONG>(PendingInputEvents).load(std::memory_order_relaxed);
}

void _InitInputSystemCommonCode() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);

  g_iInputSemaphore = SystemCreateSemaphore();
  if (g_iInputSemaphore == -1) {
    TraceError("_InitInputSystemCommonCode: Failed to create input semaphore.\n");
  }

  _SetPendingCount(0);
  // New semaphores start signalled; the queue starts empty.
  SystemObtainSemaphoreResource(g_iInputSemaphore);
  g_fSemaphoreSignalled = false;
  g_fInputClosed = 0;
  InitializeListHead(&g_InputQueue);
  g_InputQueueLock = 0;

  if (g_szInitialCommand[0] != '\0') {
    Trace("INPUT SYSTEM INIT: Pushing \"%s\"\n", g_szInitialCommand);
    QueueInputLine(g_szInitialCommand);
    g_szInitialCommand[0] = '\0';
  }
}

INT StartInputThread() {
  _InitInputSystemCommonCode();
  ULONG uThreadId = 0;
  if (!SystemCreateThread(InputThreadLoop, nullptr, &uThreadId)) {
    TraceError("Failed to start input thread!\n");
    return -1;
  }
  return static_cast<INT>(uThreadId);
}

void InitInputSystemInBatchMode() {
  if (g_szInitialCommand[0] != '\0') {
    _InitInputSystemCommonCode();
  } else {
    Panic(8, "Batch mode specified with no initial command", 0, 0, 0, "input", __LINE__);
  }
}

// Reads one whole line, newline included when it has one, into *psLine.
// false at end of file or a read error with nothing read.  A line longer
// than INPUT_LINE_LIMIT is read to its end but not kept: *pfTooLong is set
// and *psLine is empty.  Standard input is unbuffered, so a read of one
// character at a time is what any reader of it costs.
static bool _ReadWholeLine(std::string* psLine, bool* pfTooLong) {
  psLine->clear();
  *pfTooLong = false;
  bool fReadAny = false;
  for (int c; (c = std::getc(stdin)) != EOF;) {
    fReadAny = true;
    if (!*pfTooLong) {
      if (psLine->size() >= INPUT_LINE_LIMIT) {
        *pfTooLong = true;
        std::string().swap(*psLine);
      } else {
        psLine->push_back(static_cast<char>(c));
      }
    }
    if (c == '\n') break;
  }
  return fReadAny;
}

ULONG InputThreadLoop(void* /*pArgument*/) {
  // A line is one command text however many reads it takes: cut into
  // reads, its tail would run as a command of its own.
  std::string sLine;
  bool fTooLong = false;
  while (!g_fExit.load()) {
    if (!_ReadWholeLine(&sLine, &fTooLong)) {
      Trace("INPUT THREAD: got end-of-file on stdin, exiting.\n");
      break;
    }
    if (fTooLong) {
      Trace("Error (input line too long): more than %u characters, ignored\n",
            static_cast<unsigned>(INPUT_LINE_LIMIT));
      continue;
    }
    QueueInputLine(sLine.c_str());
  }
  Trace("INPUT THREAD: thread terminating.\n");

  AcquireSpinLock(&g_InputQueueLock);
  if (g_fExit.load()) {
    // After a quit nothing still queued will run.  At the end of the input
    // the queued lines stay: the main thread runs them before it ends.
    while (!IsListEmpty(&g_InputQueue)) {
      INPUT_EVENT* p = reinterpret_cast<INPUT_EVENT*>(RemoveHeadList(&g_InputQueue));
      SystemFreeMemory(p->szText);
      SystemFreeMemory(p);
    }
    // All bits set: a search still running polls the queue, finds the exit
    // flag in the dispatcher and stops for the quit.
    _SetPendingCount(static_cast<ULONG>(-1));
  }
  g_fInputClosed = 1;
  _SyncSemaphoreLocked();
  ReleaseSpinLock(&g_InputQueueLock);
  return 0;
}

static bool _StartsWithQuit(const char* sz) {
  while (*sz == ' ' || *sz == '\t' || *sz == '\r' || *sz == '\n' || *sz == '\f' ||
         *sz == '\v') {
    sz++;
  }
  return strncasecmp(sz, "quit", 4) == 0;
}

void QueueInputLine(const char* szText) {
  const char* p = szText;
  for (;;) {
    // Find the end of this piece: a semicolon outside quotes, or the end.
    const char* q = p;
    bool fInQuotes = false;
    while (*q != '\0' && (fInQuotes || *q != ';')) {
      if (*q == '"') fInQuotes = !fInQuotes;
      q++;
    }
    std::size_t uLen = static_cast<std::size_t>(q - p);

    INPUT_EVENT* pEvent = static_cast<INPUT_EVENT*>(SystemAllocateMemory(sizeof(INPUT_EVENT)));
    pEvent->szText = static_cast<char*>(SystemAllocateMemory(uLen + 1));
    std::memcpy(pEvent->szText, p, uLen);
    pEvent->szText[uLen] = '\0';

    AcquireSpinLock(&g_InputQueueLock);
    InsertTailList(&g_InputQueue, &pEvent->sLinks);
    _SetPendingCount(PendingInputEvents + 1);
    _SyncSemaphoreLocked();
    if (_StartsWithQuit(pEvent->szText)) {
      g_fExit = 1;
      ReleaseSpinLock(&g_InputQueueLock);
      return;
    }
    ReleaseSpinLock(&g_InputQueueLock);

    if (*q == '\0') return;
    p = q + 1;
  }
}

char* DequeueInputLine() {
  char* szResult = nullptr;
  AcquireSpinLock(&g_InputQueueLock);
  if (!IsListEmpty(&g_InputQueue)) {
    INPUT_EVENT* p = reinterpret_cast<INPUT_EVENT*>(RemoveHeadList(&g_InputQueue));
    _SetPendingCount(PendingInputEvents - 1);
    _SyncSemaphoreLocked();
    szResult = p->szText;
    SystemFreeMemory(p);
  }
  ReleaseSpinLock(&g_InputQueueLock);
  return szResult;
}

char* PeekNextInputLine() {
  char* szResult = nullptr;
  AcquireSpinLock(&g_InputQueueLock);
  if (!IsListEmpty(&g_InputQueue)) {
    szResult = SystemStrDup(reinterpret_cast<INPUT_EVENT*>(g_InputQueue.Flink)->szText);
  }
  ReleaseSpinLock(&g_InputQueueLock);
  return szResult;
}

char* ReadInputLine() {
  for (;;) {
    INT iSemaphore = g_iInputSemaphore;
    if (iSemaphore < 0) {
      SystemShortSleep();
    } else {
      SystemObtainSemaphoreResource(iSemaphore);
      SystemReleaseSemaphoreResource(iSemaphore);
    }
    if (g_fExit.load()) {
      if (g_iInputSemaphore >= 0) {
        AcquireSpinLock(&g_InputQueueLock);
        iSemaphore = g_iInputSemaphore;
        g_iInputSemaphore = -1;
        ReleaseSpinLock(&g_InputQueueLock);
        SystemDeleteSemaphore(iSemaphore);
      }
      return nullptr;
    }
    // Read the closed flag before looking at the queue: the input thread
    // queues its last line before it closes, so closed-then-empty really is
    // the end.
    bool fClosed = g_fInputClosed.load() != 0;
    char* sz = DequeueInputLine();
    if (sz == nullptr) {
      if (fClosed) g_fExit = 1;  // end of input: ends the engine as quit does
      continue;
    }
    if (sz[0] == '\0') {
      SystemFreeMemory(sz);
      continue;
    }
    return sz;
  }
}
