// Services of the front end that the root search calls back.  The front end
// sits above the root, so it hands them in at start-up; a hook left null
// means the service is absent (no input to poll, no test problem loaded).
#pragma once

#include "board/chess.h"
#include "board/context.h"
#include "platform/types.h"

struct ROOT_FRONTEND_HOOKS {
  // The number of queued input lines.
  ULONG (*pfnPendingInputEvents)();
  // The input dispatcher; called with 1 inside a running search.
  void (*pfnParseUserInput)(FLAG fSearching);
  // The prompt line before a blocking read.
  void (*pfnShowStatusPrompt)();
  // The loaded test problem (solution or avoid moves set).
  FLAG (*pfnTestProblemLoaded)();
  // After an iteration that ended inside its window: 1 for a hit.
  FLAG (*pfnCheckTestSuiteMove)(INT iScore, ULONG uDepth, MOVE mv);
  // When the move of a search is played: scores and clears the problem.
  void (*pfnReportTestSuiteProblem)(SEARCHER_THREAD_CONTEXT* ctx);
};

extern ROOT_FRONTEND_HOOKS g_RootHooks;

// The hooks, each a no-op (or "none") when it was not set.
ULONG RootPendingInputEvents();
void RootParseSearchingInput();
void RootShowStatusPrompt();
FLAG RootTestProblemLoaded();
FLAG RootCheckTestSuiteMove(INT iScore, ULONG uDepth, MOVE mv);
void RootReportTestSuiteProblem(SEARCHER_THREAD_CONTEXT* ctx);
