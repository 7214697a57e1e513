// Test scripts: script runs a file of commands and scores its problems;
// solution and avoid set the moves of the current problem.
#pragma once

#include "frontend/command.h"

// Scripts run inside scripts at most this deep.
#define MAX_SCRIPT_NESTING 4

COMMAND(ScriptCommand);
COMMAND(SolutionCommand);
COMMAND(AvoidCommand);

// The closing block of a script: the statistics of g_ScriptStats over the
// given run time, then the histogram when a problem was scored.
void PrintScriptStatistics(double dScriptTime);
