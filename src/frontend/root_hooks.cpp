#include "frontend/root_hooks.h"

#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "root/clock.h"
#include "root/frontend_hooks.h"
#include "search/movetimer.h"

void InstallRootHooks() {
  g_pfnCheckSearchClock = CheckSearchClock;
  g_RootHooks.pfnPendingInputEvents = NumberOfPendingInputEvents;
  g_RootHooks.pfnParseUserInput = ParseUserInput;
  g_RootHooks.pfnShowStatusPrompt = ShowStatusPrompt;
  // No test problems yet: the test-suite hooks stay unset.
}
