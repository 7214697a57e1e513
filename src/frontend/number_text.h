// Decimal numbers typed as command arguments, read with saturation: a run
// of digits beyond the range gives the range's end instead of wrapping.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/types.h"

// Leading blanks, an optional sign and digits, as strtoll reads them; no
// digits gives 0.  Saturates at the range of long long.
inline long long ReadDecimal(const char* sz) { return std::strtoll(sz, nullptr, 10); }

inline INT SaturateToI32(long long ll) {
  return ll > INT_MAX ? INT_MAX : ll < INT_MIN ? INT_MIN : static_cast<INT>(ll);
}

// Negative values give 0.
inline ULONG SaturateToU32(long long ll) {
  return ll > static_cast<long long>(UINT32_MAX) ? UINT32_MAX : ll < 0 ? 0 : static_cast<ULONG>(ll);
}
