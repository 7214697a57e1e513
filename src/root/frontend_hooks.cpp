#include "root/frontend_hooks.h"

ROOT_FRONTEND_HOOKS g_RootHooks;

ULONG RootPendingInputEvents() {
  return g_RootHooks.pfnPendingInputEvents != nullptr ? g_RootHooks.pfnPendingInputEvents() : 0;
}

void RootParseSearchingInput() {
  if (g_RootHooks.pfnParseUserInput != nullptr) g_RootHooks.pfnParseUserInput(TRUE);
}

void RootShowStatusPrompt() {
  if (g_RootHooks.pfnShowStatusPrompt != nullptr) g_RootHooks.pfnShowStatusPrompt();
}

FLAG RootTestProblemLoaded() {
  return g_RootHooks.pfnTestProblemLoaded != nullptr ? g_RootHooks.pfnTestProblemLoaded() : FALSE;
}

FLAG RootCheckTestSuiteMove(INT iScore, ULONG uDepth, MOVE mv) {
  return g_RootHooks.pfnCheckTestSuiteMove != nullptr
             ? g_RootHooks.pfnCheckTestSuiteMove(iScore, uDepth, mv)
             : FALSE;
}

void RootReportTestSuiteProblem(SEARCHER_THREAD_CONTEXT* ctx) {
  if (g_RootHooks.pfnReportTestSuiteProblem != nullptr) g_RootHooks.pfnReportTestSuiteProblem(ctx);
}
