// The engine's one option record: clocks, limits, play and clock modes and
// the file names that the command line, the commands and the `set` variables
// change.  Types and declarations only; the instance lives in the board
// library (board/options.cpp) so that every layer that reads it links.
#pragma once

#include <atomic>

#include "board/chess.h"
#include "platform/types.h"

// Play modes (ePlayMode).
constexpr ULONG MODE_PLAY_WHITE = 0;  // the engine plays white
constexpr ULONG MODE_PLAY_BLACK = 1;  // the engine plays black
constexpr ULONG MODE_FORCE = 2;       // the engine plays neither side
constexpr ULONG MODE_ANALYZE = 4;

// Clock modes (eClockMode).
constexpr ULONG CLOCK_NORMAL = 0;     // moves per period, or the whole game
constexpr ULONG CLOCK_FIXED = 1;      // seconds per move
constexpr ULONG CLOCK_INCREMENT = 2;  // base time plus increment
constexpr ULONG CLOCK_DISABLED = 3;   // no limits

// Every text field holds at most 255 characters and its terminating NUL.
constexpr ULONG OPTION_TEXT_SIZE = 256;

struct GAME_OPTIONS {
  ULONG ComputerTimeRemainingSec;
  ULONG OpponentTimeRemainingSec;
  FLAG fRated;
  FLAG fOpponentIsComputer;
  ULONG SearchDepthLimit;
  UINT64 uSearchNodeLimit;
  FLAG ThinkOnOpponentsTime;
  FLAG PonderingNow;
  FLAG ThinkingNow;
  FLAG fPonderHit;
  MOVE MoveToPonder;
  FLAG PostLines;
  ULONG SearchTimeLimit;
  ULONG uIncrementFractionMs;  // the increment's milliseconds beyond SearchTimeLimit's seconds, 0..999
  ULONG MovesPerTimePeriod;
  char szBestLine[OPTION_TEXT_SIZE];
  FLAG AnnounceOpening;
  INT LastEval;  // the last full evaluation of any thread: written through a relaxed std::atomic_ref
  UINT64 uLastSearchNodes;
  char LogfileName[OPTION_TEXT_SIZE];  // empty or "-": no log
  char EGTBPath[OPTION_TEXT_SIZE];     // directories separated by ';' or ','
  char BookFileName[OPTION_TEXT_SIZE]; // empty: no book
  ULONG uSearcherThreads;              // 1..64, the main thread included
  ULONG uMainHashEntries;              // 0, or a power of two of at least 4
  FLAG BatchMode;
  FLAG VerbosePosting;
  FLAG Xboard;
  FLAG StatusLine;
  FLAG FastScript;
  INT ResignThreshold;
  ULONG eClockMode;
  ULONG eGameSpeed;                    // 1 bullet, 2 blitz, 3 standard
  ULONG ePlayMode;
};

extern GAME_OPTIONS g_Options;

// 1 once a queued piece started with "quit", or once standard input has
// ended and every line queued before the end has been handed out.  It goes
// from 0 to 1 once and never back.  Every long-running loop (search, perft,
// scripts) watches it.
extern std::atomic<ULONG> g_fExit;

// The id of the current test problem ("id" command, test scripts); empty
// when none.
extern char g_szProblemId[256];
