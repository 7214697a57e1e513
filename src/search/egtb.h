// The engine's side of the endgame tablebases: sets the tablebase
// component up from the EGTBPath option, gives it a cache, and probes it
// for a searcher context's position.
#pragma once

#include "platform/types.h"

struct SEARCHER_THREAD_CONTEXT;

// Size of the cache block handed to the component.
#define EGTB_CACHE_BYTES 8388608u

// Largest number of men (kings included) of the tables found; 0: no
// tablebases, every probe is refused.
extern ULONG g_uEgtbMaxMen;
extern void* g_pEgtbCache;
extern ULONG g_EgtbLock;

// Registers the tables of g_Options.EGTBPath (main thread, no search
// running).  An empty path changes nothing.  Also the change callback of
// the EGTBPath engine variable.
void InitializeEgtb();
// Unregisters the tables (every probe is refused afterwards) and frees the
// cache block.
void CleanupEgtb();
// 1 with the score (side to move's view, a win in N plies being 32767 - N)
// when the tablebases decide the context's position, else 0.
FLAG ProbeEgtb(SEARCHER_THREAD_CONTEXT* ctx, INT* piScore);
