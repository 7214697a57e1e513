// Game-control commands: colours and play modes, new games, positions from
// FEN, takebacks and results.
#pragma once

#include "frontend/command.h"

COMMAND(ForceCommand);
COMMAND(GoCommand);
COMMAND(PlayOtherCommand);
COMMAND(WhiteCommand);
COMMAND(BlackCommand);
COMMAND(NewCommand);
COMMAND(SetBoardCommand);
COMMAND(UndoCommand);
COMMAND(RemoveCommand);
COMMAND(ResultCommand);
