/*
 * Reports the typed command word as not implemented and changes no state.
 */
#include "frontend/cmd_placeholder.h"

#include "platform/posix.h"

COMMAND(NotImplementedCommand) { Trace("Error (not implemented): %s\n", argv[0]); }
