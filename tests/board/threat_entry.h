// Notes in the threat table for tests that need a position to carry
// threats without running the evaluator that would record them.
#pragma once

#include "board/threat_table.h"

namespace board_test {

// The position's entry, claimed as the evaluator claims it: its key set and
// no square noted for either side; the caller fills in what it needs.
inline THREAT_ENTRY& ClaimThreatEntry(const POSITION* pos) {
  const UINT64 key = ThreatTableKey(pos);
  THREAT_ENTRY& e = g_ThreatTable[ThreatTableIndex(key)];
  e.sig = key;
  e.cThreatened[BLACK] = e.cThreatened[WHITE] = ILLEGAL_COORD;
  e.cThreatened2[BLACK] = e.cThreatened2[WHITE] = ILLEGAL_COORD;
  return e;
}

}  // namespace board_test
