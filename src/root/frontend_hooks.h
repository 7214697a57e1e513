// Services of the front end that the root search calls back.  The front end
// sits above the root, so it hands them in at start-up; a hook left null
// means the service is absent (no input to poll, no prompt).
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
};

extern ROOT_FRONTEND_HOOKS g_RootHooks;

// The hooks, each a no-op (or "none") when it was not set.
ULONG RootPendingInputEvents();
void RootParseSearchingInput();
void RootShowStatusPrompt();
