// set: lists, shows and changes the engine variables by name.
#pragma once

#include "frontend/command.h"
#include "platform/types.h"

// One engine variable: its name, its type letter (upper case: may be
// changed; lower case: read-only), where it lives and what must run after a
// set with a value has matched it.
struct VARIABLE_ENTRY {
  const char* szName;
  const char* szType;
  void* pVariable;
  void (*pfnOnChange)();
};

#define NUM_VARIABLES 40
extern const VARIABLE_ENTRY g_VariableTable[NUM_VARIABLES];

COMMAND(SetCommand);

// False for a set line that would run a change routine (the tablebase
// set-up of EGTBPath): while a search runs such a line waits for the search
// to end, so tables in use are never rebuilt under a probing thread.
bool SetCommandMayRunWhileSearching(ULONG argc, char* argv[]);
