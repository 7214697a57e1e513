// The book command: the book file name, the book moves of the position,
// tournament mode, building the book from PGN and the learned openings.
#pragma once

#include "frontend/command.h"

COMMAND(BookCommand);
