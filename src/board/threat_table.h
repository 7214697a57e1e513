// The threat table: one table shared by all searcher threads in which the
// evaluator and the null-move search note, per position, which piece of each
// colour is threatened and which one is trapped.  Move ordering, pruning and
// the quiescence search read the notes back.  The record and its read side
// live with the board because the move scorers, the lowest code that uses
// it, read it; the evaluator's writers are in eval/threat.h.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

// One entry.  sig is the position's full key shifted right by one bit, so a
// position and the same position with the other side to move share an entry.
struct THREAT_ENTRY {
  UINT64 sig;
  UCHAR cThreatened[2];     // [colour]: last square recorded as threatened, 0x88 none
  UCHAR uNumThreatened[2];  // [colour]: threat records since the entry took its key (wraps)
  UCHAR cThreatened2[2];    // [colour]: last square recorded as trapped, 0x88 none
};

#define THREAT_TABLE_ENTRIES (1u << 20)
#define THREAT_TABLE_INDEX_MASK (THREAT_TABLE_ENTRIES - 1)
#define THREAT_TABLE_LOCKS 512u
#define THREAT_TABLE_LOCK_MASK (THREAT_TABLE_LOCKS - 1)

extern THREAT_ENTRY g_ThreatTable[THREAT_TABLE_ENTRIES];
extern ULONG g_ThreatTableLocks[THREAT_TABLE_LOCKS];

// The key under which a position's notes are kept, and its entry index.
inline UINT64 ThreatTableKey(const POSITION* pos) { return (pos->sigNonPawn ^ pos->sigPawn) >> 1; }
inline ULONG ThreatTableIndex(UINT64 key) { return (ULONG)(key & THREAT_TABLE_INDEX_MASK); }
// The spin lock of an entry index.
inline ULONG* ThreatTableLock(ULONG uIndex) { return &g_ThreatTableLocks[uIndex & THREAT_TABLE_LOCK_MASK]; }

// What the table knows about one colour in one position.  A position whose
// entry holds another key reads as "nothing known": 0x88, 0, 0x88.
struct THREAT_INFO {
  COOR cThreatened;
  ULONG uNumThreatened;
  COOR cTrapped;
};

// Zeroes every entry and every lock; once at start-up, before any search.
void ClearThreatTable();
// Reads the notes of one colour under the entry's lock.
THREAT_INFO ReadThreatInfo(const POSITION* pos, ULONG uColor);
