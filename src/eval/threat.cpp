// The shared threat table and its 512 spin locks.  Every access to an entry,
// reads included, happens under the entry's lock, and no other lock is taken
// while it is held.
#include "eval/threat.h"

#include <cstring>

#include "platform/posix.h"

THREAT_ENTRY g_ThreatTable[THREAT_TABLE_ENTRIES];
ULONG g_ThreatTableLocks[THREAT_TABLE_LOCKS];

namespace {

ULONG* LockOf(ULONG uIndex) { return &g_ThreatTableLocks[uIndex & THREAT_TABLE_LOCK_MASK]; }

}  // namespace

void ClearThreatTable() {
  std::memset(g_ThreatTable, 0, sizeof(g_ThreatTable));
  std::memset(g_ThreatTableLocks, 0, sizeof(g_ThreatTableLocks));
}

void RecordThreat(const POSITION* pos, COOR cSquare) {
  const UINT64 key = ThreatTableKey(pos);
  const ULONG uIndex = ThreatTableIndex(key);
  const ULONG c = PIECE_COLOR(pos->rgSquare[cSquare].pPiece);
  THREAT_ENTRY* e = &g_ThreatTable[uIndex];
  ULONG* pLock = LockOf(uIndex);

  AcquireSpinLock(pLock);
  e->uNumThreatened[c]++;
  e->cThreatened[c] = (UCHAR)cSquare;
  if (e->sig != key) {
    // The entry belonged to another position: take it over.
    e->sig = key;
    e->uNumThreatened[c] = 1;
    e->cThreatened2[c] = ILLEGAL_COORD;
    e->cThreatened[FLIP(c)] = ILLEGAL_COORD;
    e->cThreatened2[FLIP(c)] = ILLEGAL_COORD;
    e->uNumThreatened[FLIP(c)] = 0;
  }
  ReleaseSpinLock(pLock);
}

void RecordTrappedPiece(const POSITION* pos, COOR cSquare) {
  const UINT64 key = ThreatTableKey(pos);
  const ULONG uIndex = ThreatTableIndex(key);
  const ULONG c = PIECE_COLOR(pos->rgSquare[cSquare].pPiece);
  THREAT_ENTRY* e = &g_ThreatTable[uIndex];
  ULONG* pLock = LockOf(uIndex);

  AcquireSpinLock(pLock);
  e->cThreatened2[c] = (UCHAR)cSquare;
  if (e->sig != key) {
    e->sig = key;
    e->cThreatened[c] = ILLEGAL_COORD;
    e->uNumThreatened[c] = 0;
    e->cThreatened[FLIP(c)] = ILLEGAL_COORD;
    e->cThreatened2[FLIP(c)] = ILLEGAL_COORD;
    e->uNumThreatened[FLIP(c)] = 0;
  }
  ReleaseSpinLock(pLock);
}

THREAT_INFO ReadThreatInfo(const POSITION* pos, ULONG uColor) {
  const UINT64 key = ThreatTableKey(pos);
  const ULONG uIndex = ThreatTableIndex(key);
  const THREAT_ENTRY* e = &g_ThreatTable[uIndex];
  ULONG* pLock = LockOf(uIndex);
  THREAT_INFO info = {ILLEGAL_COORD, 0, ILLEGAL_COORD};

  AcquireSpinLock(pLock);
  if (e->sig == key) {
    info.cThreatened = e->cThreatened[uColor];
    info.uNumThreatened = e->uNumThreatened[uColor];
    info.cTrapped = e->cThreatened2[uColor];
  }
  ReleaseSpinLock(pLock);
  return info;
}
