// eval: a fresh searcher context (empty caches) evaluates the game position
// with a full window and prints the score.
#include "frontend/cmd_eval.h"

#include "board/context.h"
#include "eval/eval.h"
#include "eval/score_text.h"
#include "platform/posix.h"

COMMAND(EvalCommand) {
  auto* ctx = static_cast<SEARCHER_THREAD_CONTEXT*>(SystemAllocateMemory(sizeof(SEARCHER_THREAD_CONTEXT)));
  PrepareSearcherContext(pos, ctx);
  const INT iScore = Eval(ctx, -INFINITY_SCORE, INFINITY_SCORE);
  Trace("Static eval: %s\n", ScoreToString(iScore));
  SystemFreeMemory(ctx);
}
