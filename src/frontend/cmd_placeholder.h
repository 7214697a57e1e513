// The handler of rows whose commands are not carried out yet.
#pragma once

#include "frontend/command.h"

// "Error (not implemented): <command word>".
COMMAND(NotImplementedCommand);
