// Start-up and shutdown of the engine: the command line, the fixed order in
// which every subsystem is brought up, the new-game reset that start-up and
// several commands share, and the release of everything at the end.
#pragma once

#include "platform/types.h"

// The text of --command followed by CR LF; the input system queues it once
// and clears it.  Empty when no --command was given.
constexpr ULONG INITIAL_COMMAND_SIZE = 256;
extern char g_szInitialCommand[INITIAL_COMMAND_SIZE];

// Brings every subsystem up in order on the main thread; the log file opens
// last, so everything printed before reaches the console only.  Returns 1;
// failures inside are fatal or reported where they happen.
FLAG InitializeEngine(int argc, char* argv[]);

// Sets g_Options to its defaults, then applies the command line (argv[0] is
// the program name).  --help prints the usage and ends the process with
// status -1; an unreadable --dnafile is the code-11 panic.
void ParseCommandLine(int argc, char* argv[]);

// A memory size ("16m", "1g", "512k", "none") as a count of 16-byte table
// entries: 0, or a power of two of at least 4.  A bare number is an entry
// count.  Sizes whose byte count does not fit in 32 bits are refused.
ULONG ParseSizeArgument(const char* szText);

// The new-game step: with fResetBoard the game restarts from the initial
// position; then the engine's player record, the history and cut-off tables,
// the transposition table and the book's miss count are made fresh.  1.
FLAG PreGameReset(FLAG fResetBoard);

// Releases the book, the tablebase cache, the helper threads' records and
// the transposition table, then closes the log.  1.
FLAG CleanupEverything();
