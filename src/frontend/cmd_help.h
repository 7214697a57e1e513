// help and dump: what the engine knows about its commands, the game and
// its own records.
#pragma once

#include "frontend/command.h"

COMMAND(HelpCommand);
COMMAND(DumpCommand);

// The game's moves in two columns, white and black.
void DumpGameMoves();
// The size of each main record as built, and of the main hash table.
void DumpTypeSizes();
