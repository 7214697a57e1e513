// The main loop and the input dispatcher: decides whether the engine
// thinks, ponders or waits, and turns each input line into a move, a
// command of the command table or a new position from FEN.
#pragma once

#include "frontend/command.h"
#include "platform/types.h"

// Runs until g_fExit is set.
void MainLoop();

// Handles one input line.  fSearching false: takes the next line off the
// queue (waiting for it).  fSearching true (the clock check inside a
// search): looks at the first queued line without waiting; it runs the
// commands that may run during a search and recognises a ponder hit, and
// stops the search for everything else, leaving that line queued.
void ParseUserInput(FLAG fSearching);

// Whether the running search waits for input to end it: pondering,
// analysing, or a search without a limit of its own (no time limits, no
// node limit, the full depth).  Once no more input can come, such a search
// is stopped.
bool OnlyInputEndsTheSearch();

// The prompt line before a blocking read (nothing in xboard mode or when
// StatusLine is off).
void ShowStatusPrompt();

// Splits a line in place into at most MAX_ARGS tokens stored in argv; the
// rest of the line is ignored.  Double quotes toggle grouping and braces
// open and close it; grouped white space does not end a token, and the
// quote and brace characters stay in it.  Returns the token count.
ULONG TokenizeInputLine(char* szLine, char* argv[]);

// 1 when the text parses as a FEN.
FLAG LooksLikeFen(const char* szText);

// quit: stops a running search and gives idle helper threads a moment.
COMMAND(QuitCommand);
