// The one instance of the option record.  It is filled with its defaults by
// the command-line parser before anything reads it.
#include "frontend/options.h"

GAME_OPTIONS g_Options;
