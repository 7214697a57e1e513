// A position set up from FEN, on top of the once-built board tables.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "board/chess.h"
#include "board/fen.h"
#include "board_tables.h"

namespace board_test {

// The position of a FEN that the test expects to be accepted.
inline POSITION Fen(const char* szFen) {
  EnsureBoardTables();
  POSITION pos;
  std::memset(static_cast<void*>(&pos), 0, sizeof(pos));
  EXPECT_TRUE(FenToPosition(&pos, szFen)) << szFen;
  return pos;
}

}  // namespace board_test
