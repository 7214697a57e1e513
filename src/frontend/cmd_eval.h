// The eval command: the static evaluation of the game position.
#pragma once

#include "frontend/command.h"

COMMAND(EvalCommand);
