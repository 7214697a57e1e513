// Tools that learn from game collections: psqt counts where pieces go in
// the middle game of a PGN file's games and prints a piece-square table;
// FindTerminalPositions shows the king safety a few moves before each mate.
#pragma once

#include "frontend/command.h"
#include "platform/types.h"

COMMAND(PsqtCommand);

// Counts the quiet moves 11 to 49 of every game of the file and prints the
// table scaled to 0..1000.  False when the file cannot be read.
FLAG LearnPsqtFromPgn(const char* szFile);

// For every game of the file that ends in mate: takes back up to
// uTakebacks moves and prints that position with its king-safety terms.
// False when the file is missing, cannot be queried or opened.
FLAG FindTerminalPositions(const char* szFile, ULONG uTakebacks);
