// The command table: one row per command word, each with its handler.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

// Every handler gets the whole input line, the token count (command word
// included), the tokens (at most 32) and the game position.  Most handlers
// use only some of them.
#define COMMAND(name)                                                           \
  void name([[maybe_unused]] char* szInput, [[maybe_unused]] ULONG argc,        \
            [[maybe_unused]] char* argv[], [[maybe_unused]] POSITION* pos)
using COMMAND_HANDLER = void (*)(char* szInput, ULONG argc, char* argv[], POSITION* pos);

// At most this many tokens reach a handler; the rest of the line is ignored.
#define MAX_ARGS 32

struct COMMAND_ENTRY {
  const char* szName;         // matched case-insensitively and in full
  COMMAND_HANDLER pfnHandler;
  FLAG fRunsWhileSearching;   // 1: runs at once during a search
  FLAG fHidden;               // 1: help never lists it
  FLAG fWinboard;             // 1: listed with the protocol commands
  const char* szHelp;
};

#define NUM_COMMANDS 56
extern const COMMAND_ENTRY g_CommandTable[NUM_COMMANDS];

// The row whose name equals the word (any case), or NULL.
const COMMAND_ENTRY* LookupCommand(const char* szWord);
