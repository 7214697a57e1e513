/*
 * Passes the root search's requests on to a global table of hooks, whose pointers start out null
 * by static initialization.
 */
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
