// The command table: one row per command word, each with its handler.
#pragma once

#include "board/chess.h"
#include "platform/types.h"

// Every handler gets the whole input line, the token count (command word
// included), the tokens (at most 32) and the game position.
#define COMMAND(name) void name(char* szInput, ULONG argc, char* argv[], POSITION* pos)
using COMMAND_HANDLER = void (*)(char* szInput, ULONG argc, char* argv[], POSITION* pos);
