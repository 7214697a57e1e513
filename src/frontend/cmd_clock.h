// Clock and search-limit commands: level, time, otim, st, sd, sn.
#pragma once

#include "frontend/command.h"

COMMAND(LevelCommand);
COMMAND(TimeCommand);
COMMAND(OtimCommand);
COMMAND(StCommand);
COMMAND(SdCommand);
COMMAND(SnCommand);
