#include "frontend/root_hooks.h"

#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "root/clock.h"
#include "root/frontend_hooks.h"
#include "search/movetimer.h"

// The search polls this to decide whether to look at the input.  Once the
// input has ended it stays non-zero, so that a search waiting for input that
// can no longer come (pondering, analysing) hears of the end.
static ULONG _PendingInputForSearch() {
  ULONG u = NumberOfPendingInputEvents();
  return (u != 0 || g_fInputClosed.load() == 0) ? u : 1;
}

void InstallRootHooks() {
  g_pfnCheckSearchClock = CheckSearchClock;
  g_RootHooks.pfnPendingInputEvents = _PendingInputForSearch;
  g_RootHooks.pfnParseUserInput = ParseUserInput;
  g_RootHooks.pfnShowStatusPrompt = ShowStatusPrompt;
  // No test problems yet: the test-suite hooks stay unset.
}
