#include "frontend/root_hooks.h"

#include "board/options.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "root/clock.h"
#include "root/frontend_hooks.h"
#include "search/movetimer.h"

// The search polls this to decide whether to look at the input.  Once no
// more input can come (its end, or batch mode, which has none but the
// command line), a search that only input can end is told so, instead of
// running for ever.
static ULONG _PendingInputForSearch() {
  ULONG u = NumberOfPendingInputEvents();
  if (u != 0) return u;
  const bool fNoMoreInput = g_fInputClosed.load() != 0 || g_Options.BatchMode;
  return (fNoMoreInput && OnlyInputEndsTheSearch()) ? 1 : 0;
}

void InstallRootHooks() {
  g_pfnCheckSearchClock = CheckSearchClock;
  g_RootHooks.pfnPendingInputEvents = _PendingInputForSearch;
  g_RootHooks.pfnParseUserInput = ParseUserInput;
  g_RootHooks.pfnShowStatusPrompt = ShowStatusPrompt;
  // No test problems yet: the test-suite hooks stay unset.
}
