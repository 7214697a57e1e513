// The opening book: a file of 36-byte BOOK_ENTRY records sorted by position
// key and move, the probe that lists or chooses book moves, the builder that
// counts the moves of PGN games and merges them into the file, and the
// learned-openings listing.  Main thread only.
#pragma once

#include <bit>
#include <cstddef>

#include "board/chess.h"
#include "platform/types.h"

// ---------------------------------------------------------------- records

// One record, identical in the file and in memory: little-endian, packed.
struct __attribute__((packed)) BOOK_ENTRY {
  UINT64 sig;       // full key of the position before the move; the sort key
  UINT64 sigAfter;  // full key after the move (stored, not probed)
  MOVE mv;          // the move word as the game record held it
  ULONG uWins;      // games won by the side that made the move
  ULONG uDraws;
  ULONG uLosses;
  ULONG bvFlags;    // BOOK_FLAG_*
};
static_assert(sizeof(BOOK_ENTRY) == 36, "a book record is 36 bytes");
static_assert(offsetof(BOOK_ENTRY, sigAfter) == 8 && offsetof(BOOK_ENTRY, mv) == 16 &&
                  offsetof(BOOK_ENTRY, uWins) == 20 && offsetof(BOOK_ENTRY, uDraws) == 24 &&
                  offsetof(BOOK_ENTRY, uLosses) == 28 && offsetof(BOOK_ENTRY, bvFlags) == 32,
              "book record layout");
static_assert(std::endian::native == std::endian::little,
              "book files are little-endian and read as raw records");

#define BOOK_FLAG_DONT_PLAY 0x1u
#define BOOK_FLAG_PLAY_NOW 0x2u
#define BOOK_FLAG_NEVER_PLAY 0x4u
#define BOOK_FLAGS_NO_PLAY (BOOK_FLAG_DONT_PLAY | BOOK_FLAG_NEVER_PLAY)

// Record order: key, then move, both unsigned.
inline bool BookEntryLess(const BOOK_ENTRY& a, const BOOK_ENTRY& b) {
  const UINT64 sa = a.sig, sb = b.sig;
  if (sa != sb) return sa < sb;
  return a.mv.uMove < b.mv.uMove;
}

// ---------------------------------------------------------------- probe

// BookMove modes (bits).
#define BOOK_CHOOSE_MOVE 1u
#define BOOK_LIST_MOVES 2u
#define MAX_BOOK_CANDIDATES 32

extern int g_iBookFile;              // -1 when no book file is open
extern ULONG g_uTournamentMode;      // 1: play the best-weighted move, not a random one
extern ULONG g_uBookProbeFailures;   // book misses in a row (Think probes while below 3)

// The chosen book move (a legal move of pos), or 0.  With BOOK_LIST_MOVES
// it also prints the candidates with their weights.
MOVE BookMove(const POSITION* pos, ULONG uMode);
// True when the open book holds sig; first and last are then the inclusive
// index range of its records.
FLAG BookFindSig(UINT64 sig, ULONG* puFirst, ULONG* puLast);
FLAG _BookOpen();
ULONG _BookCount();
FLAG _BookSeek(ULONG uIndex);
FLAG _BookRead(BOOK_ENTRY* pEntry);
void CloseBook();
// At shutdown: the book file, the in-memory book of an unfinished build and
// the user opening list.
void CleanupBook();

// ---------------------------------------------------------------- building

extern BOOK_ENTRY* g_pMemBook;       // non-NULL while a build is under way
extern ULONG g_uMemBookCapacity;     // slots of the in-memory book, a power of two
extern ULONG g_uMemBookCount;        // records in use
#define MEMBOOK_CAPACITY (1u << 24)
#define MEMBOOK_FULL_PERCENT 97.0

// Builds or extends the book file from a PGN file; false when the PGN file
// cannot be used, or the book file is that file or is there but no valid
// book or read-only (nothing happens then).  A book that is missing or
// empty is built as a new one (lines of one game are dropped).  A quit stops
// it between games and leaves the book as it was.
FLAG LearnPgnOpenings(const char* szPgnFile);
// Counts the moves of the game in the record; false for a game without a
// decisive or drawn result.
FLAG AddGameToMemBook();
BOOK_ENTRY* MemBookFindSlot(const BOOK_ENTRY* pEntry);
void StrainMemBook(ULONG uThreshold);
void CompactMemBook();
void SortMemBook(ULONG uFirst, ULONG uLast);
FLAG _BookToDisk();
// True when the file is a valid book (an empty one is).
FLAG VerifyBook(const char* szPath);

// ---------------------------------------------------------------- learned openings

#define LEARNED_OPENINGS_FILE "bklearn.bin"

struct __attribute__((packed)) LEARNED_OPENING {
  UINT64 sig;
  ULONG uWhiteWins;
  ULONG uDraws;
  ULONG uBlackWins;
  ULONG uUnused;
};
static_assert(sizeof(LEARNED_OPENING) == 24, "a learned-opening record is 24 bytes");

struct USER_OPENING {
  UINT64 sig;
  char* szName;  // NULL ends the list
};
// Nothing builds the list yet, so it stays NULL.
extern USER_OPENING* g_pUserOpeningList;

// Lists "bklearn.bin" (created empty when missing).
void UpdateUserOpeningList();
// The name of the first user opening with that key, or NULL.
const char* FindUserOpeningName(UINT64 sig);
