// The one instance of the option record.  It is filled with its defaults by
// the command-line parser before anything reads it.
#include "board/options.h"

GAME_OPTIONS g_Options;

std::atomic<ULONG> g_fExit{0};

char g_szProblemId[256];
