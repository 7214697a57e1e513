// Recording threatened and trapped pieces, each under the entry's lock.
#include "eval/threat.h"

#include "platform/posix.h"

// The square must hold a piece, because that piece's colour picks which side's fields are written.
void RecordThreat(const POSITION* pos, COOR cSquare) {
  const UINT64 key = ThreatTableKey(pos);
  const ULONG uIndex = ThreatTableIndex(key);
  const ULONG c = PIECE_COLOR(pos->rgSquare[cSquare].pPiece);
  THREAT_ENTRY* e = &g_ThreatTable[uIndex];
  ULONG* pLock = ThreatTableLock(uIndex);

  AcquireSpinLock(pLock);
  // The count and square are written before the signature test, so the takeover below resets the
  // count to 1 and leaves the new square in place. On a matching entry, a second call raises the
  // count to 2 and cThreatened keeps only the later square.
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
  ULONG* pLock = ThreatTableLock(uIndex);

  AcquireSpinLock(pLock);
  // Stored before the test and left out of the resets, so it survives a takeover. The threat count
  // then starts at 0, as a trapped piece is not counted as threatened.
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
