// What the search tests share: a shared context for tests that only need a
// position, and (root_driver.h) fresh contexts and a fixed-depth root loop.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace search_test
