// The evaldna command: read, load, write or dump the evaluation weights.
#pragma once

#include "frontend/command.h"

COMMAND(EvalDnaCommand);

// Prints "EvalDNA: " and the weights' text (evaldna dump, dump evaldna).
void TraceEvalDna();
