// What the search tests share: a shared context for tests that only need a
// position, and (root_driver.h) fresh contexts and a fixed-depth root loop.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/board_tables.h"
#include "board/context.h"
#include "board/fen.h"
#include "platform/posix.h"
#include "root_driver.h"

namespace search_test {

// One shared context for the tests that only need a position: it is tens of
// megabytes.
inline SEARCHER_THREAD_CONTEXT* SharedContext() {
  static SEARCHER_THREAD_CONTEXT* s_ctx = [] {
    board_test::EnsureBoardTables();
    auto* ctx = static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
    PrepareSearcherContext(nullptr, ctx);
    return ctx;
  }();
  return s_ctx;
}

// The shared context with the position of a FEN the test expects to be
// accepted; caches and counters are cleared.
inline SEARCHER_THREAD_CONTEXT* ContextAt(const char* szFen) {
  SEARCHER_THREAD_CONTEXT* ctx = SharedContext();
  POSITION pos{};
  EXPECT_TRUE(FenToPosition(&pos, szFen)) << szFen;
  PrepareSearcherContext(&pos, ctx);
  return ctx;
}

// A fresh engine for every test, and again after it, so that no test
// leaves tables, history or a stop bit behind for the next.
class FreshEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngine(); }
  void TearDown() override { ResetEngine(); }
};

// The same, with the per-iteration tables of a depth-6 iteration, which the
// node searches read when driven without a root loop.
class DepthSixTest : public FreshEngineTest {
 protected:
  void SetUp() override {
    FreshEngineTest::SetUp();
    SetIterationTables(6);
  }
};

// A random FEN of the two kings and one more man (a pawn never on the first
// or last rank); the position may still be illegal (kings touching, the side
// not to move in check), which the caller's set-up refuses.
inline std::string RandomThreeMenFen(std::mt19937* pRandom, char cPiece, bool fBlackToMove) {
  char rgBoard[64] = {};
  for (const char c : {'K', 'k', cPiece}) {
    while (true) {
      const ULONG q = (*pRandom)() % 64;
      const ULONG uRow = q / 8;
      if (rgBoard[q] != 0) continue;
      if ((c == 'P' || c == 'p') && (uRow == 0 || uRow == 7)) continue;
      rgBoard[q] = c;
      break;
    }
  }
  std::string fen;
  for (ULONG r = 0; r < 8; r++) {
    ULONG uEmpty = 0;
    for (ULONG f = 0; f < 8; f++) {
      const char c = rgBoard[r * 8 + f];
      if (c == 0) {
        uEmpty++;
        continue;
      }
      if (uEmpty) fen += static_cast<char>('0' + uEmpty);
      uEmpty = 0;
      fen += c;
    }
    if (uEmpty) fen += static_cast<char>('0' + uEmpty);
    if (r < 7) fen += '/';
  }
  return fen + (fBlackToMove ? " b - - 0 1" : " w - - 0 1");
}

}  // namespace search_test
