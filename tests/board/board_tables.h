// The constant tables and signature keys, built once per program: every
// board test and the perft benchmark start from them.
#pragma once

#include <mutex>

#include "board/data.h"

namespace board_test {

inline void EnsureBoardTables() {
  static std::once_flag s_once;
  std::call_once(s_once, [] {
    InitializeSignatures();
    InitializeSquareColors();
    InitializeVectorDelta();
    InitializeExchangeTable();
    InitializeDistanceTable();
  });
}

}  // namespace board_test
