// Pricing the pieces that the threat table says are threatened, for the
// null-move margin and the shallow pruning rule.
#include "search/rules.h"

#include "board/data.h"
#include "eval/threat.h"

namespace {

ULONG ValueOn(const POSITION* pos, COOR c) {
  // A square the table names may be empty by now: it counts 0.
  return IS_ON_BOARD(c) ? PIECE_VALUE(pos->rgSquare[c].pPiece) : 0;
}

ULONG PriceThreats(const POSITION* pos, ULONG uColor, ULONG uMinThreats) {
  const THREAT_INFO info = ReadThreatInfo(pos, uColor);
  ULONG v = 0;
  if (info.uNumThreatened != 0 && info.uNumThreatened >= uMinThreats) v = ValueOn(pos, info.cThreatened);
  const ULONG v2 = ValueOn(pos, info.cTrapped);
  return v2 > v ? v2 : v;
}

}  // namespace

ULONG ThreatValue(const POSITION* pos, ULONG uColor) { return PriceThreats(pos, uColor, 1); }

ULONG ThreatValueMax2(const POSITION* pos, ULONG uColor) { return PriceThreats(pos, uColor, 2); }
