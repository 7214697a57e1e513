// The book builder: counts every move of the PGN games of a file in a large
// in-memory hash table, drops rare lines, sorts what is left and merges it
// with the existing book into a temporary file beside the book, which
// replaces the book only once it has been written and verified.  A file that
// is not a valid book, or that the user may not write, is never merged into
// or replaced.  The book's lock is held from the reading of the old book to
// the rename, so that a second import merges into the first one's book.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "board/options.h"
#include "book/book.h"
#include "game/gamelist.h"
#include "game/pgn.h"
#include "platform/posix.h"
#include "search/hash.h"

// Turns PGN games into per-move win, draw and loss counts and folds them into the book on disk.
// LearnPgnOpenings drives it: AddGameToMemBook counts a game's moves in an open-addressing table,
// then _BookToDisk strains, compacts, sorts and merges that table with the old records. The steps
// share g_pMemBook and g_uMemBookCount, and their order matters, because compacting turns the hash
// table into a plain array that MemBookFindSlot can no longer search. While g_pMemBook is not
// null, BookMove refuses to probe.
BOOK_ENTRY* g_pMemBook = nullptr;
// Must be a power of two, since MemBookFindSlot wraps its index by masking with the capacity minus
// one.
ULONG g_uMemBookCapacity = MEMBOOK_CAPACITY;
// Occupied slots while games are being counted; after CompactMemBook, the number of valid records
// at the front of the array.
ULONG g_uMemBookCount = 0;

namespace {

double MemBookFillPercent() {
  return static_cast<double>(g_uMemBookCount) / static_cast<double>(g_uMemBookCapacity) * 100.0;
}

// True when the open stream and the named file are one file, whatever
// names lead to it (a link, a hard link, "./x").
bool IsSameFile(std::FILE* pFile, const char* szPath) {
  struct stat sA, sB;
  return fstat(fileno(pFile), &sA) == 0 && stat(szPath, &sB) == 0 && sA.st_dev == sB.st_dev &&
         sA.st_ino == sB.st_ino;
}

// False when the name (after links) leads to a directory, FIFO, device or
// socket.
bool IsRegularOrMissing(const char* szPath) {
  struct stat st;
  return stat(szPath, &st) != 0 || S_ISREG(st.st_mode);
}

// True when the file is a valid book (an empty one is); otherwise the
// reason, without the caller's prefix, goes to szWhy.
bool CheckBook(const char* szPath, char* szWhy, std::size_t uWhySize) {
  if (!IsRegularOrMissing(szPath)) {
    std::snprintf(szWhy, uWhySize, "%s is not a regular file.", szPath);
    return false;
  }
  std::FILE* pFile = SystemOpenRegularFileForReading(szPath);
  if (pFile == nullptr) {
    std::snprintf(szWhy, uWhySize, "Can't open %s for read/write.", szPath);
    return false;
  }
  bool fResult = true;
  struct stat sStat;
  if (fstat(fileno(pFile), &sStat) != 0) {
    std::snprintf(szWhy, uWhySize, "Can't stat %s.", szPath);
    fResult = false;
  } else if (static_cast<UINT64>(sStat.st_size) % sizeof(BOOK_ENTRY) != 0) {
    std::snprintf(szWhy, uWhySize, "Size of book is not a multiple of entry size.");
    fResult = false;
  } else {
    static char s_rgBuffer[1 << 16];
    std::setvbuf(pFile, s_rgBuffer, _IOFBF, sizeof(s_rgBuffer));
    const UINT64 uCount = static_cast<UINT64>(sStat.st_size) / sizeof(BOOK_ENTRY);
    UINT64 sigPrevious = 0;
    ULONG uPreviousMove = 0;
    for (UINT64 i = 0; i < uCount; i++) {
      const unsigned long long uOffset = i * sizeof(BOOK_ENTRY);
      BOOK_ENTRY e;
      const std::size_t uGot = std::fread(&e, 1, sizeof(e), pFile);
      if (uGot != sizeof(e)) {
        std::snprintf(szWhy, uWhySize,
                      "Can't read entry number %llu (offset %llu) in the book. Read returned %u but I "
                      "expected %u.",
                      static_cast<unsigned long long>(i), uOffset, static_cast<unsigned>(uGot),
                      static_cast<unsigned>(sizeof(e)));
        fResult = false;
        break;
      }
      const UINT64 sig = e.sig;
      if (sig < sigPrevious) {
        std::snprintf(szWhy, uWhySize, "Book signatures out-of-order at index %llu (offset %llu).",
                      static_cast<unsigned long long>(i), uOffset);
        fResult = false;
        break;
      }
      if (sig == sigPrevious && e.mv.uMove < uPreviousMove) {
        std::snprintf(szWhy, uWhySize, "Book moves out-of-order at index %llu (offset %llu).",
                      static_cast<unsigned long long>(i), uOffset);
        fResult = false;
        break;
      }
      sigPrevious = sig;
      uPreviousMove = e.mv.uMove;
    }
  }
  std::fclose(pFile);
  return fResult;
}

// True when the book file may be merged into and replaced: nothing is there
// yet, or it is a valid book that the user may write.  Anything else (a PGN
// file, a log, a damaged book, a FIFO, a read-only book) was not written by
// the builder, would lose records or was protected on purpose, so it is
// refused with one line and left exactly as it is.
bool BookMayBeReplaced(const char* szCaller) {
  const char* szBook = g_Options.BookFileName;
  if (!SystemDoesFileExist(szBook)) return true;
  if (!IsRegularOrMissing(szBook)) {
    Trace("%s: The book file %s is not a regular file, refusing to change it.\n", szCaller, szBook);
    return false;
  }
  char szWhy[256];
  if (!CheckBook(szBook, szWhy, sizeof(szWhy))) {
    Trace("%s: The book file %s is not a valid book, refusing to change it: %s\n", szCaller, szBook, szWhy);
    return false;
  }
  if (!SystemMayWriteFile(szBook)) {
    Trace("%s: The book file %s is read-only, refusing to change it.\n", szCaller, szBook);
    return false;
  }
  return true;
}

// A missing or empty book is built as a new one: its lines seen in one
// game only are dropped.  (The engine's first probe leaves an empty book.)
bool IsNewBook() {
  SYSTEM_FILE_STATUS sStatus;
  return SystemStatFile(g_Options.BookFileName, &sStatus) != 0 || sStatus.uSize == 0;
}

// The temporary book, a new file beside szTarget (the book's real file, so
// that the rename stays within one file system); NULL when it cannot be
// made (errno says why).  Its name goes to *pszTemp.
std::FILE* CreateTempBook(const char* szTarget, char** pszTemp) {
  const int fd = SystemCreateUniqueFileBeside(szTarget, "tempbook.", pszTemp);
  if (fd < 0) return nullptr;
  std::FILE* pFile = fdopen(fd, "w+b");
  if (pFile == nullptr) {
    const int iError = errno;
    close(fd);
    SystemDeleteFile(*pszTemp);
    SystemFreeMemory(*pszTemp);
    *pszTemp = nullptr;
    errno = iError;
  }
  return pFile;
}

bool WriteRecord(std::FILE* pFile, const BOOK_ENTRY* pEntry) {
  if (std::fwrite(pEntry, sizeof(BOOK_ENTRY), 1, pFile) != 1) {
    Trace("_BookToDisk: Error writing new book, aborting procedure.\n");
    return false;
  }
  return true;
}

// Streams the old book's records, in file order, one at a time.
struct OLD_BOOK_READER {
  ULONG uCount = 0;
  ULONG uNext = 0;
  bool fFailed = false;
  BOOK_ENTRY sEntry{};

  // Loads the next readable record; false at the end or when the merge
  // must fail (fFailed).
  bool Next() {
    while (uNext < uCount) {
      // Advanced before the read, so a record that can't be read is skipped instead of being tried
      // again without end.
      const ULONG u = uNext++;
      const off_t uOffset = static_cast<off_t>(u) * static_cast<off_t>(sizeof(BOOK_ENTRY));
      // Seeking from the index for each record restores the alignment after a short read.
      if (lseek(g_iBookFile, uOffset, SEEK_SET) != uOffset) {
        Trace("_BookToDisk: Cannot seek to byte offset %llu in old book.\n",
              static_cast<unsigned long long>(uOffset));
        fFailed = true;
        return false;
      }
      if (read(g_iBookFile, &sEntry, sizeof(BOOK_ENTRY)) == static_cast<ssize_t>(sizeof(BOOK_ENTRY))) {
        return true;
      }
      Trace("_BookToDisk: Can't read error in old book, trying to recover...\n");
    }
    return false;
  }
};

// Merges the old book with the sorted in-memory records into pOut.
bool MergeIntoTempBook(std::FILE* pOut, ULONG uOldCount) {
  OLD_BOOK_READER sOld;
  sOld.uCount = uOldCount;
  bool fOld = sOld.Next();
  ULONG uNew = 0;
  // Without an in-memory book the merge simply copies the old records.
  const ULONG uNewCount = g_pMemBook != nullptr ? g_uMemBookCount : 0;

  for (;;) {
    // Next returns false both at the end and on a seek failure. Without this check a failed seek
    // would look like the end of the old book and leave a truncated merge reported as complete.
    if (sOld.fFailed) return false;
    const bool fNew = uNew < uNewCount;
    if (!fOld && !fNew) return true;
    if (!fNew || (fOld && BookEntryLess(sOld.sEntry, g_pMemBook[uNew]))) {
      if (!WriteRecord(pOut, &sOld.sEntry)) return false;
      fOld = sOld.Next();
    } else if (!fOld || BookEntryLess(g_pMemBook[uNew], sOld.sEntry)) {
      if (!WriteRecord(pOut, &g_pMemBook[uNew])) return false;
      uNew++;
    } else {
      // Neither record sorts before the other, so they are the same line and their counters are
      // added: 3 old wins and 2 new ones are written as 5. The sum is kept in the in-memory
      // record, which is why the reader may load its next record before this one is written.
      BOOK_ENTRY* p = &g_pMemBook[uNew];
      p->uWins += sOld.sEntry.uWins;
      p->uDraws += sOld.sEntry.uDraws;
      p->uLosses += sOld.sEntry.uLosses;
      p->bvFlags |= sOld.sEntry.bvFlags;
      fOld = sOld.Next();
      if (!WriteRecord(pOut, p)) return false;
      uNew++;
    }
  }
}

enum OUTCOME { OUTCOME_WIN, OUTCOME_DRAW, OUTCOME_LOSS };

void CountOutcome(BOOK_ENTRY* p, OUTCOME e) {
  switch (e) {
    case OUTCOME_WIN: p->uWins++; break;
    case OUTCOME_DRAW: p->uDraws++; break;
    case OUTCOME_LOSS: p->uLosses++; break;
  }
}

// Resetting the pointer also lets BookMove probe again and makes AddGameToMemBook allocate a new
// table for the next build.
void FreeMemBook() {
  if (g_pMemBook != nullptr) SystemFreeMemory(g_pMemBook);
  g_pMemBook = nullptr;
  g_uMemBookCount = 0;
}

}  // namespace

// Returns the slot holding this position and move, or the free slot where they belong. Probing
// starts at the upper half of sig, masked, and moves on by one: in a table of 8, an upper half of
// 13 starts at slot 5, and slot 7 is followed by 0. A sig of 0 means free, and the loop needs at
// least one such slot to end when the line is absent.
BOOK_ENTRY* MemBookFindSlot(const BOOK_ENTRY* pEntry) {
  const UINT64 sig = pEntry->sig;
  const ULONG uMove = pEntry->mv.uMove;
  ULONG u = static_cast<ULONG>(sig >> 32) & (g_uMemBookCapacity - 1);
  for (;;) {
    BOOK_ENTRY* p = &g_pMemBook[u];
    if (p->sig == 0 || (p->sig == sig && p->mv.uMove == uMove)) return p;
    u = (u + 1) & (g_uMemBookCapacity - 1);
  }
}

void StrainMemBook(ULONG uThreshold) {
  Trace("Straining out unpopular positions to compact buffer...\n");
  if (g_pMemBook == nullptr) return;
  for (ULONG u = 0; u < g_uMemBookCapacity; u++) {
    BOOK_ENTRY* p = &g_pMemBook[u];
    if (p->sig == 0) continue;
    // Added in 64 bits, so that large counters can't wrap to a small total and get a popular line
    // dropped.
    const UINT64 uGames = static_cast<UINT64>(p->uWins) + p->uDraws + p->uLosses;
    if (uGames <= uThreshold) {
      std::memset(static_cast<void*>(p), 0, sizeof(*p));
      g_uMemBookCount--;
    }
  }
}

FLAG AddGameToMemBook() {
  const INT eResult = GetGameResult().eResult;
  if (eResult != RESULT_WHITE_WINS && eResult != RESULT_BLACK_WINS && eResult != RESULT_DRAW) {
    return FALSE;
  }
  // Allocated on the first game with a usable result, so a file without one leaves no table
  // behind.
  if (g_pMemBook == nullptr) {
    g_uMemBookCount = 0;
    g_pMemBook = static_cast<BOOK_ENTRY*>(
        SystemAllocateMemory(static_cast<std::size_t>(g_uMemBookCapacity) * sizeof(BOOK_ENTRY)));
  }

  const LIST_ENTRY* pHead = &g_GameData.sMoveList;
  for (const LIST_ENTRY* pl = pHead->Flink; pl != pHead; pl = pl->Flink) {
    // The cast relies on the list link being the first member of GAME_MOVE.
    const GAME_MOVE* pMove = reinterpret_cast<const GAME_MOVE*>(pl);
    BOOK_ENTRY e{};
    e.sig = pMove->sigBefore;
    e.sigAfter = pMove->sigAfter;
    e.mv = pMove->mv;

    // The outcome from the mover's side.
    const ULONG uMover = PIECE_COLOR(pMove->mv.pMoved);
    // If Black won, a Black move compares false with false and counts as a win, while a White move
    // compares false with true and counts as a loss.
    const OUTCOME eOutcome = eResult == RESULT_DRAW ? OUTCOME_DRAW
                             : ((eResult == RESULT_WHITE_WINS) == (uMover == WHITE)) ? OUTCOME_WIN
                                                                                     : OUTCOME_LOSS;
    BOOK_ENTRY* pSlot = MemBookFindSlot(&e);
    if (pSlot->sig != 0) {
      CountOutcome(pSlot, eOutcome);
      continue;
    }
    *pSlot = e;
    CountOutcome(pSlot, eOutcome);
    g_uMemBookCount++;
    // Raises the threshold until enough slots are free: first lines with one game go, then those
    // with up to two, and so on. The line just added may itself be cleared, so pSlot must not be
    // used after this loop.
    for (ULONG uThreshold = 1; MemBookFillPercent() > MEMBOOK_FULL_PERCENT; uThreshold++) {
      StrainMemBook(uThreshold);
    }
  }
  return TRUE;
}

void CompactMemBook() {
  Trace("Compacting the opening book... one moment.\n");
  if (g_pMemBook == nullptr) return;
  ULONG uTo = 0;
  for (ULONG u = 0; u < g_uMemBookCapacity; u++) {
    const BOOK_ENTRY* p = &g_pMemBook[u];
    if (p->sig == 0 || static_cast<UINT64>(p->uWins) + p->uDraws + p->uLosses == 0) continue;
    // uTo never exceeds u, so the copy can't overwrite a record not yet visited. Records in slots
    // 2 and 5 end up in 0 and 1; old copies beyond the new count stay behind and must be ignored.
    if (uTo != u) g_pMemBook[uTo] = *p;
    uTo++;
  }
  g_uMemBookCount = uTo;
}

// Both bounds are inclusive, hence the + 1 for the end that std::sort expects.
void SortMemBook(ULONG uFirst, ULONG uLast) {
  if (g_pMemBook == nullptr || uLast < uFirst) return;
  std::sort(g_pMemBook + uFirst, g_pMemBook + uLast + 1, BookEntryLess);
}

FLAG VerifyBook(const char* szPath) {
  char szWhy[256];
  if (CheckBook(szPath, szWhy, sizeof(szWhy))) return TRUE;
  Trace("VerifyBook: %s\n", szWhy);
  return FALSE;
}

FLAG _BookToDisk() {
  if (g_Options.BookFileName[0] == '\0') return FALSE;
  // Checked before anything else, so that a refusal leaves the counted
  // lines untouched for a later build.
  if (!BookMayBeReplaced("_BookToDisk")) return FALSE;
  // The new book replaces the file that the name leads to: a link stays a
  // link, and its target gets the new book.
  char* szTarget = SystemFollowLinks(g_Options.BookFileName);
  char* szTemp = nullptr;
  std::FILE* pOut = szTarget != nullptr ? CreateTempBook(szTarget, &szTemp) : nullptr;
  if (pOut == nullptr) {
    Trace("_BookToDisk: Can't create a temporary book! (%s: %s)\n",
          szTarget != nullptr ? szTarget : g_Options.BookFileName, std::strerror(errno));
    SystemFreeMemoryIfSet(szTarget);
    return FALSE;
  }

  // From here to the rename the book is this build's alone.  Another import
  // may have built it while this one read its games, so it is checked again
  // and its state taken only now.
  SYSTEM_FILE_LOCK sLock;
  bool fDone = true;
  if (!SystemLockFile(szTarget, &sLock)) {
    Trace("_BookToDisk: Can't lock the book %s: %s\n", szTarget, std::strerror(errno));
    fDone = false;
  } else if (!BookMayBeReplaced("_BookToDisk")) {
    fDone = false;
  } else if (!SystemGiveModeOfReplaced(fileno(pOut), szTarget)) {
    Trace("_BookToDisk: Can't give %s the permissions of the book: %s\n", szTemp, std::strerror(errno));
    fDone = false;
  }
  if (!fDone) {
    // The counted lines wait for a later build.
    SystemUnlockFile(&sLock);
    std::fclose(pOut);
    SystemDeleteFile(szTemp);
    SystemFreeMemory(szTemp);
    SystemFreeMemory(szTarget);
    return FALSE;
  }

  StrainMemBook(IsNewBook() ? 1 : 0);
  Trace("Stage 2: Compacting the book.\n");
  CompactMemBook();
  Trace("Stage 3: Sorting the book.\n");
  if (g_pMemBook != nullptr && g_uMemBookCount != 0) SortMemBook(0, g_uMemBookCount - 1);

  ULONG uOldCount = 0;
  if (SystemDoesFileExist(g_Options.BookFileName) && _BookOpen()) {
    SYSTEM_FILE_STATUS sStatus;
    if (SystemStatFile(g_Options.BookFileName, &sStatus) == 0) {
      uOldCount = static_cast<ULONG>(sStatus.uSize / sizeof(BOOK_ENTRY));
    }
  }

  Trace("Merging book lines and writing to disk...\n");
  fDone = MergeIntoTempBook(pOut, uOldCount);
  if (std::fclose(pOut) != 0 && fDone) {
    Trace("_BookToDisk: Error writing new book, aborting procedure.\n");
    fDone = false;
  }
  FreeMemBook();
  CloseBook();

  if (fDone && !VerifyBook(szTemp)) {
    Trace("_BookToDisk: The book I just wrote is corrupt!!!\n");
    fDone = false;
  }
  if (fDone && std::rename(szTemp, szTarget) != 0) {
    TraceError("_BookToDisk: Can't rename %s to %s: %s\n", szTemp, szTarget, std::strerror(errno));
    fDone = false;
  }
  // A failed build leaves nothing behind: the old book is as it was.
  if (!fDone) SystemDeleteFile(szTemp);
  SystemUnlockFile(&sLock);
  SystemFreeMemory(szTemp);
  SystemFreeMemory(szTarget);
  if (!fDone) return FALSE;
  Trace("Book successfully built.\n");
  return TRUE;
}

FLAG LearnPgnOpenings(const char* szPgnFile) {
  if (!SystemDoesFileExist(szPgnFile)) {
    Trace("LearnPgnOpenings: file \"%s\" doesn't exist.\n", szPgnFile);
    return FALSE;
  }
  SYSTEM_FILE_STATUS sStatus;
  if (SystemStatFile(szPgnFile, &sStatus) != 0) {
    Trace("LearnPgnOpenings: Can't read file \"%s\".\n", szPgnFile);
    return FALSE;
  }
  // Only a regular file: a FIFO or a device could block or never end.
  std::FILE* pFile = SystemOpenRegularFileForReading(szPgnFile);
  if (pFile == nullptr) {
    Trace("LearnPgnOpenings: error reading file %s.\n", szPgnFile);
    return FALSE;
  }
  // Refused before a game is read: building into the PGN file itself would
  // replace the games with the book.
  if (g_Options.BookFileName[0] != '\0' && IsSameFile(pFile, g_Options.BookFileName)) {
    Trace("LearnPgnOpenings: The book file %s is the PGN file %s, refusing to build it.\n",
          g_Options.BookFileName, szPgnFile);
    std::fclose(pFile);
    return FALSE;
  }
  if (g_Options.BookFileName[0] != '\0' && !BookMayBeReplaced("LearnPgnOpenings")) {
    std::fclose(pFile);
    return FALSE;
  }

  // The table's memory goes to the in-memory book while it is built.
  CleanupHashTable();
  Trace("Stage 1: reading and parsing PGN\n");
  const double dSize = sStatus.uSize != 0 ? static_cast<double>(sStatus.uSize) : 1.0;
  char* szGame;
  // A quit stops the reading between two games.
  while (!g_fExit.load() && (szGame = ReadNextPgnGame(pFile)) != nullptr) {
    if (LoadPgnGame(szGame)) {
      AddGameToMemBook();
      // Progress for a console only: not through the printers, not in the log.
      const long long uOffset = static_cast<long long>(ftello(pFile));
      std::printf("%llu/%llu (%5.2f%% done) ", static_cast<unsigned long long>(uOffset),
                  static_cast<unsigned long long>(sStatus.uSize), static_cast<double>(uOffset) / dSize * 100.0);
      std::printf("[membook %5.2f%% full]\r", g_pMemBook != nullptr ? MemBookFillPercent() : 0.0);
    }
    SystemFreeMemory(szGame);
  }
  std::fclose(pFile);

  if (g_fExit.load()) {
    // The engine is ending: nothing counted is written, the book stays as
    // it was.
    Trace("LearnPgnOpenings: Stopped before the end of %s, the book is left as it was.\n", szPgnFile);
    FreeMemBook();
  } else {
    _BookToDisk();
  }
  InitializeHashSystem();
  return TRUE;
}
