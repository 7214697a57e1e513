// The shared threat table and its 512 spin locks.  Every access to an entry,
// reads included, happens under the entry's lock, and no other lock is taken
// while it is held.
#include "board/threat_table.h"

#include <cstring>

#include "platform/posix.h"

THREAT_ENTRY g_ThreatTable[THREAT_TABLE_ENTRIES];
ULONG g_ThreatTableLocks[THREAT_TABLE_LOCKS];

void ClearThreatTable() {
  std::memset(g_ThreatTable, 0, sizeof(g_ThreatTable));
  std::memset(g_ThreatTableLocks, 0, sizeof(g_ThreatTableLocks));
}

THREAT_INFO ReadThreatInfo(const POSITION* pos, ULONG uColor) {
  const UINT64 key = ThreatTableKey(pos);
  const ULONG uIndex = ThreatTableIndex(key);
  const THREAT_ENTRY* e = &g_ThreatTable[uIndex];
  ULONG* pLock = ThreatTableLock(uIndex);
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
