// The platform layer: the only code of the engine that talks to the operating
// system (POSIX and the C++ runtime).  Memory, time stamps, the three text
// printers, the fatal Panic report, atomics and spin locks, lists,
// semaphores, threads, child processes and the 64-bit bit routines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "platform/types.h"

// ---------------------------------------------------------------- lists

// The link pair of every doubly linked list; an element embeds it as its
// first field.  An empty list is a head that points to itself.
struct LIST_ENTRY {
  LIST_ENTRY* Flink;
  LIST_ENTRY* Blink;
};

LIST_ENTRY* InitializeListHead(LIST_ENTRY* pHead);
void InsertHeadList(LIST_ENTRY* pHead, LIST_ENTRY* pEntry);
void InsertTailList(LIST_ENTRY* pHead, LIST_ENTRY* pEntry);
LIST_ENTRY* RemoveHeadList(LIST_ENTRY* pHead);
LIST_ENTRY* RemoveTailList(LIST_ENTRY* pHead);
FLAG IsListEmpty(const LIST_ENTRY* pHead);

// ---------------------------------------------------------------- start-up

// Creates the global lock, clears the semaphore table, chooses the time
// source and empties the thread list.  1 on success.
FLAG SystemDependentInitialization();

// ---------------------------------------------------------------- memory

// Zero-filled block from the heap; never null (failure is the code-3 panic).
void* SystemAllocateMemory(std::size_t uSize);
void SystemFreeMemory(void* pMemory);
void SystemFreeMemoryIfSet(void* pMemory);
char* SystemStrDup(const char* sz);

// ---------------------------------------------------------------- files

// 1 when the path exists; 0 when it (or a directory on its way) does not
// exist; other failures (access denied, ...) count as existing.
FLAG SystemDoesFileExist(const char* szPath);

struct SYSTEM_FILE_STATUS {
  UINT64 uSize;      // bytes
  FLAG fDirectory;   // the path names a directory
};
// 0 on success, non-zero when the path cannot be queried.
int SystemStatFile(const char* szPath, SYSTEM_FILE_STATUS* pStatus);

// Copies a file; with fFailIfExists the copy fails when the target exists
// (the target is created exclusively).  1 on success.
FLAG SystemCopyFile(const char* szFrom, const char* szTo, FLAG fFailIfExists);
// Deletes a file.  1 on success.
FLAG SystemDeleteFile(const char* szPath);

// What a path names, the last component not followed when it is a link.
enum SYSTEM_FILE_KIND {
  FILE_KIND_NONE,     // nothing there (or a directory on the way is missing)
  FILE_KIND_REGULAR,  // a regular file
  FILE_KIND_LINK,     // a symbolic link, whatever it points to
  FILE_KIND_OTHER,    // a directory, device, FIFO or socket, or not queryable
};
SYSTEM_FILE_KIND SystemFileKind(const char* szPath);

// Creates a new directory, open to this user only, named szPrefix, the
// process id, '-' and six random characters, under $TMPDIR (or /tmp); its
// path goes to szPath.  1 on success; 0 (szPath empty) when it cannot be
// made or the path is too long.
FLAG SystemCreateTemporaryDirectory(const char* szPrefix, char* szPath, std::size_t uSize);

// Clears away what processes that are gone left of their directories of
// szPrefix (named as SystemCreateTemporaryDirectory names them) under
// $TMPDIR (or /tmp): such a directory whose process is no longer alive,
// that is a directory itself (not a link) and belongs to this user, loses
// the symbolic links in it, and then goes itself when that leaves it empty.
// Anything else there is left alone.
void SystemRemoveStaleTemporaryDirectories(const char* szPrefix);

// Opens a regular file for reading in binary mode; null for anything else
// (a device, FIFO, socket or directory is refused without blocking and
// without reading from it) and when it cannot be opened.
std::FILE* SystemOpenRegularFileForReading(const char* szPath);

// Opens a regular file with the open(2) flags iFlags (O_RDONLY, or O_RDWR,
// with O_CREAT making it with uMode when nothing is there); anything else
// (a directory, device, FIFO or socket) is refused before it is opened, and
// the open never blocks.  The descriptor, or -1 with errno set.
int SystemOpenRegularFile(const char* szPath, int iFlags, unsigned uMode);

// The name that a path finally leads to: while the last component is a
// symbolic link its target is taken (a relative one from the link's
// directory), until a name that is no link or does not exist.  A heap text
// to free with SystemFreeMemory; null when the links loop or cannot be read.
char* SystemFollowLinks(const char* szPath);

// Creates a new, empty regular file, readable and writable by the user only,
// in the directory of szPath under a unique name that starts with szPrefix.
// Its descriptor, with its name (a heap text to free with SystemFreeMemory)
// in *pszName; -1 with *pszName null when it cannot be made.
int SystemCreateUniqueFileBeside(const char* szPath, const char* szPrefix, char** pszName);

// Gives the new file fd the permission bits of the file szReplaced that it
// is to replace, and its group where the process may; when nothing is
// there, the permissions of any newly made file (0666 less the umask).  1
// on success; 0 with errno set.
FLAG SystemGiveModeOfReplaced(int fd, const char* szReplaced);

// 1 when the process may write the existing file szPath (a link is
// followed); 0 when it may not, and for root when the file has no write bit
// for anyone.
FLAG SystemMayWriteFile(const char* szPath);

// An exclusive lock between the processes that replace one file: flock on
// the lock file "<szPath>.lock" beside it, which the lock makes when it is
// not there and removes again on release (one that was there already, made
// by someone else, is used and kept).
struct SYSTEM_FILE_LOCK {
  int fd = -1;
  char* szMade = nullptr;  // the lock file's name when this lock made it
};
// Waits until the lock is held; 1, or 0 with errno set when the lock file
// cannot be made, opened or locked.
FLAG SystemLockFile(const char* szPath, SYSTEM_FILE_LOCK* pLock);
// Releases a held lock (nothing for one never taken).
void SystemUnlockFile(SYSTEM_FILE_LOCK* pLock);

// Opens an existing file of any kind for appending, following a link and
// never creating, truncating or blocking in the open (a FIFO without a
// reader fails).  Writes afterwards block as usual.  Null on failure, with
// errno set.
std::FILE* SystemOpenExistingForAppending(const char* szPath);

// ---------------------------------------------------------------- time

// Seconds of a monotonic clock with an arbitrary origin.
double SystemTimeStamp();
// The processor's cycle counter.
UINT64 ReadTimeStampCounter();

// ---------------------------------------------------------------- output

// The open log stream, or null.  Only the log-file code sets and clears it.
extern std::FILE* g_pLogFile;

// Trace: log file (not flushed), then standard output (flushed).
// TraceError: log file and standard error, both flushed.
// LogPrintf: log file only, flushed.
// Each formats at most 8191 characters and writes the text unchanged.
void Trace(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
void TraceError(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
void LogPrintf(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));

// The text to print for a text that may be null: "(null)" for null.
inline const char* TextOrNull(const char* sz) { return sz ? sz : "(null)"; }

// ---------------------------------------------------------------- exit

// Removes the exit paths (below), flushes standard output and the log, then
// ends the process.
[[noreturn]] void SystemExitProcess(int iStatus);

// Paths that the process removes on its ways out: in SystemExitProcess (so
// also after a panic), and on SIGTERM and SIGHUP, whose handlers remove them
// and then let the signal end the process as before (a signal that was
// ignored when the first path was added stays ignored).  Files and links
// are unlinked first, then the directories removed, which only goes for an
// empty one.  The slot of the path, or -1 when the table is full.
INT SystemAddExitPath(const char* szPath, FLAG fDirectory);
// Removes the path of the slot now and forgets it; -1 is no slot.
void SystemRemoveExitPath(INT iSlot);

// ---------------------------------------------------------------- panic

// A pointer-width value of the panic report: pointers and integers alike.
struct PANIC_VALUE {
  std::uintptr_t u;
  PANIC_VALUE(std::nullptr_t) : u(0) {}
  template <class T>
  PANIC_VALUE(T* p) : u(reinterpret_cast<std::uintptr_t>(p)) {}
  template <class T, class = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
  PANIC_VALUE(T x) : u(static_cast<std::uintptr_t>(x)) {}
};

// Higher layers register what a panic report prints beyond its first line:
// the banner, and for codes 1 and 6 a dump of a position and a move.
using PANIC_BANNER_HOOK = void (*)();
using PANIC_DUMP_HOOK = void (*)(std::uintptr_t uPosition, std::uintptr_t uMove);
void SystemSetPanicHooks(PANIC_BANNER_HOOK pfnBanner, PANIC_DUMP_HOOK pfnDump);

// Prints "Vantrel PANIC 0x%x (%p, %p, %p, %p)\nLocation: %s at line %u\n\n",
// the banner and the code's extras, then exits with status -1.  szModule is
// the caller's module name ("posix", "main", "board", ...).
[[noreturn]] void Panic(ULONG uCode, PANIC_VALUE v1, PANIC_VALUE v2, PANIC_VALUE v3,
                        PANIC_VALUE v4, const char* szModule, ULONG uLine);

// ---------------------------------------------------------------- atomics

// The word's old value; it becomes uNew only when it held uComparand.  One
// sequentially consistent atomic operation.
ULONG CompareAndSwap(ULONG* pWord, ULONG uNew, ULONG uComparand);
// The word's new value after an atomic increment by one.
ULONG AtomicIncrement(ULONG* pWord);

// A spin lock is one u32 word: 0 free, 1 held; no owner, no recursion.
// Returns the number of failed tries.
ULONG AcquireSpinLock(ULONG* pLock);
void ReleaseSpinLock(ULONG* pLock);

// ---------------------------------------------------------------- bits

// 1 + index of the highest / lowest set bit, 0 for 0.
ULONG MostSignificantBit64(UINT64 u);
ULONG LeastSignificantBit64(UINT64 u);
ULONG CountBits64(UINT64 u);

// ---------------------------------------------------------------- semaphores

// Binary semaphores in a table of eight slots; -1 names none.
INT SystemCreateSemaphore();
void SystemObtainSemaphoreResource(INT iSlot);
void SystemReleaseSemaphoreResource(INT iSlot);
FLAG SystemDeleteSemaphore(INT iSlot);

// ---------------------------------------------------------------- threads

using THREAD_ENTRYPOINT = ULONG (*)(void* pArgument);

// Starts a thread (at least a 1 MB stack) that runs pfnEntry(pArgument);
// the thread id is stored in *puThreadId before the thread starts its work.
// 1 when the thread runs, else 0.
FLAG SystemCreateThread(THREAD_ENTRYPOINT pfnEntry, void* pArgument, ULONG* puThreadId);

// Sleeps 100 milliseconds.
void SystemShortSleep();

// ---------------------------------------------------------------- child processes

using CHILD_PROCESS_WORK = FLAG (*)(void* pArgument);

// Runs pfnWork(pArgument) in a forked copy of the process, with its standard
// input, output and error on /dev/null, and waits at most uTimeoutMs for it.
// 1 when the work returned non-zero; 0 when it returned 0, crashed, or ran
// out of time (the child is then killed), or when no child could be made.
// Only the calling thread lives on in the child, and the child ends without
// running exit handlers.
FLAG SystemRunInChildProcess(CHILD_PROCESS_WORK pfnWork, void* pArgument, ULONG uTimeoutMs);
