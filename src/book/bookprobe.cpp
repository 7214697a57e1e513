// The book file and the probe.  The file is read record by record through
// one descriptor that is open only for the length of a probe or a merge.
// A book may be damaged or come from elsewhere, so nothing read from it is
// trusted: a record counts only when its move is one of the legal moves of
// the position, and its counters cannot overflow the weighting.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board/context.h"
#include "board/data.h"
#include "board/move.h"
#include "board/movetext.h"
#include "board/options.h"
#include "book/book.h"
#include "game/gamelist.h"
#include "platform/posix.h"

int g_iBookFile = -1;
ULONG g_uTournamentMode = 0;
ULONG g_uBookProbeFailures = 0;

namespace {

// One candidate of a probe: the record, the legal move it names (0 when
// none), its weight and the name of the opening it leads to.
struct BOOK_CANDIDATE {
  BOOK_ENTRY sEntry;
  MOVE mvLegal;
  UINT64 uWeight;
  const char* szName;
};

BOOK_CANDIDATE g_rgCandidates[MAX_BOOK_CANDIDATES];

// Weight of a record: games times the share of decisive games won, or 0 when
// it never won or wins less than a fifth of its decisive games.  In 64 bits,
// so that no counters of a foreign file can wrap the total.
UINT64 CandidateWeight(const BOOK_ENTRY& e) {
  const UINT64 w = e.uWins, d = e.uDraws, l = e.uLosses;
  if (w == 0) return 0;
  const double dRatio = static_cast<double>(w) / static_cast<double>(w + l);
  if (dRatio < 0.2) return 0;
  return static_cast<UINT64>(dRatio * static_cast<double>(w + d + l));
}

// Reads record uIndex; false (with the message of the failing step) when
// it cannot be read.
bool ReadRecord(ULONG uIndex, BOOK_ENTRY* pEntry) { return _BookSeek(uIndex) && _BookRead(pEntry); }

// The legal move that the record names in ctx's position, made in ctx, or
// 0 with nothing made.
MOVE MakeBookMove(SEARCHER_THREAD_CONTEXT* ctx, const POSITION* pos, MOVE mv) {
  InitializeSearcherContext(pos, ctx);
  if (!MakeMatchingLegalMove(ctx, mv)) return MOVE{0};
  return ctx->rgPlyInfo[0].mv;
}

}  // namespace

FLAG _BookOpen() {
  if (g_Options.BookFileName[0] == '\0') return FALSE;
  CloseBook();
  // Only a regular file is a book: a FIFO or a device is refused unopened.
  int fd = SystemOpenRegularFile(g_Options.BookFileName, O_RDWR | O_CREAT, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A book that may not be written can still be probed.
    fd = SystemOpenRegularFile(g_Options.BookFileName, O_RDONLY, 0);
  }
  if (fd < 0) {
    TraceError("_BookOpen: Failed to open book \"%s\".\n", g_Options.BookFileName);
    return FALSE;
  }
  g_iBookFile = fd;
  return TRUE;
}

ULONG _BookCount() {
  if (g_Options.BookFileName[0] == '\0') return 0;
  SYSTEM_FILE_STATUS sStatus;
  if (SystemStatFile(g_Options.BookFileName, &sStatus) != 0) {
    Trace("_BookCount: Stat failed.\n");
    return 0;
  }
  if (sStatus.uSize % sizeof(BOOK_ENTRY) != 0) {
    Trace("_BookCount: Size is %llu... not a mult of %u!\n",
          static_cast<unsigned long long>(sStatus.uSize), static_cast<unsigned>(sizeof(BOOK_ENTRY)));
    return 0;
  }
  const UINT64 uCount = sStatus.uSize / sizeof(BOOK_ENTRY);
  return uCount > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(uCount);
}

FLAG _BookSeek(ULONG uIndex) {
  const off_t uOffset = static_cast<off_t>(uIndex) * static_cast<off_t>(sizeof(BOOK_ENTRY));
  if (g_iBookFile < 0 || lseek(g_iBookFile, uOffset, SEEK_SET) != uOffset) {
    Trace("_BookSeek: Cannot seek to byte offset %llu\n", static_cast<unsigned long long>(uOffset));
    return FALSE;
  }
  return TRUE;
}

FLAG _BookRead(BOOK_ENTRY* pEntry) {
  unsigned char* p = reinterpret_cast<unsigned char*>(pEntry);
  std::size_t uGot = 0;
  while (uGot < sizeof(BOOK_ENTRY)) {
    const ssize_t n = read(g_iBookFile, p + uGot, sizeof(BOOK_ENTRY) - uGot);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    uGot += static_cast<std::size_t>(n);
  }
  if (uGot != sizeof(BOOK_ENTRY)) {
    Trace("_BookRead: I/O error on fd=%d, got %d and expected %d\n", g_iBookFile,
          static_cast<int>(uGot), static_cast<int>(sizeof(BOOK_ENTRY)));
    std::perror("_BookRead");
    std::memset(static_cast<void*>(pEntry), 0, sizeof(BOOK_ENTRY));
    return FALSE;
  }
  return TRUE;
}

void CloseBook() {
  if (g_iBookFile >= 0) {
    close(g_iBookFile);
    g_iBookFile = -1;
  }
}

FLAG BookFindSig(UINT64 sig, ULONG* puFirst, ULONG* puLast) {
  const ULONG n = _BookCount();
  if (n == 0) {
    Trace("BookFindSig: Opening book \"%s\" is empty.\n", g_Options.BookFileName);
    return FALSE;
  }
  BOOK_ENTRY e;
  // Signed indexes: hi may drop below the first record.
  INT64 iLow = 0;
  INT64 iHigh = static_cast<INT64>(n) - 1;
  INT64 iFound = -1;
  while (iLow <= iHigh) {
    const INT64 iMid = (iLow + iHigh) / 2;
    if (!ReadRecord(static_cast<ULONG>(iMid), &e)) return FALSE;
    const UINT64 sigMid = e.sig;
    if (sigMid == sig) {
      iFound = iMid;
      break;
    }
    if (sig < sigMid) {
      iHigh = iMid - 1;
    } else {
      iLow = iMid + 1;
    }
  }
  if (iFound < 0) return FALSE;

  INT64 iFirst = iFound;
  while (iFirst > 0 && ReadRecord(static_cast<ULONG>(iFirst - 1), &e) && e.sig == sig) iFirst--;
  INT64 iLast = iFound;
  while (iLast + 1 < static_cast<INT64>(n) && ReadRecord(static_cast<ULONG>(iLast + 1), &e) && e.sig == sig) {
    iLast++;
  }
  *puFirst = static_cast<ULONG>(iFirst);
  *puLast = static_cast<ULONG>(iLast);
  return TRUE;
}

MOVE BookMove(const POSITION* pos, ULONG uMode) {
  MOVE mvResult{0};
  const BOOK_CANDIDATE* pChosen = nullptr;
  // Only the position, move stack and ply records of the context are used.
  auto* ctx = static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
  const UINT64 sig = PositionKey(pos);

  if (g_pMemBook != nullptr) {
    Trace("Cannot probe the book while its still being built!\n");
    SystemFreeMemory(ctx);
    return mvResult;
  }
  ULONG uFirst = 0;
  ULONG uLast = 0;
  if (g_Options.BookFileName[0] == '\0' || !_BookOpen()) {
    Trace("BookMove: Could not open the book file.\n");
    goto done;
  }
  if (!BookFindSig(sig, &uFirst, &uLast)) {
    Trace("BookMove: Signature not in book.\n");
    goto done;
  }

  {
    const ULONG uCount = (uLast - uFirst + 1 < MAX_BOOK_CANDIDATES) ? uLast - uFirst + 1 : MAX_BOOK_CANDIDATES;
    UINT64 uTotal = 0;
    UINT64 uBest = 0;
    const BOOK_CANDIDATE* pBest = nullptr;

    for (ULONG j = 0; j < uCount; j++) {
      BOOK_CANDIDATE* c = &g_rgCandidates[j];
      c->mvLegal.uMove = 0;
      c->uWeight = 0;
      c->szName = nullptr;
      if (!ReadRecord(uFirst + j, &c->sEntry)) continue;
      if (c->sEntry.bvFlags & BOOK_FLAGS_NO_PLAY) continue;

      const MOVE mv = MakeBookMove(ctx, pos, c->sEntry.mv);
      if (mv.uMove == 0) continue;
      const POSITION* after = &ctx->sPosition;
      if (after->uFifty >= 100) continue;
      // A move that repeats a position of the game is no book move.
      if (after->uFifty >= 4 && IsInGameHistory(PositionKey(after))) continue;
      c->szName = FindUserOpeningName(PositionKey(after));
      UnmakeMove(ctx, mv);
      c->mvLegal = mv;

      if ((c->sEntry.bvFlags & BOOK_FLAG_PLAY_NOW) && (uMode & BOOK_CHOOSE_MOVE)) {
        pChosen = c;
        goto done;
      }
      c->uWeight = CandidateWeight(c->sEntry);
      uTotal += c->uWeight;
      if (c->uWeight > uBest) {
        uBest = c->uWeight;
        pBest = c;
      }
    }

    if (uTotal == 0) goto done;
    if (g_uTournamentMode == 1 && (uMode & BOOK_CHOOSE_MOVE)) {
      pChosen = pBest;
      goto done;
    }

    const UINT64 r = Random32() % uTotal + 1;
    if (uMode & BOOK_LIST_MOVES) {
      Trace(" BookMove: List of moves in position 0x%llx:\n", static_cast<unsigned long long>(sig));
      for (ULONG j = 0; j < uCount; j++) {
        const BOOK_CANDIDATE* c = &g_rgCandidates[j];
        const MOVE mvShown = c->mvLegal.uMove != 0 ? c->mvLegal : c->sEntry.mv;
        Trace("%02u. %-4s [+%u =%u -%u] \"%s\" @ %5.3f\n", j, TextOrNull(MoveToSan(mvShown, pos)),
              c->sEntry.uWins, c->sEntry.uDraws, c->sEntry.uLosses, TextOrNull(c->szName),
              static_cast<double>(c->uWeight) / static_cast<double>(uTotal) * 100.0);
      }
      Trace(" Total weight was %llu.\n\n", static_cast<unsigned long long>(uTotal));
      if (!(uMode & BOOK_CHOOSE_MOVE)) goto done;
    }

    UINT64 uSum = 0;
    for (ULONG j = 0; j < uCount; j++) {
      uSum += g_rgCandidates[j].uWeight;
      if (g_rgCandidates[j].uWeight != 0 && uSum >= r) {
        pChosen = &g_rgCandidates[j];
        break;
      }
    }
  }

done:
  CloseBook();
  if (pChosen != nullptr) {
    mvResult = pChosen->mvLegal;
    if (g_Options.AnnounceOpening) {
      Trace("tellothers book move %s [+%u =%u -%u]\n", TextOrNull(MoveToSan(mvResult, pos)),
            pChosen->sEntry.uWins, pChosen->sEntry.uDraws, pChosen->sEntry.uLosses);
    }
  }
  SystemFreeMemory(ctx);
  return mvResult;
}

void CleanupBook() {
  CloseBook();
  if (g_pMemBook != nullptr) {
    SystemFreeMemory(g_pMemBook);
    g_pMemBook = nullptr;
    g_uMemBookCount = 0;
  }
  if (g_pUserOpeningList != nullptr) {
    for (USER_OPENING* p = g_pUserOpeningList; p->szName != nullptr; p++) SystemFreeMemory(p->szName);
    SystemFreeMemory(g_pUserOpeningList);
    g_pUserOpeningList = nullptr;
  }
}
