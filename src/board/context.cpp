// Setting up searcher contexts.  Lives with the board code because the move
// parser and perft need the light initialiser without any search code.
#include <cstring>

#include "board/context.h"

// Each ply's gives-check stamps start in a range of their own.
static void SeedUnblockedStamps(MOVE_STACK* pStack) {
  UINT64 uStamp = 1;
  for (ULONG u = 0; u < MAX_PLY_PER_SEARCH; u++) {
    pStack->uUnblockedStamp[u] = uStamp;
    uStamp += UNBLOCKED_STAMP_SPACING;
  }
}

void InitializeSearcherContext(const POSITION* pos, SEARCHER_THREAD_CONTEXT* ctx) {
  std::memset(static_cast<void*>(ctx), 0, SEARCHER_CONTEXT_LIGHT_SIZE);
  if (pos != nullptr) {
    std::memcpy(&ctx->sPosition, pos, sizeof(POSITION));
  }
  ctx->uPly = 0;
  ctx->iPositional = INITIAL_POSITIONAL;
  SeedUnblockedStamps(&ctx->sMoveStack);
}

void ReInitializeSearcherContext(const POSITION* pos, SEARCHER_THREAD_CONTEXT* ctx) {
  if (pos != nullptr) {
    std::memcpy(&ctx->sPosition, pos, sizeof(POSITION));
  }
  ctx->iPositional = INITIAL_POSITIONAL;
  ctx->uPly = 0;
  std::memset(&ctx->sCounters, 0, sizeof(COUNTERS));
}

void PrepareSearcherContext(const POSITION* pos, SEARCHER_THREAD_CONTEXT* ctx) {
  std::memset(static_cast<void*>(ctx), 0, sizeof(SEARCHER_THREAD_CONTEXT));
  ReInitializeSearcherContext(pos, ctx);
  SeedUnblockedStamps(&ctx->sMoveStack);
}
