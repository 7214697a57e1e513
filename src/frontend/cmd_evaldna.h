// The evaldna command: read, load, write or dump the evaluation weights.
#pragma once

#include "frontend/command.h"

COMMAND(EvalDnaCommand);
