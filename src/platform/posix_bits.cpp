// 64-bit bit routines with 1-based results, so that 0 means "no bit".

#include "platform/posix.h"

ULONG MostSignificantBit64(UINT64 u) {
  return u ? static_cast<ULONG>(64 - __builtin_clzll(u)) : 0;
}

ULONG LeastSignificantBit64(UINT64 u) {
  return u ? static_cast<ULONG>(__builtin_ctzll(u) + 1) : 0;
}

ULONG CountBits64(UINT64 u) {
  return static_cast<ULONG>(__builtin_popcountll(u));
}
