// A searcher context owned by a test: far too big for a stack, so it comes
// zeroed from the engine's heap and goes back there when the owner dies.
#pragma once

#include <memory>

#include "board/context.h"
#include "platform/posix.h"

namespace board_test {

struct ContextDeleter {
  void operator()(SEARCHER_THREAD_CONTEXT* ctx) const { SystemFreeMemory(ctx); }
};
using ContextPtr = std::unique_ptr<SEARCHER_THREAD_CONTEXT, ContextDeleter>;

inline ContextPtr AllocateContext() {
  return ContextPtr(static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT))));
}

}  // namespace board_test
