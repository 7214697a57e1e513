// bench: fixed-depth searches of six positions and the speed they show;
// bestmove: a test suite made from the games of a PGN file.
#pragma once

#include "frontend/command.h"
#include "platform/types.h"

struct BENCH_POSITION {
  const char* szFen;
  ULONG uDepth;
};

#define NUM_BENCH_POSITIONS 6
extern const BENCH_POSITION g_BenchPositions[NUM_BENCH_POSITIONS];

COMMAND(BenchCommand);
COMMAND(BestmoveCommand);
