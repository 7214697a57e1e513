// The test problem of a test suite: the moves that solve the current
// position (or the moves it must avoid), the check of every iteration's best
// move against them, and the scoring of the problem when its search ends.
// The script runner keeps its statistics here as well, because the search
// fills them.
#pragma once

#include "board/chess.h"
#include "board/context.h"
#include "platform/types.h"

// Up to four moves; a move matches an entry when its from- and to-squares
// are the entry's (pieces, promotion and flags are not compared).
struct PROBLEM_MOVES {
  ULONG uCount;
  MOVE mv[4];
};

#define MAX_PROBLEM_MOVES 4u
#define HISTOGRAM_BUCKETS 8u

struct SCRIPT_STATS {
  ULONG uCorrect;
  ULONG uIncorrect;
  ULONG uTotal;
  UINT64 uTotalNodes;       // nodes of the script's go lines
  double dFirstHitTime;     // seconds from the search's start to the first hit of the current run
  ULONG uConsecutiveHits;   // iterations in a row whose best move was a hit
  ULONG uDepthSum;          // root depths (plies) of the scored problems
  double dSolveTimeSum;     // dFirstHitTime summed over the solved problems
  ULONG uHistogram[HISTOGRAM_BUCKETS];  // solved problems by solution time
};

extern PROBLEM_MOVES g_SolutionMoves;
extern PROBLEM_MOVES g_AvoidMoves;
extern SCRIPT_STATS g_ScriptStats;

// True when a solution or an avoid move is set.
FLAG TestProblemLoaded();

// Empties both move lists and the problem id, and ends the run of hits.
void ClearTestProblem();

// Adds mv to the list unless it already holds four moves; false when full.
bool AddProblemMove(PROBLEM_MOVES* pList, MOVE mv);

// After an iteration: is mv a hit for the loaded problem?  Keeps the run of
// hits and, with FastScript on, stops a search that looks solved.  False
// and nothing done when no problem is loaded.
FLAG CheckTestSuiteMove(INT iScore, ULONG uDepth, MOVE mv);

// When the engine plays its move: scores the loaded problem from the
// context's root result, prints the verdict and the suite's score, and
// clears the problem.  Nothing without a loaded problem.
void ReportTestSuiteProblem(SEARCHER_THREAD_CONTEXT* ctx);

// The histogram's bucket width in seconds: an eighth of the time limit.
double HistogramBucketWidth();
