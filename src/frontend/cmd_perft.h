// Move-generator checks from the outside: perft counts the leaves of the
// legal move tree depth by depth; test runs one of three internal checks.
#pragma once

#include "frontend/command.h"
#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// Counters of the running perft: generate calls, calls of the counter, and
// leaves of the current depth.
extern UINT64 g_uPerftGenerates;
extern UINT64 g_uPerftTotal;
extern UINT64 g_uPerftLeaves;

// Counts the leaves below ctx's position to the given depth.
void PerftCount(SEARCHER_THREAD_CONTEXT* ctx, ULONG uDepth);

COMMAND(PerftCommand);
COMMAND(TestCommand);
