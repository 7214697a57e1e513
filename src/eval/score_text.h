// A score as text for the thinking lines and the eval command.
#pragma once

#include "platform/types.h"

// "+1.23", "-0.05", "+0.00"; mate scores as "+MATE", "+MATE1", "-MATE1", ...
// (the number is the mover's further moves before the mate).  For +MATE,
// mate with the engine's next move, "computer mates" is also printed.  The
// text lives in one static buffer, valid until the next call: main thread
// only.
const char* ScoreToString(INT iScore);
